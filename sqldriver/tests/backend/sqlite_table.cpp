// The test back end's table and scan.
#include "sqldriver/tests/backend/sqlite_table.h"

#include <functional>

#include "sqldriver/eval/key_conditions.h"
#include "sqldriver/eval/position_map.h"
#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/node.h"
#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/predicates/comparisons.h"
#include "sqldriver/tests/backend/sqlite_backend.h"
#include "sqldriver/tests/backend/sqlite_trace.h"
#include "sqldriver/tests/backend/sqlite_types.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/column_list.h"
#include "sqldriver/types/compare_ops.h"
#include "sqldriver/types/row.h"
#include "sqldriver/types/same_type.h"
#include "sqldriver/types/value.h"

namespace {

constexpr EKuvErrorCode kTableUnaccessible = 14215;
// RunChange raises this for each step that does not end in SQLITE_DONE, whatever reason SQLite
// had.
constexpr EKuvErrorCode kIntegrityViolation = 8960;  // 23000
constexpr EKuvErrorCode kDataTypesMismatch = 14087;  // 37007

// A prepared statement of `sql` with `name` bound to ?1; null (and 40972) on failure.
sqlite3_stmt* Prepare(sqlite3* database, const char* sql, const std::string& name) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(database, sql, -1, &statement, nullptr) != SQLITE_OK) {
        KuvRaise(kKuvErrInternal);
        return nullptr;
    }
    // SQLite copies the name, so the statement may outlive the caller's string. The caller
    // finalizes the statement.
    sqlite3_bind_text(statement, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    return statement;
}

// SQL NULL reads as an empty string, because a string cannot be built from a null pointer. The
// copy is needed since SQLite's text lasts only until the next step.
std::string Text(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text ? reinterpret_cast<const char*>(text) : "";
}

// An SQL identifier in double quotes, its quotes doubled.
std::string Quoted(const std::string& name) {
    // A name a"b becomes "a""b", so a quote inside it cannot end the identifier early.
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

}  // namespace

CKuvSqliteTable::CKuvSqliteTable(CKuvSqliteConnection* connection, const std::string& name)
    : connection_(connection), name_(name) {
    sqlite3_stmt* columns = Prepare(connection->Database(),
                                    "SELECT name, type FROM pragma_table_info(?1) ORDER BY cid", name);
    while (columns && sqlite3_step(columns) == SQLITE_ROW) {
        column_names_.push_back(Text(columns, 0));
        // A declared type that has no value class here is kept as null, so that names, types and
        // stored values share one column index. DescribeColumns refuses such a table later.
        types_.emplace_back(KuvSqliteColumnType(Text(columns, 1)));
    }
    sqlite3_finalize(columns);
    // The slots start out null; BindValue fills each one when its column is first written.
    stored_.resize(types_.size());
    if (column_names_.empty()) {
        KuvRaise(kTableUnaccessible);
        return;
    }
    // The rows are counted once, at the opening. The inserts and deletes below do not adjust the
    // number.
    sqlite3_stmt* count = nullptr;
    const std::string sql = "SELECT count(*) FROM " + Quoted(name);
    if (sqlite3_prepare_v2(connection->Database(), sql.c_str(), -1, &count, nullptr) == SQLITE_OK &&
        sqlite3_step(count) == SQLITE_ROW) {
        row_count_ = sqlite3_column_int(count, 0);
    }
    sqlite3_finalize(count);
}

// Each change statement is owned through this map. The insert map holds the same pointers and must
// not finalize them again. The connection must still be open here.
CKuvSqliteTable::~CKuvSqliteTable() {
    for (const auto& [sql, statement] : changes_) sqlite3_finalize(statement);
}

int CKuvSqliteTable::GetFlags(std::int32_t* flags) {
    if (!flags) return KuvRaise(kKuvErrInvalidArguments);
    *flags = connection_->IsReadOnly(name_) ? kKuvTableReadOnly : 0;
    return 1;
}

