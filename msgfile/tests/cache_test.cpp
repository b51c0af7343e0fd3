// The cache: loaded texts stay put until the budget is reached, a budget flush frees what it
// may and lowers the count by it, pinned entries survive budget flushes, and xmf_flush_cache(0)
// and xmf_close free everything.
//
// Whether an entry is still loaded shows through a mark: the test writes into a text it was
// given; a fetch that returns the mark found the entry in the cache, one that returns the text
// as stored loaded it again (and the address the mark was written to was freed).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "msgfile/tests/xmf_fixture.h"
#include "msgfile/xmx_format.h"
#include "platform/endian.h"

namespace xmf_test {
namespace {

// A source of `count` single-message entries of module 0 whose records are `record_length`
// bytes long (text + NUL + head); message `pinned` (0 for none) is pinned.
std::string source(int count, int record_length, const char* budget, int pinned = 0) {
    std::string text = std::string("budget ") + budget + "\nmodule 0\n";
    for (int n = 1; n <= count; ++n) {
        std::string body(static_cast<std::size_t>(record_length - 9), 'a' + (n - 1) % 26);
        text += std::to_string(n) + (n == pinned ? " pinned" : "") + " \"" + body + "\"\n";
    }
    return text;
}

// Fetches message `n` of module 0 and marks it in the cache.
void fetch_and_mark(int n) {
    const_cast<char*>(xmf_get_message(0, n, nullptr))[0] = '#';
}

bool still_cached(int n) {
    return xmf_get_message(0, n, nullptr)[0] == '#';
}

class CacheTest : public XmfTest {};
XMF_ON_BOTH_FILE_SETS(CacheTest);

TEST_P(CacheTest, WithoutBudgetEveryTextStaysLoaded) {
    ASSERT_NE(open(compile(source(20, 60, "none"))), -1);
    for (int n = 1; n <= 20; ++n) fetch_and_mark(n);
    for (int n = 1; n <= 20; ++n) EXPECT_TRUE(still_cached(n)) << n;
    EXPECT_TRUE(recorded_texts().empty());
}

TEST_P(CacheTest, EntriesOf60BytesUnderABudgetOf100FlushOnEveryLoad) {
    ASSERT_NE(open(compile(source(4, 60, "100"))), -1);
    fetch_and_mark(1);
    EXPECT_TRUE(still_cached(1));
    fetch_and_mark(2);  // 120 bytes would reach the budget: entry 1 goes first
    EXPECT_FALSE(still_cached(1));
    EXPECT_EQ(xmf_get_message(0, 1, nullptr)[1], 'a');
    fetch_and_mark(3);
    fetch_and_mark(4);
    EXPECT_FALSE(still_cached(3));
    EXPECT_TRUE(recorded_texts().empty());
}

// The count goes down by what a flush frees, so after a flush the budget has room again: texts
// loaded after it stay valid until the budget is reached anew.
TEST_P(CacheTest, AFlushLowersTheCountByWhatItFrees) {
    ASSERT_NE(open(compile(source(8, 30, "100"))), -1);
    for (int n = 1; n <= 3; ++n) fetch_and_mark(n);  // 90 bytes
    fetch_and_mark(4);                               // 120: flushes 1 to 3, keeps 30
    fetch_and_mark(5);                               // 60
    fetch_and_mark(6);                               // 90
    EXPECT_TRUE(still_cached(4));
    EXPECT_TRUE(still_cached(5));
    EXPECT_TRUE(still_cached(6));
    fetch_and_mark(7);  // 120 again: flushes 4 to 6
    EXPECT_TRUE(still_cached(7));
    EXPECT_FALSE(still_cached(4));
}

// A flush walks the whole message table, also past an entry that is not present.
TEST_P(CacheTest, AFlushFreesEntriesBehindOneNotPresent) {
    Bytes file = compile(source(6, 30, "100"));
    platform::store_le16(file.data() + message_entry_at(file, 1), 0);  // message 2: no flags
    ASSERT_NE(open(file), -1);
    fetch_and_mark(3);
    fetch_and_mark(4);
    fetch_and_mark(5);
    fetch_and_mark(6);  // 120 bytes: flushes 3 to 5
    EXPECT_FALSE(still_cached(3));
    EXPECT_STREQ(xmf_get_message(0, 2, nullptr), "");
    EXPECT_THAT(recorded_codes(), testing::ElementsAre(7));
}

TEST_P(CacheTest, PinnedEntriesSurviveBudgetFlushes) {
    ASSERT_NE(open(compile(source(6, 60, "100", 2))), -1);
    fetch_and_mark(2);
    const char* pinned = xmf_get_message(0, 2, nullptr);
    for (int n : {1, 3, 4, 5, 6, 1}) xmf_get_message(0, n, nullptr);
    EXPECT_EQ(xmf_get_message(0, 2, nullptr), pinned);
    EXPECT_TRUE(still_cached(2));
    EXPECT_TRUE(recorded_texts().empty());
}

// Flushing with 0 frees pinned entries too and forgets them: a later budget flush must not take
// a freed copy for loaded.
TEST_P(CacheTest, FlushingEverythingFreesPinnedEntries) {
    ASSERT_NE(open(compile(source(4, 60, "100", 2))), -1);
    fetch_and_mark(2);
    xmf_flush_cache(0);
    fetch_and_mark(1);
    fetch_and_mark(3);  // a budget flush
    EXPECT_EQ(xmf_get_message(0, 2, nullptr)[0], 'b');
    EXPECT_TRUE(recorded_texts().empty());
}

TEST_P(CacheTest, ClosingFreesEverythingAndAnotherOpenStartsAfresh) {
    const Bytes file = compile(source(3, 60, "none", 3));
    ASSERT_NE(open(file), -1);
    for (int n = 1; n <= 3; ++n) fetch_and_mark(n);
    xmf_close();
    xmf_close();  // harmless
    ASSERT_NE(open(file), -1);
    for (int n = 1; n <= 3; ++n) EXPECT_FALSE(still_cached(n)) << n;
}

}  // namespace
}  // namespace xmf_test
