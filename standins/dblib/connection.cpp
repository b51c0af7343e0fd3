// Connections: opening the server's databases, running the statements of a batch, transactions,
// and reading results.
#include "standins/dblib/connection.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "platform/case_blind.h"
#include "standins/dblib/batch_split.h"
#include "standins/dblib/catalogue.h"
#include "standins/dblib/server_errors.h"
#include "standins/dblib/server_types.h"
#include "standins/dblib/store_vfs.h"

namespace dblib {
namespace {

// Read by apply_timeout when a handle is opened and at the start of a statement, so a new value
// reaches open connections at their next statement. Being atomic, it can be set from one thread
// while another runs statements.
std::atomic<int> g_lock_timeout_seconds{30};

// The common form of a database name: handles_, Handle::attached and the file names use it, so
// "Sales" and "SALES" reach the same handle and the same file.
std::string lower(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), platform::ascii_lower);
    return result;
}

// Database names become file names, so only plain identifiers of up to 30 characters qualify.
bool is_database_name(std::string_view name) {
    // The casts to unsigned char matter: the <cctype> functions are undefined for negative char
    // values, which bytes above 0x7f can be.
    if (name.empty() || name.size() > 30 ||
        !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) {
        return false;
    }
    // Neither '/' nor '.' passes, so the path database_path builds from an accepted name stays
    // inside directory_.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#' ||
               c == '@';
    });
}

// Extended store codes keep the primary code in their low byte. SQLITE_BUSY_SNAPSHOT is 517, and
// 517 & 0xff is 5, which is SQLITE_BUSY, so it counts as busy too.
bool is_busy(int code) {
    return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

// Creates `directory` and its missing parents; the directory itself gets mode 0700.
bool make_server_directory(const std::string& directory, std::string& failure) {
    namespace fs = std::filesystem;
    std::error_code error;
    // A directory that already exists is accepted with the mode it has; the permissions below are
    // set only on one that was missing at this check.
    if (fs::is_directory(directory, error)) return true;
    const fs::path path(directory);
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), error);
    // create_directory also answers false when the directory is already there, so the second test
    // lets the call succeed if another process created it since the first check.
    if (!fs::create_directory(path, error) && !fs::is_directory(path)) {
        failure = "cannot create the server directory " + directory + ": " + error.message();
        return false;
    }
    // Creation is subject to the process's umask, so the mode is set explicitly afterwards.
    // Parents made above keep their default mode.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace, error);
    if (error) {
        failure = "cannot restrict the server directory " + directory + ": " + error.message();
        return false;
    }
    return true;
}

// The server type of a computed column, from the store type of its first value.
int type_of_store_value(int store_type) {
    // Text and NULL both take the default, so a computed column whose first value is NULL is
    // described as varchar even if later rows hold numbers.
    switch (store_type) {
        case SQLITE_INTEGER:
            return DB_TYPE_INT;
        case SQLITE_FLOAT:
            return DB_TYPE_FLOAT;
        case SQLITE_BLOB:
            return DB_TYPE_VARBINARY;
        default:
            return DB_TYPE_VARCHAR;
    }
}

// The column types that bind accepts for DB_BIND_TINY and DB_BIND_INT.
bool is_integer_type(int code) {
    return code == DB_TYPE_INT || code == DB_TYPE_SMALLINT || code == DB_TYPE_TINYINT ||
           code == DB_TYPE_BIT || code == DB_TYPE_INTN;
}

}  // namespace

void set_lock_timeout(int seconds) {
    g_lock_timeout_seconds = seconds;
}

