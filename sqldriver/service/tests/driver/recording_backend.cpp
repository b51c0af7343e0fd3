// The recording back end, the test log, the recording outgoing service, and the driver parts
// the tests build their driver entries from.
#include "recording_backend.h"

#include "sqldriver/driver/driver_parts.h"
#include "sqldriver/driver/service.h"
#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/tablecursors/table_cursors.h"

// Holds the one TestDoubles object that tests write their settings to and the back end reads.
// TestParts gives a driver entry the means to make a RecordingDriver, whose connections in turn
// make the statements, tables and node factories, and statements make cursors. Methods that log do
// so through Record before they change anything, and Record raises when the call is the one chosen
// to fail. A forced failure therefore leaves pointers and lists as they were.
TestDoubles& Doubles() {
    static TestDoubles doubles;
    return doubles;
}

void Record(const std::string& line) {
    Doubles().log.push_back(line);
    // The first word is the call's name: "connect srv usr" gives "connect", and a line without a
    // space is taken whole. Because whole words are compared, a failure set for "prepare" does not
    // strike "prepare-tree".
    const std::string word = line.substr(0, line.find(' '));
    if (!Doubles().fail_call.empty() && word == Doubles().fail_call) KuvRaise(Doubles().fail_code);
}

void ResetDoubles() {
    // Assigning a new object resets the log, the digits, the capabilities and the forced failure
    // together. The object itself stays in place, so references to it remain valid.
    Doubles() = TestDoubles();
}

int Count(const std::string& prefix) {
    int n = 0;
    // Searching backwards from position 0 can match only at the start of the line, and each match
    // adds 1. Count("parse") therefore includes "parse-with-factory".
    for (const std::string& line : Doubles().log) n += line.rfind(prefix, 0) == 0;
    return n;
}

std::string Native(const CKuvUcStr& text) {
    // Zeroed at the start, and the result ends at the first zero byte, so texts logged by tests
    // have to fit in these 512 bytes with their terminator.
    char buffer[512] = {};
    text.ToNative(buffer, sizeof buffer);
    return buffer;
}

int RecordingCursor::Open() {
    Record("cursor-open");
    return 1;
}

int RecordingCursor::Close() {
    Record("cursor-close");
    return 1;
}

int RecordingCursor::Fetch(std::int32_t orientation, std::int32_t offset) {
    Record("cursor-fetch " + std::to_string(orientation) + " " + std::to_string(offset));
    return 1;
}

RecordingStatement::~RecordingStatement() {
    // The statement owns its cursor, so a cursor pointer must not be used after the statement is
    // freed.
    delete cursor;
}

int RecordingStatement::PrepareTree(CKuvNode*) {
    Record("prepare-tree");
    return 1;
}

int RecordingStatement::Prepare(const CKuvUcStr* text) {
    Record("prepare " + Native(*text));
    return 1;
}

int RecordingStatement::Execute() {
    Record("execute");
    return 1;
}

int RecordingStatement::AllocateCursor(CKuvCursorBase** made, const CKuvIdentifier* name,
                                       std::int32_t scroll, std::int32_t sensitivity) {
    // An unnamed cursor leaves the name empty, which gives two spaces in a row: "allocate-cursor
    // 0 0".
    Record("allocate-cursor " + (name ? Native(name->Text()) : std::string()) + " " +
           std::to_string(scroll) + " " + std::to_string(sensitivity));
    // A statement keeps one cursor; allocating another deletes the previous one and invalidates
    // pointers to it.
    delete cursor;
    cursor = new RecordingCursor;
    *made = cursor;
    return 1;
}

int RecordingConnection::GetInfo(std::int32_t item, std::int32_t* value) {
    // Item 0 is answered from the capabilities the test set, the rest by the base class. Nothing
    // is logged, so queries for capabilities do not disturb tests that compare the whole log.
    if (item != 0) return CKuvConnectionBase::GetInfo(item, value);
    *value = Doubles().capabilities;
    return 1;
}

