// kuvsql's session: connect, prepare, execute or open, fetch, print.
#include "standins/host/kuvsql/sql_client.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "sqldriver/driver/area_items.h"
#include "sqldriver/driver/request_context.h"
#include "sqldriver/driver/statement_base.h"
#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/service/ipc/client/service_proxy.h"
#include "sqldriver/syntax/statement_code.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/value.h"
#include "standins/host/kuvsql/table_printer.h"

namespace {

// Runs a session with the driver through one proxy and one request context: connect, then for each
// statement prepare, give the parameters, execute or open and fetch, print, and free. Requests
// leave their conditions, descriptions and rows in that shared context, so what a step needs must
// be read or printed before the next request. A pending cursor and pending parameters are used up
// by the next statement. Failures are printed close to where they occur and passed on as false.
constexpr std::string_view kNoDataClass = "02";
constexpr const char* kTransactionActive = "25001";  // disconnect while a transaction is open

// The data changes whose count of changed rows is printed after them, by statement code.
struct DataChange {
    std::int32_t statement_code;
    const char* word;
};
constexpr DataChange kDataChanges[] = {
    {kKuvStatementInsert, "INSERT"},           {kKuvStatementUpdateSearched, "UPDATE"},
    {kKuvStatementUpdatePositioned, "UPDATE"}, {kKuvStatementDeleteSearched, "DELETE"},
    {kKuvStatementDeletePositioned, "DELETE"},
};

std::string Native(const CKuvUcStr& text) {
    // Room for four bytes per unit and the terminating null, so 3 units get 13 bytes.
    std::vector<char> buffer(4 * static_cast<std::size_t>(text.Length()) + 1);
    text.ToNative(buffer.data(), static_cast<int>(buffer.size()));
    return buffer.data();
}

// A missing value and an SQL null both print as NULL. The fixed buffer bounds the text of any
// other value.
std::string ValueText(const CKuvValue* value) {
    if (!value || value->IsNull()) return "NULL";
    char buffer[512] = {};
    value->GetText(buffer, sizeof buffer);
    return buffer;
}

}  // namespace

KuvSqlClient::KuvSqlClient(std::ostream& out, bool on_engine, KuvTableStyle style)
    : out_(out),
      on_engine_(on_engine),
      style_(style),
      proxy_(std::make_unique<CKuvServiceProxy>()),
      context_(std::make_unique<CKuvRequestContext>()) {
    context_->Create(50);
}

// The cursors go first, then the connection, then the proxy. Each request has its own KuvTry, so a
// failed disconnect still reaches Terminate. After Disconnect has cleared cursors_ the loop finds
// nothing to release again.
KuvSqlClient::~KuvSqlClient() {
    for (auto& [key, open] : cursors_) Release(open);
    KuvTry([&] {
        if (connection_ != 0) proxy_->Disconnect(context_.get(), &connection_);
    });
    KuvTry([&] { proxy_->Terminate(context_.get()); });
}

// Without a context the session's own is printed. Index 0 is the newest condition, so counting
// down prints them in the order they arose: for three, 2, 1, 0.
int KuvSqlClient::PrintConditions(CKuvRequestContext* context) {
    CKuvRequestContext& conditions = context ? *context : *context_;
    const int count = conditions.ConditionCount();
    for (int i = count - 1; i >= 0; --i) {  // readers count from the newest
        const CKuvUcStr* message = conditions.ConditionMessage(i);
        out_ << "SQLSTATE " << conditions.ConditionState(i) << ", code "
             << conditions.ConditionCode(i) << ": " << (message ? Native(*message) : "") << '\n';
    }
    return count;
}

// The result is always false, so that a caller can report and fail in one return statement.
bool KuvSqlClient::Complain(int line, const std::string& message) {
    out_ << "kuvsql: line " << line << ": " << message << '\n';
    return false;
}

// Looks at the newest condition only. Its class is the first two characters of the state, so
// "02001" counts; the count is tested first because there may be no condition 0.
bool KuvSqlClient::NoRow(CKuvRequestContext& context) {
    return context.ConditionCount() > 0 &&
           std::string_view(context.ConditionState(0)).substr(0, 2) == kNoDataClass;
}