// The translator's view of the statement's tables: their declared column types.
class Connection::CharacterColumns : public SchemaLookup {
  public:
    explicit CharacterColumns(Connection& connection) : connection_(connection) {}
    // True as soon as one of the tables declares the column with a character type. A table that
    // cannot be described, lacks the column or declares it otherwise is passed over, so the search
    // goes on with the next.
    bool is_character_column(const std::vector<ObjectName>& tables,
                             std::string_view column) override {
        for (const ObjectName& table : tables) {
            StoreStatement query;
            if (query.prepare(connection_.current_->db,
                              "SELECT type FROM pragma_table_info(?1, ?2) "
                              "WHERE name = ?3 COLLATE NOCASE") != SQLITE_OK) {
                continue;
            }
            // The table and schema names are bound as values, so they need no quoting here.
            // schema_of gives "main" for the current database, whose handle runs the query.
            query.bind_text(1, table.name);
            query.bind_text(2, connection_.schema_of(table));
            query.bind_text(3, column);
            if (query.step() != SQLITE_ROW) continue;
            const std::optional<ServerType> type = server_type_of_declaration(query.text(0));
            if (type && type->character) return true;
        }
        return false;
    }

  private:
    Connection& connection_;
};

Connection::Connection(std::string directory, Reporter& reporter)
    : directory_(std::move(directory)), reporter_(reporter) {}

std::unique_ptr<Connection> Connection::open(const std::string& directory, const std::string& user,
                                             Reporter& reporter, std::string& failure) {
    // The steps depend on each other: the directory must exist before master's file can be created
    // in it, and names_.user must be set before handle_for, which registers that user in the
    // database it opens. names_.database is filled in only once master is open.
    if (!make_server_directory(directory, failure)) return nullptr;
    std::unique_ptr<Connection> connection(new Connection(directory, reporter));
    connection->names_.user = user;
    connection->current_ = connection->handle_for("master", true);
    if (connection->current_ == nullptr) {
        failure = "cannot open database master in " + directory;
        return nullptr;
    }
    connection->names_.database = "master";
    return connection;
}

Connection::~Connection() {
    // Order matters here. The current result may hold a statement prepared through a handle's kept
    // cache, so it goes first, then the cache, then an open transaction is rolled back.
    // sqlite3_close_v2 would otherwise keep the store connection alive until its last statement is
    // finalized.
    discard_results();
    for (auto& [name, handle] : handles_) {
        handle->kept.clear();
        if (!sqlite3_get_autocommit(handle->db)) run_store_text(handle->db, "ROLLBACK");
        sqlite3_close_v2(handle->db);
    }
}

std::string Connection::database_path(std::string_view name) const {
    return directory_ + "/" + lower(name) + ".db";
}

// Looks for an open handle first, and only for a new one checks the name and the file. A new
// handle enters handles_ after its journal mode, functions, catalogue and user are all in place,
// so a half-prepared one is not found later. Handles stay in the map until the connection is
// destroyed, which keeps current_ and the pointers in savepoints_ valid.
Connection::Handle* Connection::handle_for(std::string_view name, bool create) {
    const std::string key = lower(name);
    const auto found = handles_.find(key);
    if (found != handles_.end()) return found->second.get();
    std::error_code error;
    // Without `create` the file must already exist, so USE of an unknown name is reported as an
    // unknown database and not as a store error.
    if (!is_database_name(name) ||
        (!create && !std::filesystem::is_regular_file(database_path(name), error))) {
        report(unknown_database_message(name));
        return nullptr;
    }
    auto handle = std::make_unique<Handle>();
    // Keeps the spelling of the first use, which a later USE reports and stores in
    // names_.database; the map key is the lower-case form.
    handle->name = std::string(name);
    // SQLITE_OPEN_NOMUTEX turns off the store's own locking of the handle, so two threads must not
    // use one connection at the same time.
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    int code = sqlite3_open_v2(database_path(name).c_str(), &handle->db, flags, store_vfs());
    if (code == SQLITE_OK) {
        // Set before the journal mode is changed, because that change needs a lock and may have to
        // wait for another connection.
        apply_timeout(*handle);
        code = run_store_text(handle->db, "PRAGMA journal_mode=WAL");
    }
    if (code == SQLITE_OK) code = register_store_functions(handle->db, &names_);
    if (code == SQLITE_OK) code = ensure_catalogue(handle->db, "main");
    if (code == SQLITE_OK) code = register_user(handle->db, "main", names_.user);
    if (code != SQLITE_OK) {
        // A failed sqlite3_open_v2 usually still yields a handle, which carries the error text and
        // has to be closed. It is null when memory ran out; closing null does nothing.
        if (handle->db != nullptr) report_store_error(handle->db);
        sqlite3_close_v2(handle->db);
        return nullptr;
    }
    return handles_.emplace(key, std::move(handle)).first->second.get();
}

