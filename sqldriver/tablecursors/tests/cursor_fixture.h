// The fixture of the table cursor tests: a caller's request context current on the thread, a
// connection whose serving service and outgoing service are recording doubles over the table
//   T (A INTEGER, B CHAR(8), "c d" CHAR(8), D INTEGER)
// and what the tests ask of the cursors and their scans.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "sqldriver/driver/connection_base.h"
#include "sqldriver/driver/driver_parts.h"
#include "sqldriver/driver/request_context.h"
#include "sqldriver/driver/table_base.h"
#include "sqldriver/tablecursors/tests/recording_service.h"
#include "testing/temp_dir.h"

class CKuvPositionMap;
class CKuvValue;

namespace table_cursor_tests {

// A connection whose FreeStatement frees the serving double's statement objects.
class RecordingConnection : public CKuvConnectionBase {
  public:
    int FreeStatement(CKuvStatementBase** statement) override;
};

// The key conditions A = `a` and B IS NULL into `keys`.
void AddKeysOnAAndB(CKuvPositionMap& keys, CKuvValue* a);

class CursorTest : public ::testing::Test {
  protected:
    CursorTest();
    ~CursorTest() override;

    // Gives the connection an outgoing service (the `outgoing` double, owned by the
    // connection from here on), as an engine statement's session does.
    void AttachOutgoing();
    // Rows of the double's table: "1,a,x,10" with "-" for NULL.
    void AddRow(const std::string& row);

    // The code `body` raised, 0 when it ran to its end.
    template <class Body>
    static EKuvErrorCode RaisedBy(Body&& body) {
        return KuvTry(body) ? 0 : KuvErrorCode();
    }
    // Whether any condition of the caller's context carries `code`; or mentions `text`.
    bool CallerHas(EKuvErrorCode code) const;
    bool CallerMentions(const std::string& text) const;

    // The kuv.ini the outgoing connections read, without any session key for the servers.
    quill::testing::TempDir directory;
    CKuvRequestContext caller;
    RecordingService serving;
    RecordingService* outgoing = nullptr;  // owned by the connection once attached
    RecordingConnection connection;
    KuvDriverParts parts{};
};

}  // namespace table_cursor_tests
