// The translate road's check: the fixtures in stores of the DB-Library stand-in, the cases
// through the SQL Server back end.
#include "sqldriver/tests/differential/translate_check.h"

#include <cctype>
#include <filesystem>
#include <regex>

#include "sqldriver/server/shipped_parts.h"
#include "sqldriver/tests/backend/engine_client.h"
#include "sqldriver/tests/differential/sqlite_fixture.h"

namespace kuv_differential {

std::string ServerTypes(const std::string& script) {
    // The type of the server that holds DOUBLE PRECISION; the other SQL-92 types the server
    // lacks stay as the store declares them (server-column-types).
    static const std::regex double_precision(R"(\bDOUBLE PRECISION\b)");
    return std::regex_replace(script, double_precision, "FLOAT");
}

std::string UpperCaseNames(const std::string& sqlite_script) {
    std::string out = sqlite_script;
    bool quoted = false;
    for (char& c : out) {
        if (c == '\'') quoted = !quoted;  // a doubled quote closes and reopens
        if (!quoted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string TranslateCheck::IniSection(const std::string& database) const {
    return "AUTOCOMMIT = ON\nSERVER = " + Directory() + "/" + database + "\n";
}

std::string TranslateCheck::MakeFixture(const std::string& database, const std::string& script) {
    const std::string store = Directory() + "/" + database;
    std::error_code failed;
    std::filesystem::create_directories(store, failed);
    if (failed) return "cannot make " + store;
    return LoadSqliteFixture(store + "/master.db",
                             ServerTypes(UpperCaseNames(SqliteScript(script))));
}

std::unique_ptr<kuv_engine_client::EngineClient> TranslateCheck::Connect(
    const std::string& database) const {
    return std::make_unique<kuv_engine_client::EngineClient>(database, KuvShippedParts(), "dbo");
}

}  // namespace kuv_differential
