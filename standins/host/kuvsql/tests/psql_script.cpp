// The statements go to psql unaligned and without headers, each followed by an echo of a
// marker with the statement's SQLSTATE and ROW_COUNT; the lines before a marker are its rows.
#include "standins/host/kuvsql/tests/psql_script.h"

#include <fstream>
#include <sstream>
#include <utility>

#include "testing/run_command.h"

namespace {

constexpr const char* kMarker = "@@kuvsql ";

}  // namespace

std::vector<PsqlAnswer> PsqlAnswers(PostgresCluster& cluster, const std::string& database,
                                    const std::vector<std::string>& statements) {
    std::string script = "\\set AUTOCOMMIT off\n\\pset null NULL\n\\pset fieldsep '|'\n";
    for (const std::string& statement : statements) {
        script += statement + ";\n\\echo " + kMarker + ":SQLSTATE :ROW_COUNT\n";
    }
    const std::string path = cluster.Directory() + "/kuvsql_script.sql";
    std::ofstream(path) << script;
    const auto result = quill::testing::run_command(
        std::string(PostgresCluster::kBin) + "/psql -X -q -A -t -h '" + cluster.Directory() +
        "' -U postgres -d " + database + " -f '" + path + "' 2>/dev/null");
    std::vector<PsqlAnswer> answers;
    PsqlAnswer answer;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(kMarker, 0) != 0) {
            answer.rows.push_back(line);
            continue;
        }
        std::istringstream fields(line.substr(std::string(kMarker).size()));
        fields >> answer.sqlstate >> answer.count;
        answers.push_back(std::exchange(answer, {}));
    }
    return answers;
}
