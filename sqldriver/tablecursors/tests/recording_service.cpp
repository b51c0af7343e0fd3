// The recording service double of the table cursor tests.
#include "sqldriver/tablecursors/tests/recording_service.h"

#include <vector>

#include "sqldriver/driver/area_items.h"
#include "sqldriver/driver/request_context.h"
#include "sqldriver/driver/statement_base.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/types/column_desc.h"

namespace table_cursor_tests {

// Plays a database service in memory: Prepare works out from the statement text which columns are
// selected, and the cursor objects then walk the stored rows. Operations pass through Record,
// which logs them, checks the context and raises the failure a test asked for; Disconnect and
// ExecuteImmediate write to the log directly. The service owns its statements and a statement owns
// its cursor, so freeing a statement ends both. Column descriptions, marker values and fetched
// rows travel through the areas of the request context.
std::string Native(const CKuvUcStr& text) {
    // Four bytes for each character and one for the terminator, so even an empty text has a buffer
    // to write to.
    std::vector<char> native(4 * static_cast<std::size_t>(text.Length()) + 1);
    text.ToNative(native.data(), static_cast<int>(native.size()));
    return native.data();
}

// Holds references to the service and the statement, which is sound because the statement owns the
// cursor. `next_` is the index of the row the next fetch returns.
class RecordingCursor : public CKuvCursorBase {
  public:
    RecordingCursor(RecordingService& service, RecordingStatement& statement, std::string name)
        : service_(service), statement_(statement), name_(std::move(name)) {}
    int Open() override;
    int Close() override;
    int Fetch(std::int32_t orientation, std::int32_t offset) override;

  private:
    RecordingService& service_;
    RecordingStatement& statement_;
    std::string name_;
    std::size_t next_ = 0;
};

class RecordingStatement : public CKuvStatementBase {
  public:
    RecordingStatement(RecordingService& service, std::string text)
        : service_(service), text_(std::move(text)) {}
    int AllocateCursor(CKuvCursorBase** cursor, const CKuvIdentifier* name, std::int32_t,
                       std::int32_t) override {
        CKuvUcStr sql;
        name->AppendSql(sql);
        // Recorded before anything is made, so a failing allocate leaves the earlier cursor and
        // the caller's pointer as they were.
        service_.Record(Current(), "allocate " + Native(sql));
        // There is one cursor to a statement: allocating again destroys the previous one, and
        // handles to it become invalid.
        cursor_ = std::make_unique<RecordingCursor>(service_, *this, Native(sql));
        *cursor = cursor_.get();
        return 1;
    }
    int Execute() override {
        service_.Record(Current(), "execute " + text_);
        return 1;
    }
    // The table columns the statement selects, in its select-list order.
    std::vector<int> selected;
    const std::string& Text() const { return text_; }
    // Statement and cursor methods take no context argument, so they work in whichever one is
    // current on the thread.
    static CKuvRequestContext* Current() {
        return static_cast<CKuvRequestContext*>(KuvCurrentContext());
    }