// Attachments belong to one store handle. After USE another handle is current with its own
// `attached` set, so the same database is attached again there when a statement names it.
bool Connection::attach(std::string_view name) {
    const std::string key = lower(name);
    if (current_->attached.count(key) != 0) return true;
    std::error_code error;
    // The file is checked first because ATTACH may create a missing one, which would turn a
    // misspelt name into an empty database.
    if (!is_database_name(name) || !std::filesystem::is_regular_file(database_path(name), error)) {
        report(unknown_database_message(name));
        return false;
    }
    StoreStatement statement;
    if (statement.prepare(current_->db, "ATTACH DATABASE ?1 AS " + store_name(name)) != SQLITE_OK) {
        return report_store_error(current_->db);
    }
    statement.bind_text(1, database_path(name));
    if (step(statement) != SQLITE_DONE || ensure_catalogue(current_->db, name) != SQLITE_OK ||
        register_user(current_->db, name, names_.user) != SQLITE_OK) {
        return report_store_error(current_->db);
    }
    // Recorded only after the catalogue and the user are in place, since a name in this set skips
    // those steps from then on.
    current_->attached.insert(key);
    return true;
}

// With "sales" current, a table without a database and one in "Sales" both give "main", the
// store's name for a handle's own file. A table in "stock" gives "stock", the name attach gave
// that database.
std::string Connection::schema_of(const ObjectName& name) const {
    return name.database.empty() || platform::equal_case_blind(name.database, names_.database)
               ? "main"
               : name.database;
}

void Connection::apply_timeout(Handle& handle) {
    const int seconds = g_lock_timeout_seconds;
    // applied_timeout starts at -1, which differs from the default of 30, so a new handle gets its
    // time-out on the first call.
    if (handle.applied_timeout == seconds) return;
    // The store takes milliseconds: 30 becomes 30000. Its own 0 means not waiting at all, so a
    // setting of 0 is passed as INT_MAX, about 24 days.
    sqlite3_busy_timeout(handle.db, seconds == 0 ? INT_MAX : seconds * 1000);
    handle.applied_timeout = seconds;
}

// Steps a statement and lets the handler decide what a lock time-out means. The store has already
// waited for the busy time-out when a busy code arrives; DB_INT_CONTINUE starts another wait, and
// another answer returns the code. Since the time-out has then been reported, run_sql, next_row
// and end_transaction do not report a busy code again.
int Connection::step(StoreStatement& statement) {
    for (;;) {
        const int code = statement.step();
        if (!is_busy(code)) return code;
        const int answer = reporter_.library_error(DB_SEV_TIMEOUT, DB_ERR_TIMEOUT,
                                                   "the server's lock time-out expired");
        // A stale snapshot cannot be cured by waiting: the transaction read an older state of the
        // database and must end before it can write. The code is therefore returned even if the
        // handler says to continue.
        if (answer != DB_INT_CONTINUE || code == SQLITE_BUSY_SNAPSHOT) return code;
    }
}

// Call it before other store calls on the same handle, because sqlite3_errmsg describes the latest
// one. It returns false so that callers can report and fail in one statement.
bool Connection::report_store_error(sqlite3* db) {
    report(server_message_of_store_error(sqlite3_errmsg(db)));
    return false;
}

