// The table access and its scans: the description as a column list, the INSERT of one row, and
// the SELECT of a scan with its conditions.
#include "sqldriver/sqlserver/sqlsrv_table.h"

#include "sqldriver/eval/position_map.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/sqlserver/sqlsrv_column_cache.h"
#include "sqldriver/sqlserver/sqlsrv_connection.h"
#include "sqldriver/sqlserver/sqlsrv_list.h"
#include "sqldriver/sqlserver/sqlsrv_messages.h"
#include "sqldriver/sqlserver/sqlsrv_names.h"
#include "sqldriver/sqlserver/sqlsrv_parameters.h"
#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/statement_code.h"
#include "sqldriver/types/column_list.h"
#include "sqldriver/types/row.h"
#include "sqldriver/types/value.h"

namespace {

// Reaches one server table through generated text: an INSERT for a single row and a SELECT for a
// scan, both built on a description taken from the connection. The table access remembers the
// column count of its last description, and a new scan sizes its array of bound values by it. A
// scan is opened, fetched from and closed in that order, and Open compares the result's column
// count with the array before any row is read into it. The connection is shared, so a scan's
// pending result stands in the way of other commands until Close discards it.
constexpr EKuvErrorCode kKuvErrSqlSrvPositionedChange = 2560;  // 0A000
constexpr std::int32_t kSqlSrvRowEstimate = 32000;

// The operator of a condition kind; null for a kind no scan carries.
const char* OperatorOf(int kind) {
    switch (kind) {
        case kKuvNodeGreater:
            return ">";
        case kKuvNodeGreaterEqual:
            return ">=";
        case kKuvNodeEquals:
            return "=";
        case kKuvNodeLessEqual:
            return "<=";
        case kKuvNodeLess:
            return "<";
        case kKuvNodeNotEquals:
            return "<>";
        case kKuvNodeIsNull:
            // The leading blank is needed because BuildSelect puts the operator straight after the
            // column name: column A would otherwise read AIS NULL. A symbol such as >= needs no
            // blank.
            return " IS NULL";
        default:
            return nullptr;
    }
}

// A column entry does not record whether its name needs delimiters, so 0 is passed for it.
void AppendColumnName(std::string& out, const KuvSqlSrvColumnEntry& column) {
    KuvSqlSrvAppendName(out, column.name.c_str(), 0);
}

}  // namespace

void KuvSqlSrvAppendTableName(std::string& out, const KuvSqlSrvTableName& name) {
    if (!name.catalog.text.empty()) {
        KuvSqlSrvAppendName(out, name.catalog.text.c_str(), name.catalog.delimited);
        out += '.';
    }
    if (!name.schema.text.empty()) {
        KuvSqlSrvAppendName(out, name.schema.text.c_str(), name.schema.delimited);
        out += '.';
    } else if (!name.catalog.text.empty()) {
        // With a catalog but no schema the second dot is still written: cat and T give cat..T,
        // while cat.T would make the server take cat for the owner.
        out += '.';
    }
    KuvSqlSrvAppendName(out, name.table.text.c_str(), name.table.delimited);
}

// ---- The table access ------------------------------------------------------------------------

CKuvSqlSrvTable::CKuvSqlSrvTable(CKuvSqlSrvConnection* connection, const KuvSqlSrvTableName& name)
    : connection_(connection), name_(name) {
    connection_->LinkTable(this);
}

// The scans go while the access is still whole, since each scan's destructor calls back into
// UnlinkScan.
CKuvSqlSrvTable::~CKuvSqlSrvTable() {
    while (scans_) delete scans_;  // each scan unlinks itself
    connection_->UnlinkTable(this);
}

const KuvSqlSrvTableEntry* CKuvSqlSrvTable::Describe() {
    const KuvSqlSrvTableEntry* description = connection_->DescribeTable(name_);
    if (description) column_count_ = static_cast<int>(description->columns.size());
    return description;
}

int CKuvSqlSrvTable::GetFlags(std::int32_t* flags) {
    if (!KuvRequireArgument(flags)) return 0;
    *flags = 0;
    return 1;
}

int CKuvSqlSrvTable::DescribeColumns(CKuvColumnList** columns) {
    if (!KuvRequireArgument(columns)) return 0;
    const KuvSqlSrvTableEntry* description = Describe();
    if (!description) return 0;
    *columns = description->column_list->Clone();
    return 1;
}

int CKuvSqlSrvTable::GetKeyList(CKuvIndexList** keys) {
    if (!KuvRequireArgument(keys)) return 0;
    *keys = new CKuvIndexList(0);
    return 1;
}

std::int32_t CKuvSqlSrvTable::RowCount() {
    return kSqlSrvRowEstimate;
}

int CKuvSqlSrvTable::InsertRow(CKuvRow* row) {
    if (!KuvRequireArgument(row)) return 0;
    const KuvSqlSrvTableEntry* description = Describe();
    if (!description) return 0;
    std::string names, literals;
    // The shorter side sets the limit: for a table of 3 columns, a row of 5 slots sends at most 3
    // values and a row of 2 slots at most 2.
    const int count = std::min(row->GetCount(), ColumnCount());
    for (int i = 0; i < count; ++i) {
        const CKuvValue* value = row->GetValue(i);
        // An empty slot drops its column from both lists, which keeps names and literals paired.
        // The server then uses the column's default or NULL, or refuses the row.
        if (!value) continue;
        // The comma depends on what was written so far and not on i, because leading slots may be
        // skipped: with slot 0 empty and slots 1 and 2 filled, the names read B, C without a comma
        // in front.
        if (!names.empty()) {
            names += ", ";
            literals += ", ";
        }
        AppendColumnName(names, description->columns[static_cast<std::size_t>(i)]);
        KuvSqlSrvAppendLiteral(literals, value);
    }
    std::string text = "INSERT INTO ";
    KuvSqlSrvAppendTableName(text, name_);
    text += " (" + names + ") VALUES ( " + literals + ")";
    return connection_->Execute(text.c_str(), 0, 0, kKuvStatementInsert);
}

