// The back end's test fixture.
#include "sqlsrv_fixture.h"

#include <unistd.h>

#include <climits>

#include "sqldriver/driver/area_items.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/types/column_desc.h"
#include "testing/run_command.h"

namespace sqlsrv_testing {

std::string Native(const CKuvUcStr& text) {
    // One byte more than the text is reserved for an ending zero and cut off again afterwards;
    // left in, it would make comparisons with plain strings fail.
    std::string native(static_cast<std::size_t>(text.NativeLength()) + 1, '\0');
    text.ToNative(native.data(), static_cast<int>(native.size()));
    native.resize(native.size() - 1);
    return native;
}

SqlSrvTest::SqlSrvTest() {
    char cwd[PATH_MAX];
    // If the directory cannot be read the member stays empty, and the destructor then does not try
    // to change back.
    if (getcwd(cwd, sizeof cwd)) previous_directory_ = cwd;
    EXPECT_EQ(chdir(dir_.path().c_str()), 0);
    dir_.leave("server");
    context.Create(50);
    // Makes the fixture's context the current one of this thread. The destructor clears the slot,
    // because the context is destroyed with the fixture.
    KuvSetThreadSlot(kKuvSlotContext, static_cast<CKuvRequestContextBase*>(&context));
    KuvSqlSrvInit();
}

// The order matters: connections are closed while the client library is still started and the
// context still current, and the slot is cleared before the members are destroyed. The working
// directory belongs to the whole process, so it is put back for later tests.
SqlSrvTest::~SqlSrvTest() {
    driver.CloseAll();
    KuvSqlSrvExit();
    KuvSetThreadSlot(kKuvSlotContext, nullptr);
    if (!previous_directory_.empty()) {
        EXPECT_EQ(chdir(previous_directory_.c_str()), 0);
    }
}

void SqlSrvTest::WriteIni(const std::string& entries) {
    dir_.write("kuv.ini", "[test]\n" + entries);
}

void SqlSrvTest::WriteServerIni(const std::string& extra) {
    WriteIni("SERVER = " + Server() + "\n" + extra);
}

EKuvErrorCode SqlSrvTest::Connect(const char* user, const char* password) {
    CKuvConnectionBase* made = nullptr;
    const CKuvUcStr section("test"), name(user), word(password);
    // The result goes to a local pointer first, so a failed login returns its code and leaves the
    // connection member as it was.
    if (!KuvTry([&] { driver.Connect(&made, &section, &name, &word); })) return KuvErrorCode();
    connection = static_cast<CKuvSqlSrvConnection*>(made);
    return 0;
}

void SqlSrvTest::Describe(const std::vector<const CKuvValue*>& types) {
    context.DeleteAreas();
    ASSERT_EQ(context.CreateDescArea(static_cast<int>(types.size())), 1);
    for (std::size_t i = 0; i < types.size(); ++i) {
        // The types must be in the items before BuildRowArea, which builds the row from them.
        context.DescAreaItem(static_cast<int>(i))->SetType(types[i]);
    }
    ASSERT_EQ(context.BuildRowArea(), 1);
}

std::string SqlSrvTest::RowText(int i) {
    CKuvValue* value = nullptr;
    // A missing item or value gives "?", so it shows as a failed comparison and does not end the
    // test run.
    if (!context.RowArea(i) || !context.RowArea(i)->Reference(&value) || !value) return "?";
    if (value->IsNull()) return "NULL";
    std::string text(4100, '\0');  // room for the widest column of the tests
    value->GetText(text.data(), static_cast<int>(text.size()));
    // Returned through a plain character pointer so that the string stops at the first zero and
    // does not carry the whole buffer.
    return text.c_str();
}

EKuvErrorCode SqlSrvTest::Run(const char* text, std::int32_t code, int result_set) {
    context.SetStatementCode(code);
    if (!KuvTry([&] { connection->Execute(text, result_set, 1, code); })) return KuvErrorCode();
    return 0;
}

std::vector<std::string> SqlSrvTest::TakeConditions() {
    std::vector<std::string> texts;
    // The context keeps its newest condition at index 0, so counting down gives them oldest first.
    for (int i = context.ConditionCount() - 1; i >= 0; --i) {
        CKuvUcStr message;
        context.GetConditionItem(i, kKuvItemMessageText, &message);
        texts.push_back(Native(message));
    }
    context.ClearConditions();
    return texts;
}

std::vector<EKuvErrorCode> SqlSrvTest::TakeCodes() {
    std::vector<EKuvErrorCode> codes;
    for (int i = context.ConditionCount() - 1; i >= 0; --i)
        codes.push_back(context.ConditionCode(i));
    context.ClearConditions();
    return codes;
}

std::vector<std::string> SqlSrvTest::Commands(const std::vector<std::string>& trace) {
    std::vector<std::string> commands;
    for (const std::string& call : trace) {
        if (call.rfind("dbcmd(\"", 0) != 0) continue;
        // For dbcmd("use other") = 1 this cuts after the 7 characters of dbcmd(" and before the
        // last quote, giving use other. Searching from the back keeps quotes inside the command
        // from ending it early.
        const std::size_t end = call.rfind("\") = ");
        commands.push_back(call.substr(7, end - 7));
    }
    return commands;
}

std::string SqlSrvTest::Sqlite(const std::string& name, const std::string& sql) const {
    // The statement stands between double quotes in a shell command, so a double quote inside it
    // must be passed with a backslash. The output keeps the newline that ends each row.
    return quill::testing::run_command("sqlite3 '" + Server() + "/" + name + ".db' \"" + sql + "\"")
        .output;
}

}  // namespace sqlsrv_testing
