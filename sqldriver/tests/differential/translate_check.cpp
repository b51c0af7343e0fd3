// The translate road's check: the fixtures in stores of the DB-Library stand-in, the cases
// through the SQL Server back end.
#include "sqldriver/tests/differential/translate_check.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <regex>

#include "sqldriver/server/shipped_parts.h"
#include "sqldriver/tests/backend/engine_client.h"
#include "sqldriver/tests/differential/sqlite_fixture.h"
#include "standins/dblib/datetime_text.h"

namespace kuv_differential {

namespace {

std::string UpperCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A datetime literal's text in the store's stored form (a time on the server's first day); the
// text as it is when it is no datetime.
std::string StoredDatetime(const std::string& kind, const std::string& text) {
    const std::optional<dblib::DateTimeParts> parts =
        dblib::parse_datetime_text(kind == "TIME" ? "1900-01-01 " + text : text);
    return parts ? dblib::format_datetime_text(*parts) : text;
}

// The declared types of `plain` (a script's text outside quotes, in upper case) as the server's.
std::string ServerTypes(const std::string& plain) {
    static const std::regex double_precision(R"(\bDOUBLE PRECISION\b)");
    static const std::regex datetime(R"(\b(?:DATE|TIME|TIMESTAMP)\b)");
    static const std::regex bits(R"(\bBIT\s*\(\s*(\d+)\s*\))");
    std::string out = std::regex_replace(plain, double_precision, "FLOAT");
    out = std::regex_replace(out, datetime, "DATETIME");
    return ReplaceMatches(out, bits, [](const std::smatch& length) {
        return "BINARY(" + std::to_string((std::stoi(length[1].str()) + 7) / 8) + ")";
    });
}

}  // namespace

std::string ServerScript(const std::string& postgres_script) {
    static const std::regex datetime_literal(R"(([^'\w])(DATE|TIME|TIMESTAMP)\s+'([^']*)')",
                                             std::regex::icase);
    static const std::regex bit_literal(R"(([^'\w])B'([01]*)')", std::regex::icase);
    static const std::regex interval_type("([^'\\w])INTERVAL\\s+" + kIntervalFields,
                                          std::regex::icase);
    std::string text =
        ReplaceMatches(postgres_script, datetime_literal, [](const std::smatch& literal) {
            return literal[1].str() + "'" +
                   StoredDatetime(UpperCase(literal[2].str()), literal[3].str()) + "'";
        });
    text = ReplaceMatches(text, bit_literal, [](const std::smatch& literal) {
        std::string bytes = literal[2].str();
        bytes.append((8 - bytes.size() % 8) % 8, '0');
        return literal[1].str() + "X'" + BitsInHexadecimal(bytes) + "'";
    });
    // The server has no interval type: an interval is kept as its text.
    text = SqliteScript(std::regex_replace(text, interval_type, "$1VARCHAR(32)"));
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t quote = std::min(text.find('\'', start), text.size());
        out += ServerTypes(UpperCase(text.substr(start, quote - start)));
        // The quoted text to its closing quote ('' inside it closes and reopens it).
        const std::size_t end = std::min(text.find('\'', quote + 1), text.size());
        out += text.substr(quote, end + 1 - quote);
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
    return LoadSqliteFixture(store + "/master.db", ServerScript(script));
}

std::unique_ptr<kuv_engine_client::EngineClient> TranslateCheck::Connect(
    const std::string& database) const {
    return std::make_unique<kuv_engine_client::EngineClient>(database, KuvShippedParts(), "dbo");
}

}  // namespace kuv_differential
