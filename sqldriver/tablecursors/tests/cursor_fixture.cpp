// The fixture of the table cursor tests.
#include "sqldriver/tablecursors/tests/cursor_fixture.h"

#include <cstdlib>
#include <sstream>

#include "sqldriver/eval/position_map.h"
#include "sqldriver/runtime/list.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/service/ipc/client/outgoing_connection.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/integer.h"

namespace table_cursor_tests {

// Builds what a table cursor needs around it: a configuration directory, a current request
// context, and a connection wired to recording services over one four-column table. The
// constructor sets this up and the destructor takes it down; AttachOutgoing and AddRow let a test
// add the second service and the rows. The condition searches look through what a failed call left
// in the caller's context. Statements freed through the connection go to the serving double, which
// logs them.
int RecordingConnection::FreeStatement(CKuvStatementBase** statement) {
    auto* serving = static_cast<RecordingService*>(ServingService());
    serving->Free(static_cast<CKuvRequestContext*>(KuvCurrentContext()), *statement);
    *statement = nullptr;
    return 1;
}

namespace {

void describe_table(RecordingService& service) {
    auto text = [] { return std::make_unique<CKuvCharString>(8); };
    service.columns.push_back({CKuvIdentifier("A"), std::make_unique<CKuvInteger>()});
    service.columns.push_back({CKuvIdentifier("B"), text()});
    service.columns.push_back({CKuvIdentifier("c d"), text()});
    service.columns.push_back({CKuvIdentifier("D"), std::make_unique<CKuvInteger>()});
}

}  // namespace

CursorTest::CursorTest() {
    directory.write("kuv.ini", "[other]\nDriver = QUERRIN\n");
    setenv("KUV", directory.path().c_str(), 1);
    caller.Create(50);
    KuvSetThreadSlot(kKuvSlotContext, static_cast<CKuvRequestContextBase*>(&caller));
    describe_table(serving);
    connection.SetServingService(&serving);
    parts.find_outgoing_connection = KuvFindOutgoingConnection;
    connection.SetParts(&parts);
}

CursorTest::~CursorTest() {
    // The connection is released while the caller's context is still current. The slot is cleared
    // afterwards because `caller` dies with the fixture and the thread would keep a dangling
    // pointer.
    connection.Release();
    KuvSetThreadSlot(kKuvSlotContext, nullptr);
    unsetenv("KUV");
    directory.leave("kuv.ini");
}

void CursorTest::AttachOutgoing() {
    outgoing = new RecordingService;
    describe_table(*outgoing);
    auto* context = new CKuvRequestContext;
    context->Create(10);
    connection.SetOutgoing(outgoing, new CKuvList, context);
}

void CursorTest::AddRow(const std::string& row) {
    TableRow values;
    std::istringstream fields(row);
    // An empty field between two commas becomes an empty text, not NULL. The double's Fetch
    // indexes rows without a check, so a row needs a field for each column the statement selects.
    for (std::string field; std::getline(fields, field, ',');) {
        values.push_back(field == "-" ? std::nullopt : std::optional<std::string>(field));
    }
    serving.rows.push_back(values);
    // Rows added before AttachOutgoing reach the serving double only, so a test attaches first.
    if (outgoing) outgoing->rows.push_back(values);
}

void AddKeysOnAAndB(CKuvPositionMap& keys, CKuvValue* a) {
    // The second argument is the column position counted from 0: A is 0 and B is 1. The null test
    // on B takes no marker, so only A's value is bound at open.
    keys.Add(CKuvPositionMapEntry(a, 0, 67));
    keys.Add(CKuvPositionMapEntry(nullptr, 1, 99));
}

bool CursorTest::CallerHas(EKuvErrorCode code) const {
    for (int i = 0; i < caller.ConditionCount(); ++i) {
        if (caller.ConditionAt(i)->code == code) return true;
    }
    return false;
}

bool CursorTest::CallerMentions(const std::string& text) const {
    for (int i = 0; i < caller.ConditionCount(); ++i) {
        for (int item : {21, 24, 29, 30, 31, 32, 34}) {
            CKuvUcStr value;
            if (caller.GetConditionItem(caller.ConditionCount() - 1 - i, item, &value) &&
                Native(value).find(text) != std::string::npos) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace table_cursor_tests