std::vector<KuvTableColumn> KuvSqlClient::Columns(CKuvRequestContext& context) {
    std::vector<KuvTableColumn> columns;
    for (int i = 0; i < context.DescAreaCount(); ++i) {
        const CKuvColumnDesc* desc = context.DescAreaItem(i);
        const CKuvValue* type = desc->GetType();
        // A column without a type is treated as not numeric.
        columns.push_back({Native(desc->GetName().Text()), type && type->IsNumeric()});
    }
    return columns;
}

std::vector<std::string> KuvSqlClient::RowValues(CKuvRequestContext& context) {
    std::vector<std::string> row;
    for (int i = 0; i < context.RowAreaCount(); ++i) {
        CKuvValue* value = nullptr;
        context.RowArea(i)->Reference(&value);
        // Turned into text at once, so that the rows PrintRows collects do not depend on the row
        // area, which the next fetch uses again.
        row.push_back(ValueText(value));
    }
    return row;
}

std::string KuvSqlClient::CursorKey(const std::string& name) {
    // The key is what CKuvIdentifier makes of the name and not the spelling typed. The empty name
    // bypasses it and stands for the unnamed cursor.
    return name.empty() ? name : Native(CKuvIdentifier(name.c_str()).Text());
}

bool KuvSqlClient::Connect(const std::string& environment, const std::string& user,
                           const std::string& password) {
    const CKuvUcStr name(environment.c_str());
    const CKuvUcStr login(user.c_str());
    CKuvUcStr word(password.c_str());
    const bool connected = KuvTry([&] {
        proxy_->Initialize(context_.get());
        proxy_->Connect(context_.get(), &connection_, &name, &login, &word);
    });
    // Let go right after the request, whether it succeeded or not, and before anything is printed.
    word.Free();
    PrintConditions();
    return connected;
}

// True only when there is no connection or the first attempt succeeds. When an open transaction
// stops that attempt, it is rolled back and a second attempt follows, but the result stays false,
// so that the script counts as failed.
bool KuvSqlClient::Disconnect() {
    if (connection_ == 0) return true;
    for (auto& [key, open] : cursors_) Release(open);
    cursors_.clear();
    if (KuvTry([&] { proxy_->Disconnect(context_.get(), &connection_); })) return true;
    // Read before printing and before Run, which uses the same context for its own requests.
    const bool in_transaction = context_->ConditionCount() > 0 &&
                                std::string(context_->ConditionState(0)) == kTransactionActive;
    PrintConditions();
    if (!in_transaction) return false;
    if (Run("ROLLBACK")) out_ << "kuvsql: the open transaction was rolled back\n";
    if (KuvTry([&] { proxy_->Disconnect(context_.get(), &connection_); })) return false;
    PrintConditions();
    return false;
}

bool KuvSqlClient::PrintRows(std::uintptr_t cursor) {
    // The rows are gathered before anything is printed, so a fetch that fails midway prints no
    // partial table.
    const std::vector<KuvTableColumn> columns = Columns(*context_);
    std::vector<std::vector<std::string>> rows;
    for (;;) {
        // The end of the rows is a condition of class 02: a warning of the fetch, or its
        // failure (the SQL Server back end raises 515).
        const bool fetched =
            KuvTry([&] { proxy_->Fetch(context_.get(), cursor, kKuvFetchNext, 0); });
        // Tested before `fetched`, because the end of the rows can arrive with either result; only
        // a failure of another class is an error.
        if (NoRow(*context_)) break;
        if (!fetched) return false;
        rows.push_back(RowValues(*context_));
    }
    KuvPrintTable(out_, columns, rows, style_);
    if (style_ == KuvTableStyle::kAligned) {
        out_ << '(' << rows.size() << (rows.size() == 1 ? " row)\n" : " rows)\n");
    }
    return true;
}

