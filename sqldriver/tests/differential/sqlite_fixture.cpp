// Rewriting fixture scripts for SQLite.
#include "sqldriver/tests/differential/sqlite_fixture.h"

#include <sqlite3.h>

#include <functional>
#include <regex>

namespace kuv_differential {

// Rewrites a PostgreSQL script by a chain of regular expressions and runs the result on a SQLite
// file. Each step works on the text the step before it left, and bit strings come last through a
// callback, since their digits must be computed. The field pattern here has no capturing groups,
// so the patterns built around it can count their own. Loading is a separate call that takes the
// script already rewritten.
const std::string kIntervalFields =
    R"((?:YEAR|MONTH|DAY|HOUR|MINUTE|SECOND)(?:\s*\(\s*\d+\s*(?:,\s*\d+\s*)?\))?)"
    R"((?:\s+TO\s+(?:MONTH|HOUR|MINUTE|SECOND)(?:\s*\(\s*\d+\s*\))?)?)";

// Bits missing from the last group count as 0: "10110" is read as 1011 and 0000 and gives "B0". No
// bits give an empty text.
std::string BitsInHexadecimal(const std::string& bits) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (std::size_t at = 0; at < bits.size(); at += 4) {
        int nibble = 0;
        for (std::size_t i = 0; i < 4; ++i)
            nibble = nibble * 2 + (at + i < bits.size() && bits[at + i] == '1' ? 1 : 0);
        hex.push_back(kDigits[nibble]);
    }
    return hex;
}

// `rest` marks the end of the last match; the text between matches is copied from there, so a text
// without a match comes back unchanged.
std::string ReplaceMatches(const std::string& text, const std::regex& pattern,
                           const std::function<std::string(const std::smatch&)>& replacement) {
    std::string out;
    auto rest = text.cbegin();
    for (std::sregex_iterator match(text.begin(), text.end(), pattern), end; match != end;
         ++match) {
        out.append(rest, (*match)[0].first);
        out += replacement(*match);
        rest = (*match)[0].second;
    }
    out.append(rest, text.cend());
    return out;
}

std::string SqliteScript(const std::string& postgres_script) {
    // A keyword starts after a character that can neither end a text nor a name.
    static const std::regex interval_literal("([^'\\w])INTERVAL\\s+('[^']*')\\s*" + kIntervalFields,
                                             std::regex::icase);
    static const std::regex interval_type("([^'\\w])INTERVAL\\s+(" + kIntervalFields + ")",
                                          std::regex::icase);
    static const std::regex datetime_literal("([^'\\w])(?:DATE|TIME|TIMESTAMP)\\s+'",
                                             std::regex::icase);
    static const std::regex bit_literal("([^'\\w])B'([01]*)'", std::regex::icase);
    // The character before the keyword is captured and put back as $1. " INTERVAL '5' DAY" becomes
    // " '5'", and " INTERVAL DAY" becomes " 'INTERVAL DAY'".
    std::string text = std::regex_replace(postgres_script, interval_literal, "$1$2");
    text = std::regex_replace(text, interval_type, "$1'INTERVAL $2'");
    text = std::regex_replace(text, datetime_literal, "$1'");
    return ReplaceMatches(text, bit_literal, [](const std::smatch& bits) {
        return bits[1].str() + "'" + BitsInHexadecimal(bits[2].str()) + "'";
    });
}

std::string LoadSqliteFixture(const std::string& path, const std::string& sqlite_script) {
    sqlite3* sqlite = nullptr;
    std::string failed;
    if (sqlite3_open(path.c_str(), &sqlite) != SQLITE_OK) {
        failed = "cannot open " + path;
    } else {
        char* message = nullptr;
        if (sqlite3_exec(sqlite, sqlite_script.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            failed = "SQLite refuses the fixture: " + std::string(message ? message : "");
        }
        // Freed only after `failed` has copied the message; a null message is allowed here.
        sqlite3_free(message);
    }
    // Also runs after a failed open, since SQLite can hand back a handle then that still has to be
    // closed.
    sqlite3_close(sqlite);
    return failed;
}

}  // namespace kuv_differential
