// Damaged query texts end in one of the parser's codes, or parse to a tree whose print reads
// back as the same print; so do the seeds themselves.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "sqldriver/parser/fuzz/round_trip_entry.h"
#include "sqldriver/parser/fuzz/statement_seeds.h"
#include "sqldriver/parser/tests/lexer_fixture.h"
#include "sqldriver/parser/tests/mutations.h"
#include "sqldriver/parser/tests/round_trip_checks.h"

namespace {

using kuv_parser_test::Units;

// The units a replacement puts in: parentheses, quotes, operators, separators and blanks.
const char kStatementAlphabet[] = {'(', ')', '=', '<', '\'', ',', ' ', '.', '*', '?'};

TEST(StatementCorpusTest, SeedsReadBackTheirPrint) {
    for (const char* seed : kKuvStatementSeeds) {
        const KuvRoundTrip trip = KuvRoundTripStatement(Units(seed));
        EXPECT_EQ(trip.error, 0) << seed;
        EXPECT_TRUE(trip.Holds()) << seed << " printed " << trip.printed << " read back as "
                                  << trip.reprinted << " (" << trip.reparse_error << ")";
    }
}

TEST(StatementCorpusTest, DamagedTextsEndCleanlyOrReadBackTheirPrint) {
    std::vector<std::string> corpus;
    for (const std::string seed : kKuvStatementSeeds) {
        for (std::string& text : kuv_parser_test::Mutations(seed, kStatementAlphabet))
            corpus.push_back(std::move(text));
    }
    kuv_parser_test::ExpectCorpusEndsCleanlyOrReadsBack(corpus, KuvRoundTripStatement);
}

}  // namespace
