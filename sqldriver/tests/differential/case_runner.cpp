// Running cases: fixtures loaded on first use, each case over both databases.
#include "sqldriver/tests/differential/case_runner.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <utility>

namespace kuv_differential {

namespace {

// The text of a file; nullopt when it does not exist.
std::optional<std::string> file_text(const std::string& path) {
    // An existing but empty file gives an empty text, not nullopt, so LoadFixture can tell a
    // fixture without an index script from one whose script is empty.
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Needs a case with `pending` set, since it reads the family's name; both callers test that first.
std::string StalePending(const Case& c, const std::string& who) {
    return "stale pending " + std::string(c.pending->name) + ": " + who + " runs it";
}

// The case's deviation of that kind; null when it has none.
const KnownDifference* MarkOfKind(const Case& c, DifferenceKind kind) {
    // The first deviation of that kind wins. RunStatement uses this for the kinds that concern
    // PostgreSQL itself, while differences of a check are looked up by the check's name through
    // DeviationOf.
    for (const KnownDifference* deviation : c.deviations) {
        if (deviation->kind == kind) return deviation;
    }
    return nullptr;
}

bool same_name(const std::string& a, const std::string& b) {
    // The sizes are compared first because std::equal reads as many characters of `b` as `a` has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The cast to unsigned char is needed because tolower is undefined for negative
               // values, which a plain char can hold for bytes above 127.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// Only the names are fixed here; Run creates the databases. The order matters: LoadFixture puts
// the index script into databases_[1], and sessions_ is filled in the same order.
CaseRunner::CaseRunner(PostgresCluster& cluster, FrontEnd& front_end,
                       std::vector<CaseCheck*> checks, std::string fixture_directory,
                       std::string database_prefix)
    : cluster_(cluster),
      front_end_(front_end),
      checks_(std::move(checks)),
      fixture_directory_(std::move(fixture_directory)),
      databases_{database_prefix + "_plain", database_prefix + "_indexed"} {}

std::string CaseRunner::CreateDatabases() {
    // `created_` outlives the call and moves on only after a success, so later calls skip what
    // exists, and a call after a failure starts again at the database that failed.
    for (; created_ < databases_.size(); ++created_) {
        const std::string& database = databases_[created_];
        const PostgresStatus made = cluster_.Execute("CREATE DATABASE " + database + ";\n");
        if (!made.sqlstate.empty())
            return "CREATE DATABASE " + database + " failed (" + made.sqlstate + ")";
    }
    // Sessions are opened only once both databases exist. The current size of sessions_ is the
    // index of the next database, so session i belongs to databases_[i].
    while (sessions_.size() < databases_.size())
        sessions_.push_back(
            std::make_unique<PostgresSession>(cluster_, databases_[sessions_.size()]));
    return "";
}

std::string CaseRunner::LoadFixture(const std::string& name) {
    // The databases are kept from one case file to the next, so a fixture named by several files
    // is loaded just once for this runner.
    if (loaded_.count(name)) return "";
    const std::string tables_path = fixture_directory_ + "/" + name + ".sql",
                      indexes_path = fixture_directory_ + "/" + name + ".indexes.sql";
    const std::optional<std::string> tables = file_text(tables_path);
    if (!tables) return "no fixture " + tables_path;
    const std::optional<std::string> indexes = file_text(indexes_path);
    // The tables go into both databases before the indexes go into the second, since an index
    // needs its table.
    const std::pair<std::string, std::string> scripts[] = {
        {databases_[0], tables_path}, {databases_[1], tables_path}, {databases_[1], indexes_path}};
    for (const auto& [database, path] : scripts) {
        const std::optional<std::string>& text = path == tables_path ? tables : indexes;
        // Only the index script can be absent here, as a missing table script has returned above;
        // both databases then hold the same tables without added indexes.
        if (!text) continue;
        const PostgresStatus status = cluster_.Execute(*text, database);
        if (!status.sqlstate.empty()) {
            return path + ":" + std::to_string(status.line) + ": PostgreSQL refuses it (" +
                   status.sqlstate + ")";
        }
        // The checks get the script only after PostgreSQL has accepted it, and under the same
        // database name, so that their own copies match what the reference rows come from.
        for (CaseCheck* check : checks_) {
            const std::string failed = check->LoadFixture(database, *text);
            if (!failed.empty()) return path + ": " + std::string(check->Name()) + ": " + failed;
        }
    }
    // The name is recorded only when each script has gone into PostgreSQL and the checks, so a
    // fixture that failed part way does not count as loaded.
    loaded_.insert(name);
    return "";
}

void CaseRunner::Fail(const Case& c, const std::string& database, const std::string& what) {
    const std::string failure =
        c.where + (database.empty() ? "" : " (" + database + ")") + ": " + what;
    // A case runs over two databases, so a failure reported without a database name comes up twice
    // with the same text; it is kept once.
    if (std::find(failures_.begin(), failures_.end(), failure) == failures_.end())
        failures_.push_back(failure);
}

// Judges PostgreSQL first, then the checks in their order. An unmarked failure on PostgreSQL's
// side does not stop the checks from running, so one case can report both.
void CaseRunner::RunStatement(const Case& c, const ParsedText& parsed, FixtureDatabase& database) {
    const std::string theirs = database.postgres.Execute(c.text);
    const bool they_refuse = !theirs.empty();
    // What PostgreSQL must do: the case's outcome, unless a mark says it differs there.
    const KnownDifference* postgres_mark = MarkOfKind(
        c, c.kind == CaseKind::kStatementOk ? DifferenceKind::kPostgresLacks
                                            : DifferenceKind::kRefusal);
    // For a statement ok marked as lacking in PostgreSQL, a refusal is expected and an acceptance
    // makes the mark stale; for a statement error marked as a refusal it is the other way round.
    if (postgres_mark) {
        // A statement PostgreSQL lacks must still be refused there, a refusal of ours accepted.
        if (they_refuse != (c.kind == CaseKind::kStatementOk)) {
            Fail(c, database.name,
                 "stale deviation " + std::string(postgres_mark->name) +
                     (they_refuse ? ": PostgreSQL refuses it too (" + theirs + ")"
                                  : ": PostgreSQL accepts it"));
        }
    } else if (c.kind == CaseKind::kStatementOk && they_refuse) {
        Fail(c, database.name, "PostgreSQL refuses it (" + theirs + ")");
    } else if (c.kind == CaseKind::kStatementError && !they_refuse) {
        Fail(c, database.name, "PostgreSQL accepts it");
    }
    bool awaited = false;  // a check that may accept it: one not built yet, or marked to
    for (CaseCheck* check : checks_) {
        const CheckOutcome ours = check->Run(c, parsed, database);
        for (const std::string& problem : ours.problems) Fail(c, "", problem);
        const std::string who(check->Name());
        // The mark is looked up for this check alone, so a deviation of one check leaves the
        // others held to the case's outcome.
        const KnownDifference* deviation = DeviationOf(c, who);
        const bool pending = c.pending && who == kPendingCheck;
        if (pending || (deviation && deviation->kind == DifferenceKind::kOutcome)) {
            // Not built yet, or a known difference: any outcome but the case's own is expected.
            const bool as_the_case = c.kind == CaseKind::kStatementOk ? ours.refused == 0
                                                                      : ours.refused == c.error_code;
            // With error 14122 expected, a refusal with 14122 makes the mark stale, while an
            // acceptance or a refusal with another code is what the mark announces.
            if (as_the_case) {
                Fail(c, "",
                     pending ? StalePending(c, who)
                             : "stale deviation " + std::string(deviation->name) + ": " + who +
                                   " gives the case's outcome");
            }
            // The loop goes on after a marked check, even one that refused, so the later checks
            // are still tested; the flag keeps the final test from demanding a refusal that the
            // mark excuses.
            awaited = true;
            continue;
        }
        if (c.kind == CaseKind::kStatementOk) {
            if (ours.refused) Fail(c, "", who + " refuses it with " + std::to_string(ours.refused));
            continue;
        }
        // An acceptance is no failure yet: a later check may be the one that refuses the
        // statement.
        if (ours.refused == 0) continue;
        if (ours.refused != c.error_code) {
            Fail(c, "",
                 who + " refuses it with " + std::to_string(ours.refused) + ", not " +
                     std::to_string(c.error_code));
        }
        // The first unmarked refusal settles a statement error, whether its code was right or not;
        // the checks after it are not run on this statement.
        return;
    }
    if (c.kind == CaseKind::kStatementError && !awaited)
        Fail(c, "", "accepted; " + std::to_string(c.error_code) + " expected");
}

std::string CaseRunner::ResolveKeys(const Case& c, const ParsedText& parsed,
                                    FixtureDatabase& database, std::vector<std::size_t>& columns) {
    // One type letter stands for one result column, so "IT" has degree 2: key 2 gives index 1, and
    // key 3 is reported as no result column. Indexes are appended in key order, which is the order
    // the rows are compared by.
    const std::size_t degree = c.types.size();
    std::vector<std::string> names;
    for (const SortKey& key : parsed.sort_keys) {
        if (key.column_number >= 1 && static_cast<std::size_t>(key.column_number) <= degree) {
            columns.push_back(static_cast<std::size_t>(key.column_number) - 1);
            continue;
        }
        // A column number of -1 marks a key given by name; other numbers outside 1 to the degree
        // are errors.
        if (key.column_number != -1)
            return "sort key " + std::to_string(key.column_number) + " is no result column";
        // PostgreSQL is asked for the names only when a named key turns up, and the answer serves
        // the named keys after it.
        if (names.empty()) names = database.postgres.ColumnNames(c.text);
        // Names match without regard to case, so a key ID finds the column id; of several equal
        // names the first is taken.
        const auto found = std::find_if(names.begin(), names.end(), [&](const std::string& name) {
            return same_name(name, key.column_name);
        });
        if (found == names.end()) return "sort key " + key.column_name + " is no result column";
        columns.push_back(static_cast<std::size_t>(found - names.begin()));
    }
    return "";
}

void CaseRunner::RunQuery(const Case& c, const ParsedText& parsed, FixtureDatabase& database) {
    ResultRows reference;
    if (c.expected) {
        // Copied, because the doubles are normalised in place below and the case is used again for
        // the second database.
        reference = *c.expected;
    } else {
        PostgresRows theirs = database.postgres.QueryRows(c.text);
        if (!theirs.sqlstate.empty()) {
            Fail(c, database.name, "PostgreSQL refuses the query (" + theirs.sqlstate + ")");
            return;
        }
        reference = std::move(theirs.rows);
    }
    // The width is checked before anything else touches the rows, because the type letters and the
    // sort keys are applied by column position.
    for (const ResultRow& row : reference) {
        if (row.size() != c.types.size()) {
            Fail(c, database.name,
                 "a row of " + std::to_string(row.size()) + " columns, not " +
                     std::to_string(c.types.size()) + ": " + FormatRow(row));
            return;
        }
    }
    NormaliseDoubles(reference, c.types);
    // Stays empty for a rowsort case, which tells CompareRows that no order has to be kept.
    std::vector<std::size_t> keys;
    if (c.sort == SortMode::kNoSort) {
        const std::string unresolved = ResolveKeys(c, parsed, database, keys);
        if (!unresolved.empty()) {
            Fail(c, database.name, unresolved);
            return;
        }
    }
    for (CaseCheck* check : checks_) {
        CheckOutcome ours = check->Run(c, parsed, database);
        for (const std::string& problem : ours.problems) Fail(c, "", problem);
        const std::string who(check->Name());
        std::string difference;
        // A refusal comes before the rows, and an empty `difference` means that the check agrees
        // with the reference.
        if (ours.refused) {
            difference = "refuses it with " + std::to_string(ours.refused);
        } else if (!ours.rows) {
            // The check neither refused nor gave rows, so there is nothing to compare, and a mark
            // on it is not called stale either.
            continue;
        } else if (!ours.rows->sqlstate.empty()) {
            difference = "PostgreSQL refuses it (" + ours.rows->sqlstate + ")";
        } else {
            NormaliseDoubles(ours.rows->rows, c.types);
            difference = CompareRows(reference, ours.rows->rows, keys);
        }
        // A refusal is the same over every database.
        const std::string over = ours.refused ? "" : database.name;
        const bool pending = c.pending && who == kPendingCheck;
        const KnownDifference* deviation = DeviationOf(c, who);
        const bool marked = pending || deviation;
        // Only two of the four combinations fail: a marked check that agrees and an unmarked one
        // that differs. A marked check that differs passes silently.
        if (marked && difference.empty())
            Fail(c, over,
                 pending ? StalePending(c, who)
                         : "stale deviation " + std::string(deviation->name) + ": " + who +
                               " gives PostgreSQL's rows");
        else if (!marked && !difference.empty())
            Fail(c, over, who + ": " + difference);
    }
}

std::vector<std::string> CaseRunner::Run(const CaseFile& file) {
    // Failures belong to one file, while the databases, sessions and loaded fixtures stay for the
    // next one.
    failures_.clear();
    const std::string not_created = CreateDatabases();
    if (!not_created.empty()) return {file.path + ": " + not_created};
    // The loop goes through all fixtures even after a failure, so that one run names each broken
    // one with the line that asks for it.
    for (const auto& [name, line] : file.fixtures) {
        const std::string failed = LoadFixture(name);
        if (!failed.empty())
            failures_.push_back(file.path + ":" + std::to_string(line) + ": " + failed);
    }
    // Without its tables a case would only add misleading failures, so none is run.
    if (!failures_.empty()) return failures_;
    for (const Case& c : file.cases) {
        // Parsed once a case, as the text is the same for both databases.
        const ParsedText parsed = front_end_.Parse(c.text);
        for (std::size_t i = 0; i < databases_.size(); ++i) {
            FixtureDatabase database{databases_[i], *sessions_[i]};
            if (c.kind == CaseKind::kQuery)
                RunQuery(c, parsed, database);
            else
                RunStatement(c, parsed, database);
        }
    }
    return failures_;
}

std::vector<std::string> RunCaseFile(CaseRunner& runner, const std::string& directory,
                                     const std::string& name) {
    CaseFile file;
    try {
        file = ReadCaseFile(directory + "/" + name + ".test");
    } catch (const CaseFileError& error) {
        return {error.what()};
    }
    // The group must equal the file's name without its extension; otherwise no case of the file is
    // run.
    if (file.group != name) return {file.path + ": the group is " + file.group + ", not " + name};
    return runner.Run(file);
}

}  // namespace kuv_differential