int CKuvSqlSrvTable::OpenScan(CKuvTableScanBase** scan, std::int32_t,
                              CKuvPositionMap* conditions) {
    if (!KuvRequireArgument(scan)) return 0;
    // The scan takes its size from the column count held now, so the table must have been
    // described before, as OpenTable does. The conditions are kept as a pointer and read in Open,
    // so they must live at least until then.
    auto* made = new CKuvSqlSrvTableScan(this, conditions);
    KuvSqlSrvLinkFirst(scans_, made);
    *scan = made;
    return 1;
}

void CKuvSqlSrvTable::UnlinkScan(CKuvSqlSrvTableScan* scan) {
    KuvSqlSrvUnlink(scans_, scan);
}

// ---- The scan --------------------------------------------------------------------------------

CKuvSqlSrvTableScan::CKuvSqlSrvTableScan(CKuvSqlSrvTable* table, CKuvPositionMap* conditions)
    : table_(table),
      connection_(table->SqlSrvConnection()),
      conditions_(conditions),
      bound_(static_cast<std::size_t>(table->ColumnCount()), nullptr) {}

CKuvSqlSrvTableScan::~CKuvSqlSrvTableScan() {
    table_->UnlinkScan(this);
}

// Columns count from 0. The scan keeps only the pointer, so the value must stay alive for as long
// as rows are fetched.
int CKuvSqlSrvTableScan::BindColumn(std::int32_t column, CKuvValue* value) {
    if (column < 0 || column >= static_cast<std::int32_t>(bound_.size())) {
        return KuvRaise(kKuvErrInvalidArguments);
    }
    bound_[static_cast<std::size_t>(column)] = value;
    return 1;
}

bool CKuvSqlSrvTableScan::BuildSelect(const KuvSqlSrvTableEntry& description,
                                      std::string& text) const {
    text = "SELECT * FROM ";
    KuvSqlSrvAppendTableName(text, table_->Name());
    const int count = conditions_ ? conditions_->GetCount() : 0;
    for (int i = 0; i < count; ++i) {
        const CKuvPositionMapEntry* condition = conditions_->GetAt(i);
        const int column = condition ? condition->GetColumn() : -1;
        const char* op = condition ? OperatorOf(condition->GetComparison()) : nullptr;
        if (!op || column < 0 || column >= static_cast<int>(description.columns.size())) {
            KuvRaise(kKuvErrInvalidArguments);
            return false;
        }
        text += i == 0 ? " WHERE " : " AND ";
        AppendColumnName(text, description.columns[static_cast<std::size_t>(column)]);
        text += op;
        // IS NULL is complete without a value. Going on to the check below would turn a condition
        // without a value into an empty scan.
        if (condition->GetComparison() == kKuvNodeIsNull) continue;
        const CKuvValue* value = condition->GetValue();
        // In standard SQL a comparison with NULL is not true for any row, and the conditions are
        // joined by AND, so one such value rules out the whole result.
        if (!value || value->IsNull()) return false;
        KuvSqlSrvAppendLiteral(text, value);
    }
    return true;
}

int CKuvSqlSrvTableScan::Open() {
    // Reset first, so that a scan opened again is not held empty by a NULL from the time before.
    empty_ = 0;
    const KuvSqlSrvTableEntry* description = table_->Describe();
    if (!description) return 0;
    std::string text;
    if (!BuildSelect(*description, text)) {
        empty_ = 1;
        return 1;
    }
    connection_->Execute(text.c_str(), 1, 0, kKuvStatementCursorSpec);
    // The array was sized when the scan was made, but SELECT * answers with the columns the table
    // has now: 3 slots against 4 result columns mean that the table was altered. The result is
    // cancelled before the raise so that it does not stay pending.
    if (connection_->ResultColumnCount() != static_cast<int>(bound_.size())) {
        connection_->CancelResults();
        return KuvSqlSrvRaiseMessage(kKuvSqlSrvMsgTableAltered);
    }
    return 1;
}

int CKuvSqlSrvTableScan::Close() {
    // An empty scan sent nothing, so a cancel here could discard a result that belongs to someone
    // else on the connection.
    if (!empty_) connection_->CancelResults();
    return 1;
}

int CKuvSqlSrvTableScan::Fetch() {
    if (empty_) return 0;
    return connection_->FetchRow(bound_.data(), 0);
}

int CKuvSqlSrvTableScan::UpdateCurrentRow(CKuvRow*) {
    return KuvSqlSrvRaiseCondition(kKuvErrSqlSrvPositionedChange);
}

int CKuvSqlSrvTableScan::DeleteCurrentRow() {
    return KuvSqlSrvRaiseCondition(kKuvErrSqlSrvPositionedChange);
}
