// The lexer against damaged texts: every truncation, deletion, duplication and replacement of
// one unit of a corpus of token and literal texts is lexed to its end without a crash or leak
// and ends only with a code of the lexer's; and eight threads lexing the corpus at once get what
// one thread gets.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "sqldriver/parser/fuzz/lex_entry.h"
#include "sqldriver/parser/lexer.h"
#include "sqldriver/parser/tests/mutations.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"

namespace {

const char* const kSeeds[] = {
    "SELECT a, b.c FROM t WHERE x <> 1 AND y >= -2.5 OR z || 'q' = :p",
    "(+5) * ? / 1E3 - .25 @ # ;",
    "COUNT(*) SUBSTRING TRIM CURRENT_TIMESTAMP dec DECIMAL zone",
    "\"de\"\"lim\" _latin1'abc' _\"set\"\"id\" 'it''s'",
    "2147483646 2147483647 -2147483647 123456789012345678901234567890",
    "B'0101' X'aF09' b'01' N'abc'",
    "DATE '1996-02-29' TIME '12:30:15.25+13:00' TIMESTAMP '1996-02-29 01:02:03-05:30'",
    "INTERVAL '1-6' YEAR TO MONTH",
    "INTERVAL -'3 4:5:6.5' DAY(2) TO SECOND(3)",
    "INTERVAL '1:30.5' MINUTE TO SECOND, INTERVAL '5.5' SECOND(2,3)",
    "INTERVAL '2:30' HOUR TO MINUTE INTERVAL '7' MONTH",
    "a -- comment\n= 1",
};

// The units a replacement puts in: quotes, digits, signs, the exponent letter, the point, the
// introducer, NUL and a lone surrogate.
const char16_t kAlphabet[] = {u'\'', u'"', u'0', u'9',  u'+',     u'-',
                              u'E',  u'.', u'_', u'\0', u'\xD800'};

std::vector<std::u16string> Corpus() {
    std::vector<std::u16string> corpus;
    for (const char* seed : kSeeds) {
        const std::string text(seed);
        for (auto& mutation :
             kuv_parser_test::Mutations(std::u16string(text.begin(), text.end()), kAlphabet))
            corpus.push_back(std::move(mutation));
    }
    return corpus;
}

// Every truncation of every seed: each token and literal kind cut at each point.
std::vector<std::u16string> Truncations() {
    std::vector<std::u16string> corpus;
    for (const char* seed : kSeeds) {
        const std::string text(seed);
        for (std::size_t n = 0; n <= text.size(); ++n)
            corpus.emplace_back(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return corpus;
}

TEST(LexerCorpusTest, EveryDamagedTextEndsCleanly) {
    CKuvLexer lexer;
    for (const auto& units : Corpus()) {
        const KuvLexOutcome outcome = KuvLexToEnd(lexer, KuvUnitText(units));
        if (outcome.error == 0) continue;
        EXPECT_TRUE(KuvIsLexerErrorCode(outcome.error))
            << outcome.error << " for " << std::string(units.begin(), units.end());
    }
}

TEST(LexerCorpusTest, ThreadsLexAtTheSameTimeAsOneWould) {
    const auto corpus = Truncations();
    auto lex_all = [&] {
        std::vector<KuvLexOutcome> outcomes;
        CKuvLexer lexer;
        for (const auto& units : corpus) outcomes.push_back(KuvLexToEnd(lexer, KuvUnitText(units)));
        return outcomes;
    };
    const auto alone = lex_all();
    std::vector<std::vector<KuvLexOutcome>> results(8);
    std::vector<std::thread> threads;
    for (auto& result : results)
        threads.emplace_back([&] { KuvRunThreadBody([&] { result = lex_all(); }); });
    for (auto& thread : threads) thread.join();
    for (const auto& result : results) {
        ASSERT_EQ(result.size(), alone.size());
        for (std::size_t i = 0; i < alone.size(); ++i) {
            EXPECT_EQ(result[i].tokens, alone[i].tokens) << i;
            EXPECT_EQ(result[i].error, alone[i].error) << i;
        }
    }
}

}  // namespace