int CKuvSqliteTable::DescribeColumns(CKuvColumnList** columns) {
    if (!columns) return KuvRaise(kKuvErrInvalidArguments);
    // One column of unknown type refuses the whole table, before anything is built or handed out.
    for (const auto& type : types_) {
        if (!type) return KuvRaise(kKuvErrFeatureNotSupported);
    }
    // The list is built on the first call and kept; every call gives the caller a new copy of it.
    if (!described_) {
        auto list = std::make_unique<CKuvColumnList>(static_cast<int>(types_.size()));
        for (std::size_t i = 0; i < types_.size(); ++i) {
            list->GetColumn(static_cast<int>(i))
                .Init(CKuvIdentifier(column_names_[i].c_str()), types_[i].get());
        }
        described_ = std::move(list);
    }
    *columns = new CKuvColumnList(*described_);
    return 1;
}

// Describes each index by name, uniqueness and leading column. The index names are collected first
// and their columns looked up in a second pass.
int CKuvSqliteTable::GetKeyList(CKuvIndexList** keys) {
    if (!keys) return KuvRaise(kKuvErrInvalidArguments);
    struct Index {
        std::string name;
        int unique;
        std::string first_column;
    };
    std::vector<Index> indexes;
    sqlite3* database = connection_->Database();
    // The column name needs its quotes because UNIQUE is an SQL keyword.
    sqlite3_stmt* list = Prepare(database, "SELECT name, \"unique\" FROM pragma_index_list(?1)", name_);
    while (list && sqlite3_step(list) == SQLITE_ROW) {
        indexes.push_back({Text(list, 0), sqlite3_column_int(list, 1), ""});
    }
    sqlite3_finalize(list);
    for (Index& index : indexes) {
        // The lowest sequence number is the leading column. Where an index starts with an
        // expression SQLite gives no name, and the text stays empty.
        sqlite3_stmt* info = Prepare(
            database, "SELECT name FROM pragma_index_info(?1) ORDER BY seqno LIMIT 1", index.name);
        if (info && sqlite3_step(info) == SQLITE_ROW) index.first_column = Text(info, 0);
        sqlite3_finalize(info);
    }
    *keys = nullptr;
    // No index is a success with a null list, so callers must test the pointer as well as the
    // result.
    if (indexes.empty()) return 1;
    auto* result = new CKuvIndexList(static_cast<int>(indexes.size()));
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        CKuvIndexDesc& index = result->GetIndex(static_cast<int>(i));
        index.SetName(CKuvIdentifier(indexes[i].name.c_str()));
        index.SetUnique(indexes[i].unique);
        // An index on (a, b) is described with the key column a alone.
        auto* first = new CKuvColumnList(1);
        first->GetColumn(0).SetName(CKuvIdentifier(indexes[i].first_column.c_str()));
        index.SetKeyColumns(first);
    }
    *keys = result;
    return 1;
}

std::int32_t CKuvSqliteTable::RowCount() {
    return row_count_;
}

// The scan keeps plain pointers to this table and to the keys, and Open reads the keys. Both must
// outlive that use.
int CKuvSqliteTable::OpenScan(CKuvTableScanBase** scan, std::int32_t mode, CKuvPositionMap* keys) {
    if (!scan) return KuvRaise(kKuvErrInvalidArguments);
    *scan = new CKuvSqliteScan(this, mode, keys);
    return 1;
}

std::string CKuvSqliteTable::QuotedName() const {
    return Quoted(name_);
}