int RecordingConnection::ExecuteTree(CKuvNode*) {
    Record("execute-tree");
    return 1;
}

int RecordingConnection::ExecuteImmediate(const CKuvUcStr* text) {
    Record("execute-immediate " + Native(*text));
    return 1;
}

// The connection keeps no list of its statements; the caller holds the pointer until it passes it
// to FreeStatement.
int RecordingConnection::AllocateStatement(CKuvStatementBase** statement) {
    Record("allocate-statement");
    *statement = new RecordingStatement;
    return 1;
}

int RecordingConnection::FreeStatement(CKuvStatementBase** statement) {
    Record("free-statement");
    delete *statement;
    *statement = nullptr;
    return 1;
}

int RecordingConnection::BeginTransaction(std::int32_t isolation, std::int32_t access) {
    Record("begin-transaction " + std::to_string(isolation) + " " + std::to_string(access));
    return 1;
}

int RecordingConnection::Commit() {
    Record("commit");
    return 1;
}

int RecordingConnection::Rollback() {
    Record("rollback");
    return 1;
}

int RecordingConnection::BeginOperation() {
    Record("begin-operation");
    return 1;
}

int RecordingConnection::EndOperation(int success) {
    Record("end-operation " + std::to_string(success));
    return 1;
}

int RecordingConnection::OpenTable(CKuvTableBase** table, const CKuvIdentifier* name,
                                   const CKuvIdentifier* catalog, const CKuvIdentifier* schema) {
    // Logged as catalog, schema, name, although the name is the first parameter: "open-table
    // CAT.SCH.T". All three identifiers are followed, so none may be null.
    Record("open-table " + Native(catalog->Text()) + "." + Native(schema->Text()) + "." +
           Native(name->Text()));
    *table = new RecordingTable;
    return 1;
}

int RecordingConnection::CloseTable(CKuvTableBase** table) {
    Record("close-table");
    // The table is deleted here, so after this its address may serve for comparison but must not
    // be followed.
    delete *table;
    *table = nullptr;
    return 1;
}

CKuvNodeFactory* RecordingConnection::CreateNodeFactory() {
    Record("node-factory");
    // A new factory for each call, to which the connection keeps no pointer.
    return new RecordingFactory;
}

void RecordingConnection::DiscardTranslation() {
    Record("discard-translation");
}

// Adds the conditions a test asks for, to make a reply large.
static void warn() {
    // With warnings at 0 the loop adds nothing; the same code is added as often as the test asks.
    for (int i = 0; i < Doubles().warnings; ++i) KuvWarn(52992);
}

int RecordingConnection::RunCommand(const CKuvUcStr* command) {
    Record("run-command " + Native(*command));
    warn();
    return 1;
}

int RecordingDriver::Initialize() {
    Record("initialize");
    return 1;
}

int RecordingDriver::CloseAll() {
    Record("close-all");
    // Connections that were not disconnected end here, so handles to them must not be used
    // afterwards.
    connections_.Clear();
    return 1;
}

int RecordingDriver::Identify(CKuvUcStr* text) {
    const std::string id =
        !Doubles().identification.empty()
            ? Doubles().identification
            : "KUV-" + Doubles().digits + "0000-SQLSRV-0001-SQL2-Velmoran SQL-Server driver";
    *text = id.c_str();
    return 1;
}

// The password parameter has no name because it is neither logged nor kept. The list owns the new
// connection, and the caller receives a pointer that is good until Disconnect or CloseAll.
int RecordingDriver::Connect(CKuvConnectionBase** connection, const CKuvUcStr* server,
                             const CKuvUcStr* user, const CKuvUcStr*) {
    Record("connect " + Native(*server) + " " + Native(*user));
    warn();
    auto* made = new RecordingConnection;
    connections_.AddTail(made);
    *connection = made;
    return 1;
}