void Connection::discard_results() {
    // Drops the statement, rows and bindings together, so bound addresses are not written for a
    // later result, and sets the count back to -1.
    result_ = Result{};
}

void Connection::append_command(std::string_view text) {
    // The sent text is cleared here and not on execution, so executing twice without appending
    // runs the same batch again. The first append afterwards starts a new one.
    if (buffer_sent_) {
        command_buffer_.clear();
        buffer_sent_ = false;
    }
    command_buffer_ += text;
}

// Splits the buffer into statements and runs only the first; next_result runs the others one by
// one. An error in the first statement therefore fails this call, while later ones fail
// next_result.
bool Connection::execute_batch() {
    discard_results();
    // The tokens view batch_text_, so they are dropped before that text is replaced below.
    batch_.clear();
    buffer_sent_ = true;
    // Set before anything can fail, so that after a failure, or for an empty batch, next_result
    // answers DB_NO_MORE_RESULTS and not a sequence error.
    state_ = BatchState::kEnded;
    // Copied because append_command may change command_buffer_ while later statements of this
    // batch are still to be run from their tokens.
    batch_text_ = command_buffer_;
    std::vector<Token> tokens;
    TokenizeError error;
    if (!tokenize(batch_text_, tokens, error)) {
        report(unclosed_quote_message(error));
        return false;
    }
    batch_ = split_batch(std::move(tokens));
    next_statement_ = 0;
    if (batch_.empty()) return true;
    if (!run_statement(batch_[next_statement_++])) {
        discard_results();
        batch_.clear();
        return false;
    }
    state_ = BatchState::kFirstReady;
    return true;
}

// For a batch of two statements, the first call hands over the result execute_batch prepared, the
// second runs statement two, and the third answers DB_NO_MORE_RESULTS. A statement without columns
// still counts as a result.
DbRetCode Connection::next_result() {
    switch (state_) {
        case BatchState::kIdle:
            reporter_.library_error(DB_SEV_USAGE, DB_ERR_SEQUENCE,
                                    "dbresults called before dbsqlexec");
            return DB_FAIL;
        case BatchState::kFirstReady:
            state_ = BatchState::kReading;
            return DB_SUCCEED;
        case BatchState::kReading:
            // Unread rows of the previous result are given up before the next statement runs.
            discard_results();
            if (next_statement_ < batch_.size()) {
                if (run_statement(batch_[next_statement_++])) return DB_SUCCEED;
                discard_results();
                // A failing statement ends the batch: those after it are not run, and further
                // calls answer DB_NO_MORE_RESULTS.
                batch_.clear();
                state_ = BatchState::kEnded;
                return DB_FAIL;
            }
            state_ = BatchState::kEnded;
            return DB_NO_MORE_RESULTS;
        case BatchState::kEnded:
            return DB_NO_MORE_RESULTS;
    }
    return DB_FAIL;
}

void Connection::cancel() {
    discard_results();
    batch_.clear();
    // kIdle is kept, so asking for results before the first execution still reports a sequence
    // error. An open transaction is not touched.
    if (state_ != BatchState::kIdle) state_ = BatchState::kEnded;
}

