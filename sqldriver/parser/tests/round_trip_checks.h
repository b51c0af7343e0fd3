// What the corpus loops share: every damaged text ends in one of the parser's codes, or parses to
// a tree whose print reads back as the same print.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sqldriver/parser/fuzz/round_trip_entry.h"
#include "sqldriver/parser/tests/lexer_fixture.h"

namespace kuv_parser_test {

inline void ExpectCorpusEndsCleanlyOrReadsBack(const std::vector<std::string>& corpus,
                                               KuvRoundTrip (*round_trip)(const CKuvUcStr&)) {
    int parsed = 0;
    for (const std::string& text : corpus) {
        const KuvRoundTrip trip = round_trip(Units(text));
        if (trip.error != 0) {
            EXPECT_TRUE(KuvIsParserErrorCode(trip.error)) << trip.error << " for " << text;
            continue;
        }
        ++parsed;
        EXPECT_TRUE(trip.Holds()) << text << " printed " << trip.printed << " read back as "
                                  << trip.reprinted << " (" << trip.reparse_error << ")";
    }
    EXPECT_GT(parsed, 0);
}

}  // namespace kuv_parser_test
