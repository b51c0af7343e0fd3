// The data-type rule: each type's defaults and limits, the parameters its value carries, domain
// and named binary types, and each error code with a text that raises it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sqldriver/parser/tests/value_fixture.h"
#include "sqldriver/runtime/charset.h"
#include "sqldriver/syntax/data_type_node.h"
#include "sqldriver/syntax/table_name.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/value.h"

namespace {

using kuv_parser_test::RunRule;
using kuv_parser_test::SqlOf;
using kuv_value_test::Text;
using Probe = CKuvParserProbe;

// Checks the data-type rule by running it on short texts and comparing the tree, the token it
// stopped at and the error code with a table. Accepted types go through a table of these records,
// with two helpers picking the getter that suits each type. Character sets, domains, interval
// codes and named binary types need their own checks and are handled case by case. Refused texts
// have a second table that pairs each one with its code.
struct TypeCase {
    const char* text;
    int type_code;
    int length;  // the length, precision or leading precision; -1 for a type without one
    int scale;   // GetScale, or the fractional precision of an interval
    const char* name;
};

// Picks the getter by type, as strings, intervals and datetimes each keep their number in a
// different place. DATE, INTEGER and the like would fall through to GetPrecision, but their -1 in
// the table keeps them from getting here.
int length_of(const CKuvValue& type) {
    if (type.IsCharString() || type.IsBitString()) return type.GetLength();
    if (type.IsInterval()) return type.GetLeadingPrecision();
    switch (type.GetDatetimeCode()) {
        case kKuvTime:
        case kKuvTimeWithZone:
            return type.GetTimePrecision();
        case kKuvTimestamp:
        case kKuvTimestampWithZone:
            return type.GetTimestampPrecision();
        default:
            return type.GetPrecision();
    }
}

// For INTERVAL DAY(3) TO SECOND(4) this is the 4, while length_of gives the 3.
int scale_of(const CKuvValue& type) {
    return type.IsInterval() ? type.GetFractionalPrecision() : type.GetScale();
}

// A name in the table shows a length only if the text gave one: CHAR has length 1 but prints as
// CHARACTER, whereas VARCHAR(1) keeps its (1). The largest accepted values stand here, such as 256
// and 2048, and the values one above them are in the error test.
TEST(DataTypeTest, DefaultsAndLimits) {
    const TypeCase cases[] = {
        {"CHAR", kKuvTypeCharacter, 1, 0, "CHARACTER"},
        {"CHARACTER(256)", kKuvTypeCharacter, 256, 0, "CHARACTER(256)"},
        {"VARCHAR(10)", kKuvTypeCharacterVarying, 10, 0, "CHARACTER VARYING(10)"},
        {"CHAR VARYING(3)", kKuvTypeCharacterVarying, 3, 0, "CHARACTER VARYING(3)"},
        {"VARCHAR(1)", kKuvTypeCharacterVarying, 1, 0, "CHARACTER VARYING(1)"},  // read back
        {"NATIONAL CHARACTER(4)", kKuvTypeCharacter, 4, 0, "NATIONAL CHARACTER(4)"},
        {"NCHAR", kKuvTypeCharacter, 1, 0, "NATIONAL CHARACTER"},
        {"NCHAR VARYING(20)", kKuvTypeCharacterVarying, 20, 0, "NATIONAL CHARACTER VARYING(20)"},
        {"BIT", kKuvTypeBit, 1, 0, "BIT"},
        {"BIT(2048)", kKuvTypeBit, 2048, 0, "BIT(2048)"},
        {"BIT VARYING(8)", kKuvTypeBitVarying, 8, 0, "BIT VARYING(8)"},
        {"BIT VARYING(1)", kKuvTypeBitVarying, 1, 0, "BIT VARYING(1)"},
        {"DATE", kKuvTypeDatetime, -1, 0, "DATE"},
        {"TIME", kKuvTypeDatetime, 0, 0, "TIME"},
        {"TIME(6) WITH TIME ZONE", kKuvTypeDatetime, 6, 0, "TIME(6) WITH TIME ZONE"},
        {"TIMESTAMP", kKuvTypeDatetime, 6, 0, "TIMESTAMP"},
        {"TIMESTAMP(0)", kKuvTypeDatetime, 0, 0, "TIMESTAMP(0)"},
        {"DECIMAL", kKuvTypeDecimal, 12, 0, "DECIMAL"},
        {"DEC(10,2)", kKuvTypeDecimal, 10, 2, "DECIMAL(10,2)"},
        {"DECIMAL(32,32)", kKuvTypeDecimal, 32, 32, "DECIMAL(32,32)"},
        {"NUMERIC", kKuvTypeNumeric, 12, 0, "NUMERIC"},
        {"NUMERIC(5)", kKuvTypeNumeric, 5, 0, "NUMERIC(5)"},
        {"INT", kKuvTypeInteger, -1, 0, "INTEGER"},
        {"INTEGER", kKuvTypeInteger, -1, 0, "INTEGER"},
        {"SMALLINT", kKuvTypeSmallint, -1, 0, "SMALLINT"},
        {"FLOAT", kKuvTypeFloat, 16, 0, "FLOAT"},
        {"FLOAT(32)", kKuvTypeFloat, 32, 0, "FLOAT(32)"},
        {"REAL", kKuvTypeReal, -1, 0, "REAL"},
        {"DOUBLE", kKuvTypeDouble, -1, 0, "DOUBLE PRECISION"},
        {"DOUBLE PRECISION", kKuvTypeDouble, -1, 0, "DOUBLE PRECISION"},
        {"INTERVAL YEAR", kKuvTypeInterval, 4, 0, "INTERVAL YEAR"},
        {"INTERVAL YEAR(2) TO MONTH", kKuvTypeInterval, 2, 0, "INTERVAL YEAR(2) TO MONTH"},
        {"INTERVAL DAY(3) TO SECOND(4)", kKuvTypeInterval, 3, 4, "INTERVAL DAY(3) TO SECOND(4)"},
        {"INTERVAL SECOND(6,8)", kKuvTypeInterval, 6, 8, "INTERVAL SECOND(6,8)"},
    };
    for (const TypeCase& c : cases) {
        const Probe::Outcome out = RunRule(Probe::kDataType, c.text);
        // Stops the test, since a failed parse has no tree for the lines below to use.
        ASSERT_EQ(out.error, 0) << c.text;
        // The rule must have consumed the whole text and not just a valid beginning.
        EXPECT_EQ(out.end, kKuvTokenEnd) << c.text;
        auto* node = dynamic_cast<CKuvDataTypeNode*>(out.tree.get());
        ASSERT_NE(node, nullptr) << c.text;
        // Refers into the tree that out owns, so it is valid only within this pass of the loop.
        const CKuvValue& type = *node->TypeValue();
        EXPECT_EQ(type.GetTypeCode(), c.type_code) << c.text;
        if (c.length >= 0) {
            EXPECT_EQ(length_of(type), c.length) << c.text;
        }
        EXPECT_EQ(scale_of(type), c.scale) << c.text;
        // The printed form is normalised: DEC(10,2) comes back as DECIMAL(10,2) and INT as
        // INTEGER.
        EXPECT_EQ(SqlOf(*node), c.name) << c.text;
    }
}

TEST(DataTypeTest, MarksCodesAndCharacterSets) {
    auto type_of = [](const char* text) {
        Probe::Outcome out = RunRule(Probe::kDataType, text);
        // EXPECT is needed here, because the ASSERT macros return without a value and this lambda
        // returns the outcome.
        EXPECT_EQ(out.error, 0) << text;
        return out;
    };
    {
        const Probe::Outcome out = type_of("INTERVAL DAY(3) TO SECOND(4)");
        // The code stands for the pair of fields: DAY TO SECOND is 10, and the single field YEAR
        // below is 1.
        EXPECT_EQ(dynamic_cast<CKuvDataTypeNode*>(out.tree.get())->GetIntervalCode(), 10);
    }
    {
        const Probe::Outcome out = type_of("INTERVAL YEAR");
        EXPECT_EQ(dynamic_cast<CKuvDataTypeNode*>(out.tree.get())->GetIntervalCode(), 1);
    }
    {
        // Static, so that the object passed to KuvRegisterCharSet outlives the test. The second
        // static runs the registration once, even if the test is repeated within one process.
        static KuvCharSet typeset{};
        static const bool registered = [] {
            std::strcpy(typeset.name, "TYPESET");
            KuvRegisterCharSet(&typeset);
            return true;
        }();
        ASSERT_TRUE(registered);
        const Probe::Outcome out = type_of("CHARACTER(5) CHARACTER SET typeset");
        const auto* text = dynamic_cast<const CKuvCharString*>(
            dynamic_cast<CKuvDataTypeNode*>(out.tree.get())->TypeValue());
        ASSERT_NE(text, nullptr);
        // The set is written in lower case in the text and found under its upper-case name.
        EXPECT_EQ(Text(text->GetCharacterSetName()), "TYPESET");
        EXPECT_EQ(text->IsNational(), 0);
    }
    {
        // A national type takes no CHARACTER SET clause. The rule ends without an error and stops
        // at the word CHARACTER.
        const Probe::Outcome out = type_of("NCHAR VARYING(20) CHARACTER SET x");
        EXPECT_EQ(out.end, kKuvTokenCharacter);  // left for the caller
        const auto* text = dynamic_cast<const CKuvCharString*>(
            dynamic_cast<CKuvDataTypeNode*>(out.tree.get())->TypeValue());
        EXPECT_EQ(text->IsNational(), 1);
        EXPECT_EQ(text->IsVarying(), 1);
    }
    {
        const Probe::Outcome out = type_of("TIMESTAMP WITH TIME ZONE");
        EXPECT_EQ(dynamic_cast<CKuvDataTypeNode*>(out.tree.get())->GetDatetimeCode(),
                  kKuvTimestampWithZone);
    }
    {
        // A name that is no built-in type is read as a domain, here with catalog and schema, and
        // its parts are folded to upper case.
        const Probe::Outcome out = type_of("cat.sch.money");
        auto* domain = dynamic_cast<CKuvDomainRef*>(out.tree.get());
        ASSERT_NE(domain, nullptr);
        EXPECT_EQ(Text(domain->GetDomain()->GetCatalog().Text()), "CAT");
        EXPECT_EQ(SqlOf(*domain), "CAT.SCH.MONEY");
    }
    {
        // A period followed by a name gives a named binary type; the error test shows that a
        // period alone is refused with 14142.
        const Probe::Outcome out = type_of(".picture");
        auto* node = dynamic_cast<CKuvDataTypeNode*>(out.tree.get());
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->TypeCode(), kKuvTypeNamedBinary);
    }
}