// Translates one statement and carries it out by its kind. Transaction statements mostly adjust
// the depth and the savepoint list; the store's own transaction begins when begin_in_transaction
// is next called. False means the statement failed and ends the batch.
bool Connection::run_statement(const std::vector<Token>& tokens) {
    apply_timeout(*current_);
    TranslatedStatement statement;
    ServerMessage error;
    CharacterColumns columns(*this);
    if (!translate_statement(tokens, names_.database, columns, statement, error)) {
        report(error);
        return false;
    }
    switch (statement.kind) {
        case StatementKind::kSql: {
            const auto first = std::find_if_not(tokens.begin(), tokens.end(), is_filler);
            // Leading filler tokens are skipped to find the verb. Other statements leave the count
            // at -1, because sqlite3_changes would still give the number from an earlier change.
            const bool counts_rows = is_keyword(*first, "INSERT") || is_keyword(*first, "UPDATE") ||
                                     is_keyword(*first, "DELETE");
            return run_sql(statement, counts_rows);
        }
        case StatementKind::kUse: {
            Handle* handle = handle_for(statement.target, false);
            // On failure current_ and names_.database stay as they were, so the connection goes on
            // in its old database.
            if (handle == nullptr) return false;
            current_ = handle;
            names_.database = handle->name;
            report(database_changed_message(handle->name));
            return true;
        }
        case StatementKind::kCreateDatabase: {
            std::error_code exists;
            // handle_for with `create` opens an existing file without complaint, so the duplicate
            // has to be caught here. Creating a database does not make it current.
            if (std::filesystem::exists(database_path(statement.target), exists)) {
                report(database_exists_message(statement.target));
                return false;
            }
            return handle_for(statement.target, true) != nullptr;
        }
        case StatementKind::kBeginTran:
            ++transaction_depth_;
            return true;
        case StatementKind::kCommitTran:
        case StatementKind::kRollbackTran: {
            const bool commit = statement.kind == StatementKind::kCommitTran;
            if (transaction_depth_ == 0) {
                report(no_transaction_message(commit));
                return false;
            }
            if (!commit && !statement.target.empty()) {
                // The newest savepoint of that name, as the store finds it.
                const auto saved =
                    std::find_if(savepoints_.rbegin(), savepoints_.rend(),
                                 [&](const auto& s) { return s.first == statement.target; });
                // base() of a reverse iterator points one past its element, so std::prev gives the
                // forward iterator to the same savepoint. A name not in the list falls through and
                // rolls back the whole transaction.
                if (saved != savepoints_.rend()) return rollback_to(std::prev(saved.base()));
            }
            // With depth 2 a commit lowers it to 1 and leaves the store alone; with depth 1 it
            // reaches 0 and the store transactions are committed. A rollback ends every level at
            // once.
            if (commit && --transaction_depth_ > 0) return true;
            transaction_depth_ = 0;
            savepoints_.clear();
            return end_transaction(commit);
        }
        case StatementKind::kSaveTran:
            return save_transaction(statement.target);
        case StatementKind::kProcedure:
            return run_procedure(statement);
        case StatementKind::kPermission:
            // The permission is written inside the open transaction, so a later ROLLBACK TRAN
            // undoes it with the rest.
            if (!begin_in_transaction()) return false;
            if (record_permission(current_->db, statement.sql, names_.user) != SQLITE_OK) {
                return report_store_error(current_->db);
            }
            return true;
    }
    return false;
}

bool Connection::begin_in_transaction() {
    // Outside BEGIN TRAN the store commits each statement by itself. Autocommit being off means
    // this handle has already begun, and a second BEGIN would fail.
    if (transaction_depth_ == 0 || !sqlite3_get_autocommit(current_->db)) return true;
    StoreStatement begin;
    // A deferred transaction takes no lock until its first read or write.
    if (begin.prepare(current_->db, "BEGIN DEFERRED") != SQLITE_OK || step(begin) != SQLITE_DONE) {
        return report_store_error(current_->db);
    }
    return true;
}

// A savepoint of the current database's store transaction, begun here when the handle has
// none yet; the name keeps its place in the list, so a later ROLLBACK TRAN name finds it.
bool Connection::save_transaction(const std::string& name) {
    // Outside a transaction the store's SAVEPOINT would open one by itself, which
    // transaction_depth_ would not show.
    if (transaction_depth_ == 0) {
        report(no_transaction_to_save_message());
        return false;
    }
    if (!begin_in_transaction()) return false;
    if (run_store_text(current_->db, ("SAVEPOINT " + store_name(name)).c_str()) != SQLITE_OK) {
        return report_store_error(current_->db);
    }
    // The handle is stored too, because a USE before the rollback may make another one current.
    // The same name may be listed more than once.
    savepoints_.emplace_back(name, current_);
    return true;
}