// Passes the value through one of the column's own type, so that the type's assignment rules apply
// before SQLite sees it. The given index is the parameter's place, from 1; the column counts from
// 0.
void CKuvSqliteTable::BindValue(sqlite3_stmt* statement, int index, int column,
                                const CKuvValue& value) {
    const CKuvValue* type = types_[static_cast<std::size_t>(column)].get();
    std::unique_ptr<CKuvValue>& slot = stored_[static_cast<std::size_t>(column)];
    // Cloned once and used again for every later row. Text bound without a copy points into this
    // value, so it must not change between the bind and the step.
    if (!slot) slot.reset(static_cast<CKuvValue*>(type->Clone()));
    CKuvValue* stored = slot.get();
    auto* text = stored->IsCharString() ? static_cast<CKuvCharString*>(stored) : nullptr;
    if (text) {
        // The collation an earlier assignment resolved must not meet this value's.
        const auto* column_type = static_cast<const CKuvCharString*>(type);
        text->SetCollation(column_type->GetCollation());
        text->SetDerivation(column_type->GetDerivation());
    }
    if (value.IsNull()) {
        stored->SetNull();
    } else if (!stored->Assign(value)) {
        KuvRaise(kDataTypesMismatch);
    }
    // Asks the column's value rather than the given one, since what is bound is the result of the
    // assignment.
    if (stored->IsNull()) {
        sqlite3_bind_null(statement, index);
    } else if (stored->IsNumeric()) {
        // Numeric types all travel as a double; a column with integer affinity stores 5.0 as the
        // integer 5.
        double number = 0;
        stored->GetDouble(&number);
        sqlite3_bind_double(statement, index, number);
    } else if (text) {
        // The stored text as it is unless the value pads it.
        const CKuvUcStr* units = &text->GetStoredText();
        // A stored length of 2 against an effective length of 5 means that the value pads, and the
        // full text is built in the shared buffer. With equal lengths nothing is copied.
        if (units->Length() != text->EffectiveLength()) {
            text->GetString(bound_text_);
            units = &bound_text_;
        }
        // An empty text has no body, which SQLite would read as NULL. The column's own value
        // outlives the statement's step (RunChange clears the bindings); the padded text is
        // shared by the columns, so SQLite copies it.
        sqlite3_bind_text16(statement, index, units->Length() ? units->Data() : u"",
                            2 * units->Length(),
                            units == &bound_text_ ? SQLITE_TRANSIENT : SQLITE_STATIC);
    } else {
        // Remaining types are stored in their text form. The buffer is local, so SQLite must take
        // a copy.
        char form[600] = "";
        stored->GetText(form, sizeof form);
        sqlite3_bind_text(statement, index, form, -1, SQLITE_TRANSIENT);
    }
}

// A null pointer in the row means that the column was not given, unlike a value that is NULL.
// Parameters are numbered without gaps: columns 0 and 2 given bind to 1 and 2, and the result is
// 2. The SQL texts list their columns in this same order.
int CKuvSqliteTable::BindGivenValues(sqlite3_stmt* statement, const CKuvRow& row) {
    int index = 0;
    for (int i = 0; i < row.GetCount(); ++i) {
        if (row.GetValue(i)) BindValue(statement, ++index, i, *row.GetValue(i));
    }
    return index;
}

sqlite3_stmt* CKuvSqliteTable::ChangeStatement(const std::string& sql) {
    // The reference points into the map, so preparing fills the slot itself. After a failure the
    // slot is null and the next call tries again.
    sqlite3_stmt*& change = changes_[sql];
    if (!change &&
        sqlite3_prepare_v2(connection_->Database(), sql.c_str(), -1, &change, nullptr) !=
            SQLITE_OK) {
        KuvRaise(kKuvErrInternal);
    }
    return change;
}

int CKuvSqliteTable::RunChange(sqlite3_stmt* change,
                               const std::function<void(sqlite3_stmt*)>& bind) {
    // Must come before the step: it opens the pending savepoints and lets scans reading in row-id
    // order take their remaining row ids while the table is unchanged.
    connection_->BeforeChange();
    // A raise inside the binding is caught here so that the cached statement is still reset and
    // cleared; the same code is raised again below.
    const int bound = KuvTry([&] { bind(change); });
    const int stepped = bound ? sqlite3_step(change) : SQLITE_DONE;
    sqlite3_reset(change);
    // Drops the pointers into the column values that were bound without a copy, and leaves no old
    // value behind for the next use.
    sqlite3_clear_bindings(change);
    if (!bound) return KuvRaise(KuvErrorCode());
    if (stepped != SQLITE_DONE) return KuvRaise(kIntegrityViolation);
    // For a change by row id this is 1, or 0 when that row is no longer there.
    return sqlite3_changes(connection_->Database());
}

