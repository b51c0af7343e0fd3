// Row conversion: a column of every server type, filled through the client library, fetched
// into the value each is described as, and compared with what the store file holds.
#include <memory>

#include "sqldriver/sqlserver/sqlsrv_cursor.h"
#include "sqldriver/sqlserver/sqlsrv_statement.h"
#include "sqldriver/syntax/statement_code.h"
#include "sqldriver/types/bit_string.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/date.h"
#include "sqldriver/types/decimal.h"
#include "sqldriver/types/double.h"
#include "sqldriver/types/integer.h"
#include "sqldriver/types/numeric.h"
#include "sqldriver/types/real.h"
#include "sqldriver/types/smallint.h"
#include "sqldriver/types/time_value.h"
#include "sqldriver/types/timestamp.h"
#include "sqlsrv_fixture.h"

namespace sqlsrv_testing {
namespace {

// Takes the string over, marks it varying and hands it back as the base class, so a row of the
// table below can build a varying type in one expression.
std::unique_ptr<CKuvValue> Varying(std::unique_ptr<CKuvCharString> value) {
    value->SetVarying();
    return value;
}

// The length counts bits, not bytes: a varbinary(4) column is described with 32.
std::unique_ptr<CKuvValue> VaryingBits(std::uint32_t length) {
    auto value = std::make_unique<CKuvBitString>(length);
    value->SetVarying();
    return value;
}

class Conversion : public SqlSrvTest {
  protected:
    void SetUp() override {
        WriteServerIni("AUTOCOMMIT = ON\n");
        ASSERT_EQ(Connect(), 0);
    }
    // The row of `select` fetched into `types` through a forward cursor: the code raised.
    EKuvErrorCode FetchInto(const std::string& select,
                            const std::vector<std::unique_ptr<CKuvValue>>& types) {
        // Only borrowed pointers go into this list. The caller's `types` keeps the values alive
        // and must outlast the fetch.
        std::vector<const CKuvValue*> described;
        for (const auto& type : types) described.push_back(type.get());
        CKuvStatementBase* statement = nullptr;
        connection->AllocateStatement(&statement);
        // The code is set before Prepare, since the statement must count as a query for
        // AllocateCursor to give it a cursor.
        context.SetStatementCode(kKuvStatementCursorSpec);
        const CKuvUcStr text(select.c_str());
        statement->Prepare(&text);
        Describe(described);
        CKuvCursorBase* cursor = nullptr;
        statement->AllocateCursor(&cursor, nullptr, 0, 0);
        // Open and Fetch share one RaisedBy, so the code returned does not tell which of the two
        // raised it.
        const EKuvErrorCode raised = RaisedBy([&] {
            cursor->Open();
            cursor->Fetch(kKuvFetchNext, 0);
        });
        // Reached whether or not the fetch raised, so a refused row leaves no statement behind.
        // The cursor goes with its statement, and the fetched values stay readable through RowText
        // after the return.
        connection->FreeStatement(&statement);
        return raised;
    }
};

TEST_F(Conversion, EveryServerTypeIntoItsDescribedValue) {
    // The type decides the text as much as the column does: 'ab' in char(4) comes back padded to
    // four characters, 0x0A in binary(2) is filled on the right to 0A00, .250 seconds in a time of
    // one decimal reads .2, and a datetime fetched into an integer gives NULL without raising a
    // code.
    const struct {
        const char* declared;
        const char* literal;
        std::unique_ptr<CKuvValue> type;
        const char* fetched;
    } columns[] = {
        // Bit strings print in hexadecimal: the one bit 1 reads "8".
        {"tinyint", "7", std::make_unique<CKuvSmallint>(), "7"},
        {"smallint", "-300", std::make_unique<CKuvSmallint>(), "-300"},
        {"int", "123456", std::make_unique<CKuvInteger>(), "123456"},
        {"int NULL", "-5", std::make_unique<CKuvInteger>(), "-5"},
        {"int NULL", "NULL", std::make_unique<CKuvInteger>(), "NULL"},
        {"real", "0.5", std::make_unique<CKuvReal>(), "0.5"},
        {"float", "-2.25", std::make_unique<CKuvDouble>(), "-2.25"},
        {"float NULL", "1e10", std::make_unique<CKuvDouble>(), "10000000000"},
        {"money", "12.5", std::make_unique<CKuvNumeric>(18, 4), "12.5"},
        {"smallmoney", "-1.5", std::make_unique<CKuvNumeric>(18, 4), "-1.5"},
        {"money NULL", "-1234567.25", std::make_unique<CKuvNumeric>(18, 4), "-1234567.25"},
        {"decimal(10,2)", "123.45", std::make_unique<CKuvDecimal>(10, 2), "123.45"},
        {"numeric(8,3) NULL", "-0.125", std::make_unique<CKuvNumeric>(8, 3), "-0.125"},
        {"char(4)", "'ab'", std::make_unique<CKuvCharString>(4), "ab  "},
        {"varchar(10)", "''", Varying(std::make_unique<CKuvCharString>(10)), " "},
        {"varchar(10) NULL", "'it''s'", Varying(std::make_unique<CKuvCharString>(10)), "it's"},
        {"binary(2)", "0x0A", std::make_unique<CKuvBitString>(16), "0A00"},
        {"varbinary(4) NULL", "0x0AFF", VaryingBits(32), "0AFF"},
        {"bit", "1", std::make_unique<CKuvBitString>(1), "8"},
        {"bit", "0", std::make_unique<CKuvBitString>(1), "0"},
        {"datetime", "'19950608 10:15:30.500'", std::make_unique<CKuvTimestamp>(3),
         "1995-06-08 10:15:30.5"},
        {"datetime", "'19950608 10:15:30.500'", std::make_unique<CKuvTime>(0), "10:15:30"},
        {"datetime NULL", "'19950608 10:15:30.250'", std::make_unique<CKuvTime>(1), "10:15:30.2"},
        {"datetime", "'19991231 23:59:59.997'", std::make_unique<CKuvDate>(), "1999-12-31"},
        {"smalldatetime", "'20000229 08:30:00'", std::make_unique<CKuvTimestamp>(0),
         "2000-02-29 08:30:00"},
        {"datetime", "'19950608 10:15:30'", std::make_unique<CKuvInteger>(), "NULL"},
        {"text NULL", "NULL", Varying(std::make_unique<CKuvCharString>(1)), "NULL"},
        {"image NULL", "NULL", Varying(std::make_unique<CKuvCharString>(1)), "NULL"},
    };
    // All columns go into one table and one row. Column i is named c<i> in all three texts, so
    // position i of the fetched row belongs to columns[i].
    std::string create = "create table f (", insert = "insert into f values (", names;
    std::vector<std::unique_ptr<CKuvValue>> types;
    for (std::size_t i = 0; i < std::size(columns); ++i) {
        const std::string name = "c" + std::to_string(i);
        create += (i ? ", " : "") + name + " " + columns[i].declared;
        // The literal is made a std::string first, because two plain character pointers cannot be
        // joined with +.
        insert += (i ? ", " : "") + std::string(columns[i].literal);
        names += (i ? ", " : "") + name;
        // The array is const, so its pointers cannot be moved out; each type is cloned and the
        // copy is owned by `types`.
        types.push_back(std::unique_ptr<CKuvValue>(columns[i].type->Clone()));
    }
    ASSERT_EQ(Run((create + ")").c_str(), kKuvStatementCreateTable), 0);
    ASSERT_EQ(Run((insert + ")").c_str(), kKuvStatementInsert), 0);
    ASSERT_EQ(FetchInto("select " + names + " from f", types), 0);
    for (std::size_t i = 0; i < std::size(columns); ++i) {
        EXPECT_EQ(RowText(static_cast<int>(i)), columns[i].fetched)
            << columns[i].declared << " " << columns[i].literal;
    }
    // What the store file holds agrees for the exact and the character columns.
    EXPECT_EQ(Sqlite("master", "select c0, c1, c2, c3, c8, c11, c12, c15 from f"),
              "7|-300|123456|-5|12.5|123.45|-0.125|it's\n");
}

TEST_F(Conversion, TextAndImageValuesAreRefusedNotLost) {
    ASSERT_EQ(Run("create table g (t text NULL, i image NULL)", kKuvStatementCreateTable), 0);
    ASSERT_EQ(Run("insert into g values ('long', 0x01)", kKuvStatementInsert), 0);
    // Each column is fetched by itself, so that the refusal of one cannot hide a missing refusal
    // of the other.
    for (const char* column : {"t", "i"}) {
        std::vector<std::unique_ptr<CKuvValue>> types;
        // The same described type accepts a NULL text or image in the test above, so it is the
        // value that is refused here, not the type of the column.
        types.push_back(Varying(std::make_unique<CKuvCharString>(1)));
        EXPECT_EQ(FetchInto(std::string("select ") + column + " from g", types), 2560) << column;
        EXPECT_EQ(TakeCodes(), std::vector<EKuvErrorCode>{2560});
        // A refused fetch must not leave its result open on the connection, or the next pass would
        // start with it pending.
        EXPECT_FALSE(connection->ResultPending());
    }
}

}  // namespace
}  // namespace sqlsrv_testing