// Undoes the work since the savepoint, which stays (as do the transactions); the savepoints
// after it go.
bool Connection::rollback_to(std::vector<std::pair<std::string, Handle*>>::iterator saved) {
    // With savepoints a, b and c, rolling back to b leaves a and b. Erasing after `saved` keeps
    // that iterator valid for the lines below.
    savepoints_.erase(saved + 1, savepoints_.end());
    if (run_store_text(saved->second->db, ("ROLLBACK TO " + store_name(saved->first)).c_str()) !=
        SQLITE_OK) {
        return report_store_error(saved->second->db);
    }
    return true;
}

// Goes through every open handle, since a USE inside the transaction may have begun one on
// several. A handle that fails is rolled back and the loop goes on with the others; the answer is
// then false.
bool Connection::end_transaction(bool commit) {
    bool ended = true;
    for (auto& [name, handle] : handles_) {
        if (sqlite3_get_autocommit(handle->db)) continue;
        StoreStatement end;
        if (end.prepare(handle->db, commit ? "COMMIT" : "ROLLBACK") != SQLITE_OK ||
            step(end) != SQLITE_DONE) {
            // Reported before the rollback below, which would replace the handle's error text. A
            // busy code was already reported by step.
            if (!is_busy(sqlite3_errcode(handle->db))) report_store_error(handle->db);
            // A COMMIT that fails on a lock leaves the store transaction open; without this
            // rollback the handle would stay inside it while transaction_depth_ is 0.
            run_store_text(handle->db, "ROLLBACK");
            ended = false;
        }
    }
    return ended;
}

// Checks the owners written in the statement. For the object being created the owner must be a
// known user; for other tables it must match the recorded owner, ignoring case. A table without a
// recorded owner passes.
bool Connection::check_owners(const TranslatedStatement& statement) {
    for (const ObjectName& table : statement.tables) {
        if (table.owner.empty()) continue;
        const std::string schema = schema_of(table);
        if (statement.created && table.name == statement.created->name) {
            if (!user_id(current_->db, schema, table.owner)) {
                report(unknown_owner_message(table.owner));
                return false;
            }
            continue;
        }
        const std::optional<std::string> owner = owner_of(current_->db, schema, table.name);
        if (owner && !platform::equal_case_blind(*owner, table.owner)) {
            report(invalid_object_message(table.owner + "." + table.name));
            return false;
        }
    }
    return true;
}

bool Connection::run_sql(const TranslatedStatement& statement, bool counts_rows) {
    // Attached first, because the owner check reads the catalogues of these databases.
    for (const std::string& database : statement.databases) {
        if (!attach(database)) return false;
    }
    if (!check_owners(statement) || !begin_in_transaction()) return false;
    std::string_view tail;
    if (result_.statement.prepare_kept(current_->db, current_->kept, statement.sql, &tail) !=
        SQLITE_OK) {
        return report_store_error(current_->db);
    }
    // The store compiles one statement and returns the text after it. Spaces and semicolons may
    // follow; anything else is a syntax error, as it would otherwise be silently left out.
    const auto rest = std::find_if_not(tail.begin(), tail.end(), [](char c) {
        return std::isspace(static_cast<unsigned char>(c)) || c == ';';
    });
    if (rest != tail.end()) {
        report(syntax_error_near(tail.substr(rest - tail.begin(), 20)));
        return false;
    }
    if (!result_.statement) return true;  // nothing but comments
    // The first step does the work of a statement without rows and fetches the first row of a
    // query. row_pending keeps that row for next_row, which would otherwise step past it.
    const int code = step(result_.statement);
    if (code == SQLITE_ROW) {
        result_.row_pending = true;
    } else if (code != SQLITE_DONE) {
        if (!is_busy(code)) report_store_error(current_->db);
        return false;
    }
    if (counts_rows) result_.count = static_cast<int>(sqlite3_changes(current_->db));
    // Comes after the first step because a computed column may take its type from the first row's
    // value.
    describe_columns(statement);
    if (statement.created || statement.dropped) {
        const ObjectName& object = statement.created ? *statement.created : *statement.dropped;
        const std::string schema = schema_of(object);
        // An object created without an owner belongs to the session's user. If the owner has no id
        // in that schema, id 1 is recorded.
        const std::string owner = object.owner.empty() ? names_.user : object.owner;
        const std::optional<std::int64_t> uid = user_id(current_->db, schema, owner);
        const int recorded = statement.created
                                 ? record_owner(current_->db, schema, object.name, uid.value_or(1))
                                 : forget_owner(current_->db, schema, object.name);
        if (recorded != SQLITE_OK) return report_store_error(current_->db);
    }
    return true;
}