sqlite3_stmt* CKuvSqliteTable::InsertStatement(const CKuvRow& row) {
    // The pattern of given columns is the cache key. For columns a, b, c with b left out it is
    // true, false, true, and the text becomes INSERT INTO "t" ("a", "c") VALUES (?, ?).
    given_.assign(static_cast<std::size_t>(row.GetCount()), false);
    for (int i = 0; i < row.GetCount(); ++i) given_[static_cast<std::size_t>(i)] = row.GetValue(i);
    if (const auto known = inserts_.find(given_); known != inserts_.end()) return known->second;
    std::string names, marks;
    for (int i = 0; i < row.GetCount(); ++i) {
        if (!row.GetValue(i)) continue;
        names += (names.empty() ? "" : ", ") + Quoted(column_names_[static_cast<std::size_t>(i)]);
        marks += marks.empty() ? "?" : ", ?";
    }
    // SQLite has no form with an empty column list, so a row that gives nothing uses DEFAULT
    // VALUES. Columns left out get their defaults.
    sqlite3_stmt* insert = ChangeStatement(
        "INSERT INTO " + QuotedName() +
        (names.empty() ? " DEFAULT VALUES" : " (" + names + ") VALUES (" + marks + ")"));
    // This map only borrows the statement, to save building the text again.
    inserts_.emplace(given_, insert);
    return insert;
}

int CKuvSqliteTable::InsertRow(CKuvRow* row) {
    if (!row || row->GetCount() != static_cast<int>(types_.size())) {
        return KuvRaise(kKuvErrInvalidArguments);
    }
    // The count is not needed: a refused insert raises instead of coming back with 0.
    RunChange(InsertStatement(*row),
              [&](sqlite3_stmt* insert) { BindGivenValues(insert, *row); });
    return 1;
}

int CKuvSqliteTable::UpdateRow(sqlite3_int64 row_id, const CKuvRow& row) {
    if (row.GetCount() != static_cast<int>(types_.size())) {
        return KuvRaise(kKuvErrInvalidArguments);
    }
    std::string assignments;
    for (int i = 0; i < row.GetCount(); ++i) {
        if (!row.GetValue(i)) continue;
        assignments += (assignments.empty() ? "" : ", ") +
                       Quoted(column_names_[static_cast<std::size_t>(i)]) + " = ?";
    }
    // With nothing to assign the update succeeds without a statement, and no savepoint is opened
    // for it.
    if (assignments.empty()) return 1;
    return RunChange(ChangeStatement("UPDATE " + QuotedName() + " SET " + assignments +
                                     " WHERE rowid = ?"),
                     [&](sqlite3_stmt* update) {
                         // The inner call binds the assigned values first and returns how many
                         // there were; the row id takes the next place. With two columns set it is
                         // parameter 3.
                         sqlite3_bind_int64(update, BindGivenValues(update, row) + 1, row_id);
                     }) == 1;
}

// Gives 0, without raising, when no row has this id.
int CKuvSqliteTable::DeleteRow(sqlite3_int64 row_id) {
    return RunChange(ChangeStatement("DELETE FROM " + QuotedName() + " WHERE rowid = ?"),
                     [&](sqlite3_stmt* remove) { sqlite3_bind_int64(remove, 1, row_id); }) == 1;
}

// ---- The scan --------------------------------------------------------------------------------

CKuvSqliteScan::CKuvSqliteScan(CKuvSqliteTable* table, std::int32_t mode, CKuvPositionMap* keys)
    : table_(table), mode_(mode), keys_(keys), bound_(table->Types().size(), nullptr) {
    // The scan's own values, one for each column; null where the column's type is unknown, and
    // then nothing is read for it.
    for (const auto& type : table->Types()) {
        row_.emplace_back(type ? static_cast<CKuvValue*>(type->Clone()) : nullptr);
    }
}

CKuvSqliteScan::~CKuvSqliteScan() {
    // The connection holds a plain pointer to a scan it watches, so the scan must be forgotten
    // before it goes away.
    StopReadingInOrder();
    sqlite3_finalize(statement_);
}

// Harmless to repeat: the flag is cleared first, and the connection is told just once.
void CKuvSqliteScan::StopReadingInOrder() {
    if (!in_order_) return;
    in_order_ = false;
    table_->Connection()->ForgetScan(this);
}

// Open fixes which columns are read and where they go, so bind before Open and keep the value
// alive while fetching. A null value unbinds the column.
int CKuvSqliteScan::BindColumn(std::int32_t column, CKuvValue* value) {
    if (column < 0 || column >= static_cast<int>(bound_.size())) {
        return KuvRaise(kKuvErrInvalidArguments);
    }
    bound_[static_cast<std::size_t>(column)] = value;
    return 1;
}

