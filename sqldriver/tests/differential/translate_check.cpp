// The translate road's check: the fixtures in stores of the DB-Library stand-in, the cases
// through the SQL Server back end.
#include "sqldriver/tests/differential/translate_check.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>

#include "sqldriver/server/shipped_parts.h"
#include "sqldriver/tests/backend/engine_client.h"
#include "sqldriver/tests/differential/sqlite_fixture.h"

namespace kuv_differential {

std::string ServerScript(const std::string& sqlite_script) {
    // DOUBLE PRECISION has the server's own type; the other SQL-92 types the server lacks stay
    // as the store declares them (server-column-types).
    static const std::regex double_precision(R"(\bDOUBLE PRECISION\b)");
    std::string out;
    std::size_t start = 0;
    while (start < sqlite_script.size()) {
        const std::size_t quote = std::min(sqlite_script.find('\'', start), sqlite_script.size());
        std::string plain = sqlite_script.substr(start, quote - start);
        for (char& c : plain) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        out += std::regex_replace(plain, double_precision, "FLOAT");
        // The quoted text to its closing quote ('' inside it closes and reopens it).
        const std::size_t end = std::min(sqlite_script.find('\'', quote + 1), sqlite_script.size());
        out += sqlite_script.substr(quote, end + 1 - quote);
        start = end + 1;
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
                             ServerScript(SqliteScript(script)));
}

std::unique_ptr<kuv_engine_client::EngineClient> TranslateCheck::Connect(
    const std::string& database) const {
    return std::make_unique<kuv_engine_client::EngineClient>(database, KuvShippedParts(), "dbo");
}

}  // namespace kuv_differential
