// kuvsql's session: connect, prepare, execute or open, fetch, print.
#include "standins/host/kuvsql/sql_client.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "sqldriver/driver/area_items.h"
#include "sqldriver/driver/request_context.h"
#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/service/ipc/client/service_proxy.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/value.h"
#include "standins/host/kuvsql/table_printer.h"

namespace {

constexpr std::int32_t kCursorSpecification = 18;  // statement code of a query
constexpr std::int32_t kFetchNext = 1;
constexpr const char* kNoData = "02000";
constexpr const char* kTransactionActive = "25001";  // disconnect while a transaction is open
constexpr std::string_view kConnectionCommand = "\\command";

std::string Native(const CKuvUcStr& text) {
    std::vector<char> buffer(4 * static_cast<std::size_t>(text.Length()) + 1);
    text.ToNative(buffer.data(), static_cast<int>(buffer.size()));
    return buffer.data();
}

std::string ValueText(const CKuvValue* value) {
    if (!value || value->IsNull()) return "NULL";
    char buffer[512] = {};
    value->GetText(buffer, sizeof buffer);
    return buffer;
}

}  // namespace

KuvSqlClient::KuvSqlClient(std::ostream& out)
    : out_(out),
      proxy_(std::make_unique<CKuvServiceProxy>()),
      context_(std::make_unique<CKuvRequestContext>()) {
    context_->Create(50);
}

KuvSqlClient::~KuvSqlClient() {
    KuvTry([&] {
        if (connection_ != 0) proxy_->Disconnect(context_.get(), &connection_);
    });
    KuvTry([&] { proxy_->Terminate(context_.get()); });
}

int KuvSqlClient::PrintConditions() {
    const int count = context_->ConditionCount();
    for (int i = count - 1; i >= 0; --i) {  // readers count from the newest
        const CKuvUcStr* message = context_->ConditionMessage(i);
        out_ << "SQLSTATE " << context_->ConditionState(i) << ", code "
             << context_->ConditionCode(i) << ": " << (message ? Native(*message) : "") << '\n';
    }
    return count;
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
    word.Free();
    PrintConditions();
    return connected;
}

bool KuvSqlClient::Disconnect() {
    if (connection_ == 0) return true;
    if (KuvTry([&] { proxy_->Disconnect(context_.get(), &connection_); })) return true;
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
    std::vector<std::string> names;
    for (int i = 0; i < context_->DescAreaCount(); ++i) {
        names.push_back(Native(context_->DescAreaItem(i)->GetName().Text()));
    }
    std::vector<std::vector<std::string>> rows;
    for (;;) {
        if (!KuvTry([&] { proxy_->Fetch(context_.get(), cursor, kFetchNext, 0); })) return false;
        const int conditions = context_->ConditionCount();
        if (conditions > 0 && std::string(context_->ConditionState(0)) == kNoData) break;
        std::vector<std::string> row;
        for (int i = 0; i < context_->RowAreaCount(); ++i) {
            CKuvValue* value = nullptr;
            context_->RowArea(i)->Reference(&value);
            row.push_back(ValueText(value));
        }
        rows.push_back(std::move(row));
    }
    KuvPrintTable(out_, names, rows);
    out_ << '(' << rows.size() << (rows.size() == 1 ? " row)\n" : " rows)\n");
    return true;
}

bool KuvSqlClient::Run(const std::string& statement) {
    const CKuvUcStr text(statement.c_str());
    std::uintptr_t prepared = 0, cursor = 0;
    bool ok = KuvTry([&] { proxy_->Prepare(context_.get(), connection_, &prepared, &text); });
    if (ok && context_->StatementCode() == kCursorSpecification) {
        ok = KuvTry([&] {
            proxy_->AllocateCursor(context_.get(), prepared, &cursor, nullptr, 0, 0);
            proxy_->OpenCursor(context_.get(), cursor);
        });
        ok = ok && PrintRows(cursor);
        if (cursor != 0) {
            if (!ok) PrintConditions();  // the close clears them
            KuvTry([&] { proxy_->CloseCursor(context_.get(), cursor); });
        }
    } else if (ok) {
        ok = KuvTry([&] { proxy_->Execute(context_.get(), prepared); });
    }
    PrintConditions();
    if (prepared != 0) KuvTry([&] { proxy_->FreeStatement(context_.get(), &prepared); });
    return ok;
}

bool KuvSqlClient::RunClientCommand(const std::string& line) {
    const std::string_view text(line);
    const std::size_t word_end = std::min(text.find_first_of(" \t"), text.size());
    const std::string_view word = text.substr(0, word_end);
    if (word != kConnectionCommand) {
        out_ << "kuvsql: unknown client command: " << word << '\n';
        return false;
    }
    const std::size_t argument = text.find_first_not_of(" \t", word_end);
    if (argument == std::string_view::npos) {
        out_ << "kuvsql: " << word << " needs a text to send\n";
        return false;
    }
    const CKuvUcStr command(std::string(text.substr(argument)).c_str());
    const bool ok =
        KuvTry([&] { proxy_->RunConnectionCommand(context_.get(), connection_, &command); });
    PrintConditions();
    return ok;
}