// With columns 0 and 2 bound and a key on 2, the reads are 2 then 0, one of them keyed, and column
// 2 is copied to its bound value afterwards.
void CKuvSqliteScan::ChooseReadColumns() {
    // Only the columns bound or tested by a key are read from each row, those a key tests
    // first: a row the keys refuse reads no more.
    reads_.clear();
    copied_columns_.clear();
    std::vector<bool> keyed(row_.size(), false);
    for (const Key& key : open_keys_) keyed[static_cast<std::size_t>(key.column)] = true;
    for (const bool keyed_pass : {true, false}) {
        for (int i = 0; i < static_cast<int>(row_.size()); ++i) {
            const bool is_keyed = keyed[static_cast<std::size_t>(i)];
            CKuvValue* bound = bound_[static_cast<std::size_t>(i)];
            CKuvValue* own = row_[static_cast<std::size_t>(i)].get();
            if (is_keyed != keyed_pass || (!bound && !is_keyed)) continue;
            // Reading straight into the caller's value saves a copy but needs the same type. A
            // keyed column goes to the scan's own value first, because Satisfies tests that one
            // and a refused row must not disturb the caller's.
            const bool direct = bound && own && !is_keyed && KuvIsSameType(*bound, *own);
            CKuvValue* into = direct ? bound : own;
            const Form form = !into                ? Form::kOther
                              : into->IsNumeric()    ? Form::kNumber
                              : into->IsCharString() ? Form::kText
                                                     : Form::kOther;
            // The place in this list is also the column's place in the SELECT, which ReadColumn
            // relies on.
            reads_.push_back({i, into, form});
            if (bound && own && !direct) copied_columns_.push_back(i);
        }
        if (keyed_pass) keyed_reads_ = static_cast<int>(reads_.size());
    }
}

// May be called again on an open scan: it drops the old statement and keys and starts from the
// first row with the keys' present values.
int CKuvSqliteScan::Open() {
    StopReadingInOrder();
    sqlite3_finalize(statement_);
    statement_ = nullptr;
    open_keys_.clear();
    KuvSqliteScanTrace trace;
    trace.table = table_->Name();
    trace.mode = mode_;
    for (int i = 0; keys_ && i < keys_->GetCount(); ++i) {
        const CKuvPositionMapEntry& entry = *keys_->GetAt(i);
        if (entry.GetColumn() < 0 || entry.GetColumn() >= static_cast<int>(row_.size())) {
            return KuvRaise(kKuvErrInvalidArguments);
        }
        Key key{entry.GetColumn(), entry.GetComparison(), nullptr, nullptr};
        // IS NULL needs neither a value nor an operator; the other kinds need both.
        if (key.kind != kKuvNodeIsNull) {
            std::unique_ptr<CKuvComparison> comparison(KuvNewComparison(key.kind));
            if (!comparison || !entry.GetValue()) return KuvRaise(kKuvErrInvalidArguments);
            // The clone keeps the open scan apart from later changes to the caller's key values.
            // The operator is made for this clone, so the clone comes first.
            key.value.reset(static_cast<CKuvValue*>(entry.GetValue()->Clone()));
            key.op.reset(KuvNewCompareOp(*comparison, *key.value));
        }
        trace.keys.emplace_back(key.column, key.kind);
        open_keys_.push_back(std::move(key));
    }
    // Needs the keys just collected, and the SELECT below needs the reads it chooses.
    ChooseReadColumns();
    select_ = "SELECT ";
    for (const ColumnRead& read : reads_) {
        select_ += Quoted(table_->ColumnNames()[static_cast<std::size_t>(read.column)]) + ", ";
    }
    // The row id comes last, so the list is valid even when no column is read: SELECT rowid FROM
    // "t".
    select_ += "rowid FROM " + table_->QuotedName();
    row_ids_.clear();
    next_row_ = 0;
    on_row_ = false;
    stepped_ = false;
    // The keys are not in the SQL; Fetch tests them. The row-id order lets one row id tell which
    // rows are still to come.
    const std::string sql = mode_ == 1 ? select_ + " ORDER BY rowid" : select_;
    if (sqlite3_prepare_v2(table_->Connection()->Database(), sql.c_str(), -1, &statement_,
                           nullptr) != SQLITE_OK) {
        return KuvRaise(kKuvErrInternal);
    }
    // Watching starts only once the statement is prepared, so a failed Open leaves no scan
    // registered.
    if (mode_ == 1) {
        in_order_ = true;
        table_->Connection()->WatchChanges(this);
    }
    trace_ = KuvSqliteBeginTrace(trace);
    return 1;
}