int RecordingDriver::Disconnect(CKuvConnectionBase** connection) {
    Record("disconnect");
    // The pointer is copied first, because the caller's one is cleared before the connection is
    // removed from the list.
    CKuvConnectionBase* gone = *connection;
    *connection = nullptr;
    connections_.Remove(gone);
    return 1;
}

namespace {

// The outgoing service of the tests: it only logs its start and end.
class RecordingService : public CKuvService {
  public:
    CKuvObject* Clone() const override { return nullptr; }
    int Initialize(CKuvRequestContext*) override { return Log("outgoing-initialize"); }
    int Terminate(CKuvRequestContext*) override { return Log("outgoing-terminate"); }
    int TerminateWithRollback(CKuvRequestContext*) override { return 1; }
    // From here on the calls report success without logging or writing their output parameters, so
    // a handle or value keeps what the caller put in it.
    int Connect(CKuvRequestContext*, KuvServiceHandle*, const CKuvUcStr*, const CKuvUcStr*,
                const CKuvUcStr*) override {
        return 1;
    }
    int Disconnect(CKuvRequestContext*, KuvServiceHandle*) override { return 1; }
    int ExecuteImmediate(CKuvRequestContext*, KuvServiceHandle, const CKuvUcStr*) override {
        return 1;
    }
    int RunConnectionCommand(CKuvRequestContext*, KuvServiceHandle, const CKuvUcStr*) override {
        return 1;
    }
    int ExecuteOnEngine(CKuvRequestContext*, KuvServiceHandle, const CKuvUcStr*) override {
        return 1;
    }
    int Prepare(CKuvRequestContext*, KuvServiceHandle, KuvServiceHandle*,
                const CKuvUcStr*) override {
        return 1;
    }
    int PrepareOnEngine(CKuvRequestContext*, KuvServiceHandle, KuvServiceHandle*,
                        const CKuvUcStr*) override {
        return 1;
    }
    int Execute(CKuvRequestContext*, KuvServiceHandle) override { return 1; }
    int FreeStatement(CKuvRequestContext*, KuvServiceHandle*) override { return 1; }
    int AllocateCursor(CKuvRequestContext*, KuvServiceHandle, KuvServiceHandle*,
                       const CKuvIdentifier*, std::int32_t, std::int32_t) override {
        return 1;
    }
    int OpenCursor(CKuvRequestContext*, KuvServiceHandle) override { return 1; }
    int CloseCursor(CKuvRequestContext*, KuvServiceHandle) override { return 1; }
    int Fetch(CKuvRequestContext*, KuvServiceHandle, std::int32_t, std::int32_t) override {
        return 1;
    }
    int ConnectionExtra(CKuvRequestContext*, KuvServiceHandle) override { return 1; }
    int GetInfo(CKuvRequestContext*, KuvServiceHandle, std::int32_t, std::int32_t*) override {
        return 1;
    }

  private:
    static int Log(const char* line) {
        // Going through Record lets a test force a failure of the outgoing service's start or end
        // as well.
        Record(line);
        return 1;
    }
};

}  // namespace

// The table cursors are the shipped ones.
const KuvDriverParts& TestParts() {
    // Built on the first call and kept until the program ends, so an entry may hold on to the
    // reference. The makers return a new object each time, while what those objects log goes to
    // the shared doubles.
    static const KuvDriverParts parts = {
        .start_backend = nullptr,  // the tests start and stop no back end
        .stop_backend = nullptr,
        .make_driver = []() -> CKuvDriver* { return new RecordingDriver; },
        .make_parser = NewFixedParser,
        .make_outgoing_service = []() -> CKuvService* { return new RecordingService; },
        .find_outgoing_connection = nullptr,  // linked tables are tested with the table cursors
        .open_table_cursor = KuvOpenTableCursor,
        .open_linked_table_cursor = KuvOpenLinkedTableCursor,
    };
    return parts;
}