// Several texts go just one past a limit: CHAR(257), BIT(2049), FLOAT(33) and TIME(7). In DECIMAL
// the precision and the scale have separate codes, so DECIMAL(40) gives 14143 and DECIMAL(10,40)
// gives 14145. The varying types have no default length, which is why a bare VARCHAR is refused
// while a bare CHAR is not.
TEST(DataTypeTest, EachErrorCodeHasItsText) {
    const struct {
        const char* text;
        EKuvErrorCode code;
    } cases[] = {
        {"CHAR(257)", 14143},
        {"BIT(2049)", 14143},
        {"CHAR(-1)", 14143},
        {"CHAR(1.5)", 14143},
        {"DECIMAL(40)", 14143},
        {"FLOAT(33)", 14143},
        {"TIME(7)", 14143},
        {"TIMESTAMP(x)", 14143},
        {"DECIMAL(10;2)", 14144},
        {"DECIMAL(10,40)", 14145},
        {"NUMERIC(10,-1)", 14145},
        {"CHAR(5", 14092},
        {"DECIMAL(5,2", 14092},
        {"CHARACTER VARYING", 14147},
        {"BIT VARYING", 14147},
        {"VARCHAR", 14147},
        {"NCHAR VARYING 3", 14147},
        {"TIMESTAMP WITH ZONE", 14146},
        {"TIME WITH TIME", 14146},
        {"NATIONAL VARCHAR(3)", 14141},
        {"CHAR(3) CHARACTER x", 14197},
        {"CHAR(3) CHARACTER SET 5", 14126},
        {"5", 14142},
        {".", 14142},
        {"", 14142},
        {"INTERVAL", 8718},
        {"INTERVAL DAY(7)", 8718},
        {"INTERVAL YEAR TO SECOND", 8718},
    };
    for (const auto& c : cases) {
        const Probe::Outcome out = RunRule(Probe::kDataType, c.text);
        EXPECT_EQ(out.error, c.code) << c.text;
        // A refused text must not hand back a partly built tree.
        EXPECT_EQ(out.tree, nullptr) << c.text;
    }
}

}  // namespace