// Takes the type from the column's declaration, else from the translator's hint, else from the
// first value. An expression has no declared type: without a hint, a first value of 5 makes it
// DB_TYPE_INT, and a result without rows makes it varchar.
void Connection::describe_columns(const TranslatedStatement& statement) {
    sqlite3_stmt* handle = result_.statement.get();
    const int count = sqlite3_column_count(handle);
    for (int i = 0; i < count; ++i) {
        ResultColumn column;
        column.name = sqlite3_column_name(handle, i);
        const char* declared = sqlite3_column_decltype(handle, i);
        const std::optional<ServerType> type =
            declared == nullptr ? std::nullopt : server_type_of_declaration(declared);
        // result_types may be shorter than the column list; a missing entry counts as 0, no hint.
        const int hint =
            i < static_cast<int>(statement.result_types.size()) ? statement.result_types[i] : 0;
        if (type) {
            column.type = type->code;
            column.length = type->length;
        } else if (hint != 0) {
            column.type = hint;
        } else {
            column.type = type_of_store_value(result_.row_pending ? sqlite3_column_type(handle, i)
                                                                  : SQLITE_TEXT);
        }
        result_.columns.push_back(std::move(column));
    }
}

bool Connection::run_procedure(const TranslatedStatement& statement) {
    int code = SQLITE_OK;
    if (platform::equal_case_blind(statement.target, "sp_tables")) {
        code = sp_tables(current_->db, names_.database, statement.arguments, result_.table);
    } else if (platform::equal_case_blind(statement.target, "sp_columns")) {
        code = sp_columns(current_->db, names_.database, statement.arguments, result_.table);
    } else {
        report(unknown_procedure_message(statement.target));
        return false;
    }
    if (code != SQLITE_OK) return report_store_error(current_->db);
    // The rows stay in result_.table and result_.statement stays empty, which is how next_row and
    // encode_row tell the two sources apart.
    result_.columns = result_.table.columns;
    return true;
}

const ResultColumn* Connection::column(int column) const {
    if (column < 1 || column > column_count()) return nullptr;
    return &result_.columns[column - 1];
}

// The pointer leads into result_.cells, which the next row overwrites and a new result discards,
// so callers must use the bytes before moving on.
const std::vector<std::uint8_t>* Connection::cell(int column) const {
    if (!result_.has_row || column < 1 || column > column_count()) return nullptr;
    return &result_.cells[column - 1];
}