  private:
    RecordingService& service_;
    std::string text_;
    std::unique_ptr<RecordingCursor> cursor_;
};

namespace {

// The cast gives null for an object of the other kind, and the callers use the result unchecked,
// so a handle must be a live one of the right kind.
RecordingStatement* statement_of(KuvServiceHandle handle) {
    return dynamic_cast<RecordingStatement*>(reinterpret_cast<CKuvDriverHandle*>(handle));
}
RecordingCursor* cursor_of(KuvServiceHandle handle) {
    return dynamic_cast<RecordingCursor*>(reinterpret_cast<CKuvDriverHandle*>(handle));
}
// The parameter type converts to the common base before the address is taken. The lookups above
// read the number back as that same base, so the two must agree.
KuvServiceHandle handle_of(CKuvDriverHandle* object) {
    return reinterpret_cast<KuvServiceHandle>(object);
}

std::string column_sql(const TableColumn& column) {
    CKuvUcStr sql;
    column.name.AppendSql(sql);
    return Native(sql);
}

}  // namespace

int RecordingCursor::Open() {
    CKuvRequestContext* context = RecordingStatement::Current();
    std::string line = "open";
    // A statement without markers may have no value area, and then the line is just "open". With
    // one marker bound to 5 it is "open 5".
    for (int i = 0; context->GetValueArea() && i < context->ValueAreaCount(); ++i) {
        CKuvValue* value = context->ValueAreaData(i);
        CKuvUcStr literal("(unbound)");
        if (value) value->GetLiteral(literal);
        line += " " + Native(literal);
    }
    service_.Record(context, line);
    // Reopening starts again at the first row.
    next_ = 0;
    return 1;
}

int RecordingCursor::Close() {
    service_.Record(RecordingStatement::Current(), "close " + name_);
    return 1;
}

int RecordingCursor::Fetch(std::int32_t, std::int32_t) {
    CKuvRequestContext* context = RecordingStatement::Current();
    service_.Record(context, "fetch " + name_);
    // The position does not move past the end, so further fetches raise 515 again. An empty table
    // raises it on the first fetch.
    if (next_ >= service_.rows.size()) return KuvRaiseError(515);
    const TableRow& row = service_.rows[next_++];
    context->BuildRowArea();
    for (std::size_t k = 0; k < statement_.selected.size(); ++k) {
        CKuvValue* value = nullptr;
        context->RowArea(static_cast<int>(k))->Reference(&value);
        // `k` is the place in the select list and `selected[k]` the table column. "Select B,D"
        // gives 1 and 3, so the row "1,x,-,10" yields x and 10.
        const auto& text = row[static_cast<std::size_t>(statement_.selected[k])];
        if (text) {
            // The stored text is converted by the value's own type, so "10" becomes a number in an
            // INTEGER column.
            value->SetString(CKuvUcStr(text->c_str()));
        } else {
            value->SetNull();
        }
    }
    return 1;
}

// Constructor and destructor are defined here because the header only declares RecordingStatement,
// and destroying the owned statements needs the complete type.
RecordingService::RecordingService() = default;
RecordingService::~RecordingService() = default;

std::vector<std::string> RecordingService::Lines(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const std::string& line : log) {
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
}

void RecordingService::Record(CKuvRequestContext* context, const std::string& line) {
    // Statement and cursor methods pass the current context itself, so the counter can rise only
    // for calls that hand on the context they were given, such as Prepare.
    if (static_cast<CKuvRequestContextBase*>(context) != KuvCurrentContext())
        ++calls_outside_their_context;
    log.push_back(line);
    // The line is already in the log, so a failing call is seen there too. An empty `fail_on`
    // would be a prefix of every line, hence the first test.
    if (!fail_on.empty() && line.rfind(fail_on, 0) == 0) {
        if (context) context->AddCondition(fail_code);
        KuvRaise(fail_code);
    }
}

int RecordingService::Connect(CKuvRequestContext* context, KuvServiceHandle* connection,
                              const CKuvUcStr* server, const CKuvUcStr* user,
                              const CKuvUcStr* password) {
    // The proxy makes the context current itself; so does the double.
    CKuvRequestContextBase* previous = KuvCurrentContext();
    KuvSetThreadSlot(kKuvSlotContext, static_cast<CKuvRequestContextBase*>(context));
    // The raise is caught so that the previous context can be put back first, and is then raised
    // again for the caller.
    const int recorded = KuvTry([&] {
        Record(context,
               "connect " + Native(*server) + " " + Native(*user) + " " + Native(*password));
    });
    KuvSetThreadSlot(kKuvSlotContext, previous);
    if (!recorded) return KuvRaise(KuvErrorCode());
    *connection = 1;
    return 1;
}

int RecordingService::Disconnect(CKuvRequestContext*, KuvServiceHandle* connection) {
    log.push_back("disconnect");
    *connection = 0;
    return 1;
}

int RecordingService::ExecuteImmediate(CKuvRequestContext*, KuvServiceHandle,
                                       const CKuvUcStr* text) {
    // Written without Record, so `fail_on` cannot make this call fail.
    log.push_back("immediate " + Native(*text));
    return 1;
}

int RecordingService::Prepare(CKuvRequestContext* context, KuvServiceHandle,
                              KuvServiceHandle* statement, const CKuvUcStr* text) {
    const std::string sql = Native(*text);
    // A failure here leaves no statement behind and the caller's handle unset.
    Record(context, "prepare " + sql);
    auto made = std::make_unique<RecordingStatement>(*this, sql);
    if (sql.rfind("Select * ", 0) == 0) {
        for (std::size_t i = 0; i < columns.size(); ++i)
            made->selected.push_back(static_cast<int>(i));
    } else if (sql.rfind("Select ", 0) == 0) {
        // The list starts after the seven characters of "Select ". In "Select B,D FROM T" the "
        // FROM " is found at 10, which leaves three characters, "B,D".
        const std::string list = sql.substr(7, sql.find(" FROM ") - 7);
        std::size_t start = 0;
        while (start <= list.size()) {
            // After the last comma the search finds nothing, and the minimum turns that into the
            // end of the list; the next start then lies beyond it and ends the loop.
            const std::size_t end = std::min(list.find(',', start), list.size());
            for (std::size_t i = 0; i < columns.size(); ++i) {
                if (column_sql(columns[i]) == list.substr(start, end - start))
                    made->selected.push_back(static_cast<int>(i));
            }
            start = end + 1;
        }
    }
    // A statement that selects no known column gets no description area.
    if (!made->selected.empty()) {
        context->CreateDescArea(static_cast<int>(made->selected.size()));
        for (std::size_t k = 0; k < made->selected.size(); ++k) {
            const TableColumn& column = columns[static_cast<std::size_t>(made->selected[k])];
            context->DescAreaItem(static_cast<int>(k))->Init(column.name, column.type.get());
        }
    }
    int markers = 0;
    // Each question mark in the text counts, so "WHERE A=? AND B IS NULL" makes a value area of
    // one.
    for (char c : sql) markers += c == '?';
    if (markers > 0) context->CreateValueArea(markers);
    *statement = handle_of(made.get());
    // The vector holds pointers, so the handle stays valid when the vector grows.
    statements_.push_back(std::move(made));
    return 1;
}

int RecordingService::Execute(CKuvRequestContext*, KuvServiceHandle statement) {
    return statement_of(statement)->Execute();
}

void RecordingService::Free(CKuvRequestContext* context, CKuvStatementBase* statement) {
    Record(context, "free");
    for (auto i = statements_.begin(); i != statements_.end(); ++i) {
        // Erasing deletes the statement together with its cursor and invalidates the iterator, so
        // the search stops there. A statement that is not found is logged and otherwise ignored.
        if (static_cast<CKuvStatementBase*>(i->get()) == statement) {
            statements_.erase(i);
            return;
        }
    }
}

int RecordingService::FreeStatement(CKuvRequestContext* context, KuvServiceHandle* statement) {
    // If the logged "free" is the failing call, the raise comes before the handle is cleared and
    // the statement stays alive.
    Free(context, statement_of(*statement));
    *statement = 0;
    return 1;
}

int RecordingService::AllocateCursor(CKuvRequestContext*, KuvServiceHandle statement,
                                     KuvServiceHandle* cursor, const CKuvIdentifier* name,
                                     std::int32_t, std::int32_t) {
    CKuvCursorBase* made = nullptr;
    statement_of(statement)->AllocateCursor(&made, name, 0, 0);
    *cursor = handle_of(made);
    return 1;
}

int RecordingService::OpenCursor(CKuvRequestContext*, KuvServiceHandle cursor) {
    return cursor_of(cursor)->Open();
}

int RecordingService::CloseCursor(CKuvRequestContext*, KuvServiceHandle cursor) {
    return cursor_of(cursor)->Close();
}

int RecordingService::Fetch(CKuvRequestContext*, KuvServiceHandle cursor, std::int32_t orientation,
                            std::int32_t offset) {
    // The cursor ignores both arguments and moves forward one row.
    return cursor_of(cursor)->Fetch(orientation, offset);
}

}  // namespace table_cursor_tests
