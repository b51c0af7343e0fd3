// The fetch sequences run in one PL/pgSQL function over refcursors opened with SCROLL, each
// fetch answering one numbered row of the function's result.
#include "standins/host/kuvsql/tests/postgres_fetches.h"

#include <gtest/gtest.h>

#include <sstream>

std::vector<std::optional<std::string>> PostgresFetches(
    PostgresCluster& cluster, const std::vector<FetchSequence>& sequences) {
    std::ostringstream body;
    // Counts on through all the sequences without a restart, so that ordering by it gives the
    // fetches in the order they were asked for.
    int step = 0;
    for (const FetchSequence& sequence : sequences) {
        // For columns A and B this grows to '' || coalesce(r.A::text, 'NULL') || '|' ||
        // coalesce(r.B::text, 'NULL'). Without coalesce one NULL column would make the whole row
        // NULL, the same as no row.
        std::string row = "''";
        for (std::size_t i = 0; i < sequence.columns.size(); ++i) {
            if (i > 0) row += " || '|'";
            row += " || coalesce(r." + sequence.columns[i] + "::text, 'NULL')";
        }
        body << "  OPEN c SCROLL FOR " << sequence.query << ";\n";
        for (const std::string& fetch : sequence.fetches) {
            // When the fetch finds no row, the CASE has no ELSE and gives NULL, which reaches the
            // caller as an empty optional.
            body << "  FETCH " << fetch << " FROM c INTO r;\n"
                 << "  kuvsql_step := " << ++step << "; kuvsql_row := CASE WHEN FOUND THEN " << row
                 << " END; RETURN NEXT;\n";
        }
        // The one variable c serves every sequence, so its cursor must be closed before the next
        // OPEN.
        body << "  CLOSE c;\n";
    }
    // Dollar quoting lets the queries keep their own single quotes unescaped inside the function's
    // body.
    const std::string function =
        "CREATE OR REPLACE FUNCTION kuvsql_fetches() RETURNS TABLE (kuvsql_step integer, "
        "kuvsql_row text)\n"
        "LANGUAGE plpgsql AS $fetches$\nDECLARE c refcursor; r record;\nBEGIN\n" +
        body.str() + "END\n$fetches$;";
    const PostgresStatus created = cluster.Execute(function);
    EXPECT_EQ(created.sqlstate, "") << function;
    const PostgresRows rows =
        cluster.QueryRows("SELECT kuvsql_row FROM kuvsql_fetches() ORDER BY kuvsql_step");
    EXPECT_EQ(rows.sqlstate, "");
    std::vector<std::optional<std::string>> answers;
    for (const auto& fetched : rows.rows) answers.push_back(fetched.at(0));
    return answers;
}
