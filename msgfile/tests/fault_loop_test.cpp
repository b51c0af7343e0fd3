// The reader under the fault loop: whichever of its calls fails, once or from then on, with
// either file-access set, an open either succeeds or ends in one error of the open with the
// library closed; an open file serves each text as stored or the empty text with a load error;
// and closing leaves no descriptor or mapping behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "msgfile/tests/xmf_fixture.h"
#include "testing/fault_loop_checks.h"

namespace xmf_test {
namespace {

using ::testing::AnyOf;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Two messages share an entry, one of them pinned, and the budget makes loads flush the cache
// (reading the tables again), so every read of the reader runs.
constexpr char kReaderSource[] = R"(
per-entry 2
budget 64
module 0
1 "Hello"
2 pinned "World %d"
3 "Third"
module 1
1 "Other"
)";

struct Fetch {
    int module;
    int number;
    const char* text;
};
constexpr Fetch kFetches[] = {
    {0, 1, "Hello"}, {0, 2, "World %d"}, {0, 3, "Third"}, {1, 1, "Other"}};

struct ReaderRun {
    bool opened = false;
    bool closed_after_refusal = false;  // no file info once the open was refused
    std::vector<std::string> texts;     // each fetch, before and after a flush
};

// Opens `path`, fetches every text, flushes the cache as a budget flush does and fetches them
// again, then closes.
ReaderRun read_everything(const std::string& path) {
    ReaderRun run;
    run.opened = xmf_open(path.c_str(), record_error) != -1;
    if (!run.opened) {
        run.closed_after_refusal = xmf_file_info() == nullptr;
        return run;
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (const Fetch& fetch : kFetches) {
            run.texts.emplace_back(xmf_get_message(fetch.module, fetch.number, nullptr));
        }
        if (pass == 0) xmf_flush_cache(1);
    }
    xmf_close();
    return run;
}

class ReaderFaultTest : public XmfTest {};
XMF_ON_BOTH_FILE_SETS(ReaderFaultTest);

TEST_P(ReaderFaultTest, EveryFailureIsACleanError) {
    const std::string path = dir_.write("messages.xmx", compile(kReaderSource));
    const auto report = quill::testing::fail_every_call_leaving_nothing(
        EIO, [&] { return read_everything(path); },
        [&](const ReaderRun& run) {
            if (!run.opened) {
                // Can't open, the character table or the alphabetic mode unread, not a message
                // file (the trailer unread), or a header or table that could not be read.
                EXPECT_THAT(recorded_codes(), ElementsAre(AnyOf(1, 2, 3, 4, 11, 12, 13)));
                EXPECT_TRUE(run.closed_after_refusal);
            } else {
                for (std::size_t i = 0; i < run.texts.size(); ++i) {
                    EXPECT_THAT(run.texts[i], AnyOf(kFetches[i % 4].text, "")) << "fetch " << i;
                }
                // A record or a table that could not be read again.
                EXPECT_THAT(recorded_codes(), Each(AnyOf(6, 10, 12, 13)));
            }
            recorded_texts().clear();
        });
    quill::testing::expect_failed(report, {"open"});
    if (GetParam() == platform::OsFlavour::kWindows95) {
        // The Windows calls read, seek and close through the platform's File.
        quill::testing::expect_failed(report, {"read", "lseek", "fstat", "close"});
    }
    // And with the real calls the whole file reads.
    const ReaderRun whole = read_everything(path);
    ASSERT_TRUE(whole.opened);
    EXPECT_EQ(whole.texts, (std::vector<std::string>{"Hello", "World %d", "Third", "Other", "Hello",
                                                     "World %d", "Third", "Other"}));
    EXPECT_THAT(recorded_texts(), IsEmpty());
}

}  // namespace
}  // namespace xmf_test
