// A case file of the whole road: a kuvsql script run through kuvsql into querrin and, in its psql
// form, by PostgreSQL, whose outcomes must agree statement by statement. Lines that begin with
// "--!" are marks, never sent anywhere (kuvsql is given them as blank lines):
//   --! psql: TEXT                  psql is given TEXT in place of the next statement or
//                                   directive (where the two systems spell one thing apart)
//   --! differs: REASON             the next statement's outcome differs from PostgreSQL's
//   --! differs in ENV: REASON      … in the environment ENV only
//   --! table NAME differs: REASON  the final contents of table NAME differ (or it is missing)
//   --! table NAME differs in ENV: REASON
// A marked difference is checked to be still there.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "standins/host/kuvsql/sql_script.h"

struct RoadCase {
    std::string script;                          // as kuvsql runs it: the marks blanked
    std::vector<KuvScriptStatement> statements;  // of the script, in order
    std::map<std::size_t, std::string> psql;     // by statement: what psql is given instead
    // By statement: the environments in which its outcome differs ("" for every one), each
    // with its reason.
    std::map<std::size_t, std::map<std::string, std::string>> differs;
    // By upper-case table name: the environments in which its contents differ, as above.
    std::map<std::string, std::map<std::string, std::string>> tables_differ;
};

// Reads the case file text `text`; false with `error` set for a mark that is malformed, has no
// reason, or is followed by no statement.
bool ReadRoadCase(const std::string& text, RoadCase& road_case, std::string& error);

// `name` upper-cased, as the table marks are keyed.
std::string RoadUpperCase(std::string name);

// The reason why statement `index` differs in `environment`; empty when it does not.
std::string RoadDifference(const RoadCase& road_case, std::size_t index,
                           const std::string& environment);
// The reason why the contents of table `name` (upper-case) differ in `environment`; empty
// when they do not.
std::string RoadTableDifference(const RoadCase& road_case, const std::string& name,
                                const std::string& environment);