int CKuvSqliteScan::Close() {
    StopReadingInOrder();
    sqlite3_finalize(statement_);
    statement_ = nullptr;
    on_row_ = false;
    return 1;
}

// Swaps the running SELECT for a fixed list of row ids and a lookup by row id. With rows 1, 2, 5
// and 8 and the scan on 2, the list is 5 and 8; rows that the change adds are not met.
void CKuvSqliteScan::TakeRemainingRowIds() {
    if (!in_order_) return;
    in_order_ = false;  // the connection no longer watches this scan
    sqlite3* database = table_->Connection()->Database();
    // Nothing has stepped the statement since the scan's last Fetch: it stands on that row.
    const sqlite3_int64 last_stepped = stepped_ ? RowId() : 0;
    // The row id had to be read before this. A positioned change still finds its row, since Fetch
    // saved the id.
    sqlite3_finalize(statement_);
    statement_ = nullptr;
    std::string sql = "SELECT rowid FROM " + table_->QuotedName();
    // Before the first step there is no row to start after, so every row id is taken and no
    // parameter is bound.
    if (stepped_) sql += " WHERE rowid > ?1";
    sql += " ORDER BY rowid";
    sqlite3_stmt* ids = nullptr;
    if (sqlite3_prepare_v2(database, sql.c_str(), -1, &ids, nullptr) != SQLITE_OK) {
        KuvRaise(kKuvErrInternal);
        return;
    }
    if (stepped_) sqlite3_bind_int64(ids, 1, last_stepped);
    while (sqlite3_step(ids) == SQLITE_ROW) row_ids_.push_back(sqlite3_column_int64(ids, 0));
    sqlite3_finalize(ids);
    // The same column list as before, so ReadColumn and RowId work unchanged. Each row is read
    // when its turn comes, with the values it has then.
    const std::string lookup = select_ + " WHERE rowid = ?";
    if (sqlite3_prepare_v2(database, lookup.c_str(), -1, &statement_, nullptr) != SQLITE_OK) {
        KuvRaise(kKuvErrInternal);
    }
}

sqlite3_int64 CKuvSqliteScan::RowId() const {
    return sqlite3_column_int64(statement_, static_cast<int>(reads_.size()));
}

// The argument is a place in the list of reads, not the table's column number.
void CKuvSqliteScan::ReadColumn(int i) {
    const ColumnRead& read = reads_[static_cast<std::size_t>(i)];
    CKuvValue* value = read.into;
    if (!value) return;
    // Set first, so that the early return for an SQL NULL leaves the value NULL.
    value->SetNull();
    switch (sqlite3_column_type(statement_, i)) {
        case SQLITE_NULL:
            return;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            // A number read for another type takes the text road below: the integer 12 in a
            // character column arrives as "12".
            if (read.form == Form::kNumber) {
                value->SetDouble(sqlite3_column_double(statement_, i));
                return;
            }
            break;
        default:
            break;
    }
    if (read.form == Form::kText) {
        value->SetUcText(TextUnits(i));
        return;
    }
    // The text is asked for before its length, because the length is that of the form SQLite last
    // converted to.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, i));
    value->SetText(text ? text : "", sqlite3_column_bytes(statement_, i));
}

// Plain ASCII is widened here byte by byte; the first byte of 0x80 or more hands the whole text to
// SQLite's UTF-16 conversion. The pointer is good only until the next read, so the caller uses it
// at once.
const char16_t* CKuvSqliteScan::TextUnits(int i) {
    const unsigned char* text = sqlite3_column_text(statement_, i);
    const int length = text ? sqlite3_column_bytes(statement_, i) : 0;
    units_.resize(static_cast<std::size_t>(length));
    for (int k = 0; k < length; ++k) {
        if (text[k] >= 0x80) {
            return static_cast<const char16_t*>(sqlite3_column_text16(statement_, i));
        }
        units_[static_cast<std::size_t>(k)] = text[k];
    }
    return units_.c_str();
}

