// The back end's conditions and the copying of server texts.
#include "sqldriver/sqlserver/sqlsrv_messages.h"

#include "sqldriver/runtime/charset.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/request_context.h"
#include "sqldriver/runtime/runtime_start.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/runtime/ucstr.h"

namespace {

// The built-in texts, by message number (0 unused).
constexpr const char* kBuiltInTexts[] = {
    nullptr,
    "Can not initialize DB-Library",
    "Invalid user name",
    "Can not allocate LOGINREC structure",
    "Can not connect to SQL Server",
    "SQL-Server process is busy",
    "Table(View) does not exist",
    "Statement has been prepared with another current schema or catalog",
    "Table(View) was altered. Recompile statement",
    "Catalog name or schema name is NULL",
    "The current user name is not INFORMATION_SCHEMA",
    "Previous fatal error. Can not operate",
    "SET TRANSACTION statement is ignored",
    "Transaction is committed befor the execution of DDL statement",
    "Transaction rolled back: the server connection was reopened",
};

// Null for a number outside the table: it has 15 entries, so 1 to 14 give a text and 0 or 15 give
// null. The position of a text is its number in EKuvSqlSrvMessage, so both must change together.
const char* BuiltInText(int number) {
    constexpr int count = static_cast<int>(sizeof kBuiltInTexts / sizeof kBuiltInTexts[0]);
    return number > 0 && number < count ? kBuiltInTexts[number] : nullptr;
}

}  // namespace

// Code and text are set first and the condition is committed last, as one record.
void KuvSqlSrvAddMessage(int number) {
    CKuvRequestContextBase* context = KuvCurrentContext();
    if (!context) return;
    CKuvUcStr text;
    KuvServerMessageText(kKuvSqlSrvMessageGroup, number, BuiltInText(number), &text);
    context->SetConditionCode(kKuvErrDbmsDriver);
    context->SetConditionText(text);
    context->CommitCondition();
}

// The raise does not depend on the recording: without a current context nothing is recorded, but
// 52992 is still raised.
int KuvSqlSrvRaiseMessage(int number) {
    KuvSqlSrvAddMessage(number);
    return KuvRaise(kKuvErrDbmsDriver);
}

void KuvSqlSrvAddCondition(EKuvErrorCode code) {
    CKuvRequestContextBase* context = KuvCurrentContext();
    if (!context) return;
    context->SetConditionCode(code);
    context->CommitCondition();
}

int KuvSqlSrvRaiseCondition(EKuvErrorCode code) {
    KuvSqlSrvAddCondition(code);
    return KuvRaise(code);
}

void KuvSqlSrvCopyServerText(char* field, std::size_t size, const char* text) {
    // With no room even for the NUL, nothing may be written.
    if (size == 0) return;
    std::size_t length = 0;
    if (text) {
        const KuvCharSet* set = KuvDefaultCharSet();
        while (text[length] != '\0') {
            const auto byte = static_cast<unsigned char>(text[length]);
            // A lead byte directly before the ending NUL counts as a single byte, so the copy
            // never steps over the end of the text.
            const std::size_t width =
                set && KuvIsLeadByte(set, byte) && text[length + 1] != '\0' ? 2 : 1;
            // One byte stays reserved for the NUL. With size 5 and "abc" followed by a two-byte
            // character, 3 + 2 exceeds 4, so "abc" remains.
            if (length + width > size - 1) break;
            for (std::size_t i = 0; i < width; ++i) {
                const auto unit = static_cast<unsigned char>(text[length + i]);
                // Only single-byte characters are blanked; both bytes of a two-byte character are
                // kept as they are.
                field[length + i] =
                    width == 1 && (unit < 0x20 || unit == 0x7F) ? ' ' : text[length + i];
            }
            length += width;
        }
    }
    field[length] = '\0';
}
