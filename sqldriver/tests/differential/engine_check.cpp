// The engine's check: cases run through the driver entry on SQLite copies of the fixtures.
#include "sqldriver/tests/differential/engine_check.h"

#include <cstdlib>
#include <fstream>
#include <regex>
#include <utility>

#include "sqldriver/tests/backend/engine_client.h"
#include "sqldriver/tests/differential/sqlite_fixture.h"

namespace kuv_differential {

namespace {

// A day-to-second interval as the engine writes it ("01 02:00:00.5", fraction zeros trimmed)
// in PostgreSQL's output ("1 day 02:00:00.5", "2 days", "00:30:00"); other texts unchanged.
std::string PostgresIntervalText(const std::string& text) {
    // The whole text must match, with a blank between the days and the time, so a plain time
    // "02:00:00" or a timestamp "2024-01-02 03:04:05" is left alone. It is static so that the
    // pattern is compiled once, not for each value.
    static const std::regex ours(R"((-?)(\d+) (\d\d:\d\d:\d\d)(?:\.(\d*))?)");
    std::smatch fields;
    if (!std::regex_match(text, fields, ours)) return text;
    const std::string sign = fields[1].str();
    const long days = std::stol(fields[2].str());
    std::string time = fields[3].str();
    // A point without digits after it is dropped: "1 02:00:00." gives the time "02:00:00".
    if (fields[4].length() > 0) time += "." + fields[4].str();
    std::string out;
    // Only a positive single day takes the singular. The sign is repeated on the time below, so
    // "-1 02:00:00" becomes "-1 days -02:00:00".
    if (days != 0) out = sign + std::to_string(days) + (days == 1 && sign.empty() ? " day" : " days");
    // The time is left out when it has no digit but 0 and there are days: "2 00:00:00" becomes "2
    // days". Without days it is always written, so "0 00:00:00" becomes "00:00:00" rather than an
    // empty text.
    if (days == 0 || time.find_first_not_of("0:.") != std::string::npos)
        out += (out.empty() ? "" : " ") + sign + time;
    return out;
}

// A refusal's every condition has its text: a problem of `outcome` otherwise.
void ExpectConditionTexts(const kuv_engine_client::EngineClient& client, CheckOutcome& outcome) {
    // Reads the client's conditions, so it must be called right after the refused statement and
    // after `outcome.refused` is set.
    if (outcome.refused == 0) return;
    const std::vector<int> codes = client.Conditions();
    const std::vector<std::string> texts = client.ConditionTexts();
    for (std::size_t i = 0; i < codes.size() && i < texts.size(); ++i) {
        if (texts[i].empty())
            outcome.problems.push_back("condition " + std::to_string(codes[i]) + " has no text");
    }
}

}  // namespace

EngineCheck::EngineCheck(std::string directory) : directory_(std::move(directory)) {
    // The variable belongs to the whole process and is overwritten, so with two checks in one
    // process the directory of the last one built holds. It reads the member because the parameter
    // has been moved from.
    setenv("KUV", directory_.c_str(), 1);
}

// Defined here, where EngineClient is a complete type; the header only declares it, and the
// unique_ptr member needs the full type to delete it.
EngineCheck::~EngineCheck() = default;

std::string EngineCheck::LoadFixture(const std::string& database, const std::string& script) {
    // The client goes before the database is made again, so no open connection lives through the
    // change, and Client() connects anew for the next case.
    client_.reset();  // the next case reads the tables anew
    connected_.clear();
    // The insertion succeeds only for a name not seen before, so a fixture loaded twice still has
    // one section in the kuv.ini.
    if (databases_.insert(database).second) {
        // Opened for appending, which keeps the sections of the other databases; the stream closes
        // at the end of this block, before the fixture is made.
        std::ofstream ini(directory_ + "/kuv.ini", std::ios::app);
        ini << "[" << database << "]\n" << IniSection(database);
        if (!ini) return "cannot write " + directory_ + "/kuv.ini";
    }
    return MakeFixture(database, script);
}

std::string EngineCheck::IniSection(const std::string& database) const {
    // MakeFixture must build the file at this same path, or the client would open another database
    // than the one loaded.
    return "Database = " + directory_ + "/" + database + ".db\n";
}

std::string EngineCheck::MakeFixture(const std::string& database, const std::string& script) {
    return LoadSqliteFixture(directory_ + "/" + database + ".db", SqliteScript(script));
}

std::unique_ptr<kuv_engine_client::EngineClient> EngineCheck::Connect(
    const std::string& database) const {
    // The client is given the database's name because LoadFixture uses that name for the kuv.ini
    // section.
    return std::make_unique<kuv_engine_client::EngineClient>(database);
}

// Keeps one client at a time and reuses it while the cases stay on one database. LoadFixture drops
// it, so a reloaded database gets a new connection.
kuv_engine_client::EngineClient* EngineCheck::Client(const std::string& database, int* error) {
    if (!client_ || connected_ != database) {
        // Reset first, so that the old client is gone before the new one connects; a plain
        // assignment would build the new one while the old still lived.
        client_.reset();
        client_ = Connect(database);
        connected_ = database;
    }
    *error = client_->ConnectError();
    if (*error == 0) return client_.get();
    // Dropping the failed client makes the next call try to connect again, even for the same
    // database.
    client_.reset();
    return nullptr;
}

// Sends the case's own text, not the reprinted one, so the parsed text goes unused. A failed
// connection is a problem of the outcome, not a refusal.
CheckOutcome EngineCheck::Run(const Case& c, const ParsedText&, FixtureDatabase& database) {
    CheckOutcome outcome;
    int refused = 0;
    kuv_engine_client::EngineClient* client = Client(database.name, &refused);
    if (!client) {
        outcome.problems.push_back("no connection to " + database.name + " (" +
                                   std::to_string(refused) + ")");
        return outcome;
    }
    // Anything but a query is only prepared, not run, so such a case leaves the fixture's rows as
    // they were for the cases after it.
    if (c.kind != CaseKind::kQuery) {
        outcome.refused = client->Prepare(c.text, OnEngine());
        ExpectConditionTexts(*client, outcome);
        return outcome;
    }
    kuv_engine_client::QueryResult result = client->Run(c.text, OnEngine());
    outcome.refused = result.error;
    ExpectConditionTexts(*client, outcome);
    // Rows are set only for a query that succeeded; after a refusal the outcome carries just the
    // code and the text problems.
    if (result.error != 0) return outcome;
    for (kuv_engine_client::Row& row : result.rows) {
        for (std::optional<std::string>& value : row) {
            // NULL values hold no text and are passed over. The rewriting goes by the look of the
            // text, not by the column's type.
            if (value) *value = PostgresIntervalText(*value);
        }
    }
    outcome.rows = PostgresRows{std::move(result.rows), ""};
    return outcome;
}

}  // namespace kuv_differential
