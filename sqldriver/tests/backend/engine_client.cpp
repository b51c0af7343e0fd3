// The in-process client of the driver entry over the SQLite test back end.
#include "sqldriver/tests/backend/engine_client.h"

#include "sqldriver/driver/area_items.h"
#include "sqldriver/engine/engine_statement.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/service/service_stub.h"
#include "sqldriver/syntax/statement_code.h"
#include "sqldriver/types/bit_string.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/value.h"

namespace kuv_engine_client {

namespace {

// Drives the driver entry by direct calls in one process: the constructor connects, then a query
// goes through Prepare, Allocate, Open, Fetch, Close and Free, with Run covering the steps up to
// Close. Calls on the entry pass through Serve, which makes the given context current for the
// thread and turns a raised error into a returned code, 0 meaning success. Connection, statement
// and cursor have separate contexts, and last_ points to the one whose conditions Conditions and
// ConditionTexts report.
constexpr int kContextCapacity = 50;

std::string native(const CKuvUcStr& text) {
    // Room for four bytes per character and a terminator, so 3 characters get 13 bytes; the resize
    // below then cuts the string at the first zero byte.
    std::string out(static_cast<std::size_t>(4 * text.Length() + 1), '\0');
    text.ToNative(out.data(), static_cast<int>(out.size()));
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

}  // namespace

std::optional<std::string> ValueText(const CKuvValue& value) {
    if (value.IsNull()) return std::nullopt;
    if (const auto* bits = dynamic_cast<const CKuvBitString*>(&value)) {
        // The added byte holds a partial last group and keeps the buffer from being empty: 10 bits
        // need 10 / 8 + 1 = 2 bytes, while 16 bits get 3, one of them spare.
        std::vector<std::uint8_t> packed(static_cast<std::size_t>(bits->GetActualLength() / 8 + 1));
        int copied = 0;
        bits->GetBits(packed.data(), bits->GetActualLength(), &copied);
        std::string digits;
        // Bits are read from the high end of each byte: bit 0 is mask 0x80 of byte 0, and bit 9 is
        // mask 0x80 >> 1 = 0x40 of byte 1.
        for (int i = 0; i < copied; ++i) digits.push_back(packed[i / 8] & (0x80 >> (i % 8)) ? '1' : '0');
        return digits;
    }
    char text[600] = "";
    value.GetText(text, sizeof text);
    return std::string(text);
}

EngineClient::EngineClient(const std::string& server, const KuvDriverParts& parts,
                           const std::string& user)
    : parts_(parts), entry_(parts) {
    connection_context_.Create(kContextCapacity);
    parts_.start_backend();
    // A failed connect does not escape the constructor; its code stays in connect_error_, and the
    // destructor disconnects only if a connection handle was set.
    connect_error_ = Serve(connection_context_, [&] {
        entry_.Initialize(&connection_context_);
        const CKuvUcStr name(server.c_str()), login(user.c_str()), password("");
        entry_.Connect(&connection_context_, &connection_, &name, &login, &password);
    });
}

EngineClient::~EngineClient() {
    // Teardown runs from the inside out: the statement goes before the connection it was prepared
    // on, and the back end stops last.
    Free();
    if (connection_) {
        Serve(connection_context_, [&] { entry_.Disconnect(&connection_context_, &connection_); });
    }
    Serve(connection_context_, [&] { entry_.Terminate(&connection_context_); });
    parts_.stop_backend();
}

namespace {

// The values of the row area of `context`, each NULL when it has none.
Row RowAreaValues(CKuvRequestContext& context) {
    Row row;
    for (int i = 0; i < context.RowAreaCount(); ++i) {
        CKuvValue* value = nullptr;
        CKuvRowItem* item = context.RowArea(i);
        if (item && item->Reference(&value) && value) {
            row.push_back(ValueText(*value));
        } else {
            // A missing item or value still takes its place, so that index i of the row stays
            // column i.
            row.push_back(std::nullopt);
        }
    }
    return row;
}

}  // namespace

template <class Call>
int EngineClient::Serve(CKuvRequestContext& context, Call&& call) {
    last_ = &context;
    context.ClearConditions();
    KuvSetThreadSlot(kKuvSlotContext, static_cast<CKuvRequestContextBase*>(&context));
    const int done = KuvTry(call);
    // Reached after success and failure alike, since KuvTry returns in both cases. The slot is set
    // to null and not to its former value, so one Serve must not be nested in another.
    KuvSetThreadSlot(kKuvSlotContext, nullptr);
    return done ? 0 : KuvErrorCode();
}

int EngineClient::Prepare(const std::string& sql, bool on_engine) {
    // The previous statement is freed while its own context still exists, because the next line
    // replaces that context. The client therefore holds one statement at a time.
    Free();
    statement_context_ = CKuvRequestContext();
    statement_context_.Create(kContextCapacity);
    statement_context_.SetStatementCode(0);
    KuvTakeConnectionData(statement_context_, connection_context_);
    const CKuvUcStr text(sql.c_str());
    return Serve(statement_context_, [&] {
        if (on_engine) {
            entry_.PrepareOnEngine(&statement_context_, connection_, &statement_, &text);
        } else {
            entry_.Prepare(&statement_context_, connection_, &statement_, &text);
        }
    });
}

int EngineClient::Allocate(std::int32_t scroll, const std::string& name) {
    // The cursor's context starts as a copy of the statement's, which is why Prepare must come
    // first: the column descriptions tested below arrive with that copy.
    cursor_context_ = CKuvRequestContext(statement_context_);
    cursor_context_.SetStatementCode(kKuvStatementCursorSpec);
    const CKuvIdentifier cursor_name(name.c_str());
    return Serve(cursor_context_, [&] {
        // A row area is built only when there are described columns to hold.
        if (cursor_context_.GetDescArea() && cursor_context_.DescAreaCount() > 0) {
            cursor_context_.BuildRowArea();
        }
        entry_.AllocateCursor(&cursor_context_, statement_, &cursor_, &cursor_name, scroll, 0);
    });
}

int EngineClient::Open() {
    return Serve(cursor_context_, [&] { entry_.OpenCursor(&cursor_context_, cursor_); });
}

int EngineClient::Close() {
    return Serve(cursor_context_, [&] { entry_.CloseCursor(&cursor_context_, cursor_); });
}

int EngineClient::Fetch(std::int32_t orientation, std::int32_t offset, Row* row) {
    const int error = Serve(cursor_context_, [&] {
        entry_.Fetch(&cursor_context_, cursor_, orientation, offset);
    });
    // On an error, the end of the rows included, the caller's row is left as it was.
    if (error || !row) return error;
    *row = RowAreaValues(cursor_context_);
    return 0;
}

int EngineClient::ExecuteInto(Row* row) {
    // The row area must exist before the execution, which has nowhere else to leave its values.
    // Unlike in Fetch, the row is read back even when the call failed.
    statement_context_.BuildRowArea();
    const int error = Execute();
    *row = RowAreaValues(statement_context_);
    return error;
}

int EngineClient::Execute() {
    return Serve(statement_context_, [&] { entry_.Execute(&statement_context_, statement_); });
}

int EngineClient::Free() {
    if (!statement_) return 0;
    // The cursor hangs on the statement being freed, so its handle is dropped with it.
    cursor_ = 0;
    return Serve(statement_context_, [&] { entry_.FreeStatement(&statement_context_, &statement_); });
}

// Runs a second statement on the same connection without touching the current statement, its
// cursor or their contexts.
int EngineClient::ExecuteBeside(const std::string& sql, CKuvRequestContext* context) {
    *context = CKuvRequestContext();
    context->Create(kContextCapacity);
    context->SetStatementCode(0);
    KuvTakeConnectionData(*context, connection_context_);
    const CKuvUcStr text(sql.c_str());
    KuvServiceHandle statement = 0;
    const int error = Serve(*context, [&] {
        entry_.Prepare(context, connection_, &statement, &text);
        entry_.Execute(context, statement);
    });
    // The handle can be set even though the execution failed. The free gets a context of its own
    // because Serve clears the conditions of the context it is given, and those in the caller's
    // context are the result.
    if (statement) {
        CKuvRequestContext freeing;
        freeing.Create(kContextCapacity);
        KuvTakeConnectionData(freeing, connection_context_);
        Serve(freeing, [&] { entry_.FreeStatement(&freeing, &statement); });
    }
    // The free left last_ pointing at a local context that is now gone. The caller's context must
    // outlive later calls to Conditions and ConditionTexts.
    last_ = context;
    return error;
}

int EngineClient::ExecuteImmediate(const std::string& sql) {
    const CKuvUcStr text(sql.c_str());
    return Serve(connection_context_,
                 [&] { entry_.ExecuteImmediate(&connection_context_, connection_, &text); });
}

std::vector<std::string> EngineClient::ColumnNames() {
    std::vector<std::string> names;
    for (int i = 0; i < statement_context_.DescAreaCount(); ++i) {
        names.push_back(native(statement_context_.DescAreaItem(i)->GetName().Text()));
    }
    return names;
}

std::vector<int> EngineClient::Conditions() const {
    std::vector<int> codes;
    for (int i = 0; last_ && i < last_->ConditionCount(); ++i) {
        codes.push_back(static_cast<int>(last_->ConditionAt(i)->code));
    }
    return codes;
}

std::vector<std::string> EngineClient::ConditionTexts() const {
    std::vector<std::string> texts;
    for (int i = 0; last_ && i < last_->ConditionCount(); ++i) {
        const CKuvUcStr* message = last_->ConditionMessage(i);
        // A condition without a message gives an empty text, so the entries line up by index with
        // those of Conditions.
        texts.push_back(message ? native(*message) : "");
    }
    return texts;
}

CKuvEngineStatement* EngineClient::Statement() const {
    // Gives null when there is no statement or when the handle names an object of another type.
    return dynamic_cast<CKuvEngineStatement*>(reinterpret_cast<CKuvDriverHandle*>(statement_));
}

CKuvEngineCursor* EngineClient::Cursor() const {
    return dynamic_cast<CKuvEngineCursor*>(reinterpret_cast<CKuvDriverHandle*>(cursor_));
}

int EngineClient::CursorInfo(std::int32_t item) {
    std::int32_t value = -1;
    if (Serve(cursor_context_, [&] { entry_.GetInfo(&cursor_context_, cursor_, item, &value); })) {
        // A failed call also gives -1, the value the item starts with.
        return -1;
    }
    return value;
}

QueryResult EngineClient::Run(const std::string& sql, bool on_engine) {
    QueryResult result;
    // An early return leaves the statement in place; the next Prepare or the destructor frees it.
    if ((result.error = Prepare(sql, on_engine)) != 0) return result;
    result.columns = ColumnNames();
    if ((result.error = Allocate()) != 0 || (result.error = Open()) != 0) return result;
    for (;;) {
        Row row;
        const int error = Fetch(1, 0, &row);
        // Code 515 marks the end of the rows and is not kept as an error: a result of two rows
        // takes three fetches and ends with error 0.
        if (error == 515) break;
        if (error) {
            result.error = error;
            break;
        }
        result.rows.push_back(std::move(row));
    }
    const int closed = Close();
    // The cursor is closed after a failed fetch too, but the fetch's error takes precedence over
    // one from the close.
    if (!result.error) result.error = closed;
    return result;
}

}  // namespace kuv_engine_client