void KuvSqlClient::PrintRowCount(std::int32_t statement_code) {
    const auto found = std::find_if(
        std::begin(kDataChanges), std::end(kDataChanges),
        [&](const DataChange& change) { return change.statement_code == statement_code; });
    // A statement whose code is not in the table, such as ROLLBACK, prints no count.
    if (found != std::end(kDataChanges)) out_ << found->word << ' ' << context_->RowCount() << '\n';
}

bool KuvSqlClient::SendWithParams(CKuvRequestContext& context,
                                  const std::optional<PendingParams>& params, int line,
                                  const std::function<void()>& request) {
    KuvParamBinding binding;  // the values live until the request has been sent
    std::string error;
    // A refused list is reported at the line of \params, while missing values are reported below
    // at the statement's line. In both cases the request is not sent.
    if (params && !binding.Bind(context, params->literals, error)) {
        return Complain(params->line, "\\params: " + error);
    }
    if (!params && context.GetValueArea() && context.ValueAreaCount() > 0) {
        return Complain(line, "the statement has dynamic parameters: give their values with "
                              "\\params before it");
    }
    return KuvTry(request);
}

bool KuvSqlClient::Run(const std::string& statement, int line) {
    const CKuvUcStr text(statement.c_str());
    std::uintptr_t prepared = 0, cursor = 0;
    // Both are taken out before anything can fail, so a \cursor or \params never carries over to a
    // later statement.
    const std::optional<PendingCursor> pending = std::exchange(pending_, std::nullopt);
    const std::optional<PendingParams> params = std::exchange(params_, std::nullopt);
    // A reply describes only what its statement has: the areas of the statement before (its
    // parameters among them) must not be taken for this one's.
    context_->DeleteAreas();
    bool ok = KuvTry([&] {
        if (on_engine_) {
            proxy_->PrepareOnEngine(context_.get(), connection_, &prepared, &text);
        } else {
            proxy_->Prepare(context_.get(), connection_, &prepared, &text);
        }
    });
    const bool query = ok && context_->StatementCode() == kKuvStatementCursorSpec;
    // KeepCursor is handed the prepared statement, and this return passes by the FreeStatement
    // below.
    if (query && pending) return KeepCursor(prepared, *pending, params, line);
    if (query) {
        // The cursor's description replaces the statement's, its parameters' among it.
        ok = KuvTry([&] {
            proxy_->AllocateCursor(context_.get(), prepared, &cursor, nullptr, 0, 0);
        });
        // The values can be bound only now, after AllocateCursor has put the cursor's description
        // into the context.
        const bool opened = ok && SendWithParams(*context_, params, line, [&] {
            proxy_->OpenCursor(context_.get(), cursor);
        });
        ok = opened && PrintRows(cursor);
        if (opened) {
            if (!ok) PrintConditions();  // the close clears them
            KuvTry([&] { proxy_->CloseCursor(context_.get(), cursor); });
        }
    } else if (ok) {
        // Kept before Execute, whose reply comes back in the same context.
        const std::int32_t statement_code = context_->StatementCode();
        context_->SetRowCount(0);  // a reply sends no count of 0
        const bool sent = SendWithParams(*context_, params, line,
                                         [&] { proxy_->Execute(context_.get(), prepared); });
        // A searched change that matches no row ends with a no-data condition (02001, a
        // completion condition): it ran and changed 0 rows.
        ok = sent || NoRow(*context_);
        if (ok) PrintRowCount(statement_code);
    }
    // Printed before the statement is freed, as that is another request on this context. The
    // handle is tested and not `ok`, so a statement that was prepared but then failed is freed
    // too.
    PrintConditions();
    if (prepared != 0) KuvTry([&] { proxy_->FreeStatement(context_.get(), &prepared); });
    // The statement has run by now, yet the result is false because the cursor asked for does not
    // exist. After a failed statement its own conditions are enough, and this message is left out.
    if (ok && pending) {
        return Complain(pending->line, "no cursor was opened: the next statement (line " +
                                           std::to_string(line) + ") is no query");
    }
    return ok;
}