int CKuvSqliteScan::Satisfies(const Key& key) const {
    const CKuvValue* stored = row_[static_cast<std::size_t>(key.column)].get();
    if (!stored) return 0;
    if (key.kind == kKuvNodeIsNull) return stored->IsNull();
    // As in SQL, a comparison with NULL on either side is not true, so the row is refused.
    if (stored->IsNull() || key.value->IsNull()) return 0;
    return key.op && key.op->Compare(*stored, *key.value) == 1;
}

// Moves to the next row in one of three ways: a plain step, a step in row-id order, or a lookup of
// the next listed row id once a change has ended the in-order read.
int CKuvSqliteScan::StepRow() {
    if (mode_ != 1) return sqlite3_step(statement_) == SQLITE_ROW;
    if (in_order_) {
        if (sqlite3_step(statement_) == SQLITE_ROW) {
            // TakeRemainingRowIds uses this to know whether the statement stands on a row.
            stepped_ = true;
            return 1;
        }
        // At the end nothing remains: a change no longer concerns the scan, and a Fetch
        // after the end must not start the statement again.
        StopReadingInOrder();
        sqlite3_finalize(statement_);
        statement_ = nullptr;
        return 0;
    }
    while (next_row_ < row_ids_.size()) {
        // A statement must be reset before SQLite accepts a new binding.
        sqlite3_reset(statement_);
        sqlite3_bind_int64(statement_, 1, row_ids_[next_row_++]);
        if (sqlite3_step(statement_) == SQLITE_ROW) return 1;  // else deleted meanwhile
    }
    return 0;
}

int CKuvSqliteScan::Fetch() {
    // Cleared first, so that after a fetch without a row the positioned changes find no current
    // row.
    on_row_ = false;
    // No statement means that the scan is not open or that an in-order read reached its end.
    if (!statement_) return 0;
    while (StepRow()) {
        for (int i = 0; i < keyed_reads_; ++i) ReadColumn(i);
        bool all = true;
        // After the first key that fails the others are not compared, and the unkeyed columns of a
        // refused row are never read.
        for (const Key& key : open_keys_) all = all && Satisfies(key);
        if (!all) continue;
        for (int i = keyed_reads_; i < static_cast<int>(reads_.size()); ++i) ReadColumn(i);
        for (const int column : copied_columns_) {
            const auto i = static_cast<std::size_t>(column);
            // NULL is set directly; other values go through the assignment, which converts to the
            // type of the bound value.
            if (row_[i]->IsNull()) {
                bound_[i]->SetNull();
            } else {
                bound_[i]->Assign(*row_[i]);
            }
        }
        // Kept apart from the statement, which a change may replace before the row is updated or
        // deleted.
        current_ = RowId();
        on_row_ = true;
        // Counts rows that passed the keys, not every row stepped over.
        if (trace_) KuvSqliteCountRow(*trace_);
        return 1;
    }
    return 0;
}

// Raises when the settings refuse positioned changes; otherwise gives 0 and the caller goes on.
int CKuvSqliteScan::RefusePositioned() {
    if (table_->Connection()->RefusesPositionedAsUnsupported()) {
        return KuvRaise(kKuvErrFeatureNotSupported);
    }
    return 0;
}

int CKuvSqliteScan::UpdateCurrentRow(CKuvRow* row) {
    RefusePositioned();
    if (!row) return KuvRaise(kKuvErrInvalidArguments);
    // The scan stays on the row, so it can be updated again or deleted before the next Fetch.
    return on_row_ ? table_->UpdateRow(current_, *row) : 0;
}

int CKuvSqliteScan::DeleteCurrentRow() {
    RefusePositioned();
    if (!on_row_) return 0;
    // Cleared before the delete, so a second delete without a new Fetch gives 0 and does not reach
    // the table.
    on_row_ = false;
    return table_->DeleteRow(current_);
}