// Gets the next row from the statement or the table, encodes it into cells and then fills the
// bound addresses. has_row is cleared first, so after the end or a failure cell gives null.
DbRetCode Connection::next_row() {
    result_.has_row = false;
    if (result_.columns.empty()) return DB_NO_MORE_ROWS;
    if (result_.statement) {
        if (!result_.row_pending) {
            const int code = step(result_.statement);
            if (code == SQLITE_DONE) {
                result_.statement.reset();
                return DB_NO_MORE_ROWS;
            }
            if (code != SQLITE_ROW) {
                if (!is_busy(code)) report_store_error(current_->db);
                return DB_FAIL;
            }
        }
        result_.row_pending = false;
    } else if (result_.next_table_row >= result_.table.rows.size()) {
        return DB_NO_MORE_ROWS;
    }
    encode_row();
    result_.has_row = true;
    for (const Binding& binding : result_.bindings) {
        const std::vector<std::uint8_t>& data = result_.cells[binding.column - 1];
        const int type = result_.columns[binding.column - 1].type;
        const int length = static_cast<int>(data.size());
        if (binding.type == DB_BIND_NTSTRING) {
            const std::string text =
                data.empty() ? std::string{} : text_of(type, data.data(), length);
            // The terminator goes after the copied text, so the buffer needs length + 1 bytes.
            // With length 5, "orders" is stored as "order" and the zero is at address[5]. NULL
            // gives an empty string.
            const std::size_t size = std::min<std::size_t>(text.size(), binding.length);
            std::copy_n(text.data(), size, binding.address);
            binding.address[size] = '\0';
            continue;
        }
        // NULL, and a value integer_of cannot convert, are both stored as 0; cell tells NULL apart
        // by its empty data.
        const std::int64_t number =
            data.empty() ? 0 : integer_of(type, data.data(), length).value_or(0);
        if (binding.type == DB_BIND_TINY) {
            *binding.address = static_cast<std::uint8_t>(number);
        } else {
            const auto value = static_cast<std::int32_t>(number);
            // Copied byte by byte, so the bound address need not be aligned for an integer.
            std::copy_n(reinterpret_cast<const std::uint8_t*>(&value), sizeof value,
                        binding.address);
        }
    }
    return DB_REG_ROW;
}

void Connection::encode_row() {
    result_.cells.resize(result_.columns.size());
    for (std::size_t i = 0; i < result_.columns.size(); ++i) {
        const ResultColumn& column = result_.columns[i];
        const ValueView value = result_.statement
                                    ? result_.statement.value(static_cast<int>(i))
                                    : result_.table.rows[result_.next_table_row][i].view();
        // A value that does not convert is reported but does not fail the row; the remaining
        // columns are still encoded.
        if (!encode_value(value, column.type, column.length, result_.cells[i])) {
            reporter_.library_error(DB_SEV_CONVERSION, DB_ERR_CONVERSION,
                                    "the value of column " + column.name +
                                        " does not convert to its type; it is given as NULL");
        }
    }
    // Moved on after the loop, since the cells above are read at this index.
    if (!result_.statement) ++result_.next_table_row;
}

// Only records the address; next_row writes to it from the next row on. It must stay valid until
// the result is discarded, which also ends the binding.
bool Connection::bind(int column, int bind_type, int length, std::uint8_t* address) {
    const ResultColumn* described = this->column(column);
    const bool known_type =
        bind_type == DB_BIND_NTSTRING || bind_type == DB_BIND_TINY || bind_type == DB_BIND_INT;
    if (described == nullptr || address == nullptr || !known_type ||
        (bind_type == DB_BIND_NTSTRING && length <= 0)) {
        reporter_.library_error(
            DB_SEV_USAGE, described == nullptr ? DB_ERR_COLUMN : DB_ERR_ARGUMENT,
            "dbbind: no such column, or an invalid bind type, length or address");
        return false;
    }
    // String binds take a column of whatever type, as next_row turns the value into text; integer
    // binds need an integer column.
    if (bind_type != DB_BIND_NTSTRING && !is_integer_type(described->type)) {
        reporter_.library_error(DB_SEV_CONVERSION, DB_ERR_CONVERSION,
                                "dbbind: column " + described->name + " is not an integer");
        return false;
    }
    result_.bindings.push_back({column, bind_type, length, address});
    return true;
}

}  // namespace dblib
