// Preparing literals and user values against a session: the evaluated value, its character set,
// collation and derivation, the session's time-zone displacement, the descriptor's type.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sqldriver/runtime/identifier.h"
#include "sqldriver/syntax/literal.h"
#include "sqldriver/syntax/prepare_attrs.h"
#include "sqldriver/syntax/prepare_context.h"
#include "sqldriver/syntax/session_settings.h"
#include "sqldriver/syntax/tests/node_fixture.h"
#include "sqldriver/syntax/user_value.h"
#include "sqldriver/types/bit_string.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/day_time_interval.h"
#include "sqldriver/types/double.h"
#include "sqldriver/types/integer.h"
#include "sqldriver/types/tests/raised.h"
#include "sqldriver/types/tests/string_fixture.h"
#include "sqldriver/types/time_value.h"
#include "sqldriver/types/timestamp.h"

namespace {

using kuv_syntax_test::Sql;
using kuv_syntax_test::Text;
using kuv_value_test::Literal;
using kuv_value_test::Of;
using kuv_value_test::TypeName;

// A session of settings the test chooses, which records the sets it is asked collations for.
class TestSession : public CKuvSessionSettings {
  public:
    // The leading 1 is the sign flag, followed by days, hours, minutes and seconds, so the zone is
    // minus five hours thirty minutes. TimesTakeTheSessionsDisplacement expects exactly this as
    // -05:30 in its texts.
    TestSession() : zone_(kKuvHourToMinute, 2) { zone_.SetFields(1, 0, 5, 30, 0); }

    CKuvIdentifier& Catalog() override { return catalog_; }
    CKuvIdentifier& Schema() override { return schema_; }
    CKuvIdentifier& CharSetName() override { return charset_; }
    CKuvDayTimeInterval& TimeZone() override { return zone_; }
    CKuvUcStr& Authorization() override { return authorization_; }
    const CKuvUcStr& UserName() const override { return user_; }
    // Answers the same collation for every set and notes the set's name in call order. A test can
    // thus tell both that the collation came from the session and which set it was asked for.
    void DefaultCollationName(const CKuvUcStr& set, CKuvUcStr& name) override {
        asked.push_back(Text(set));
        name = "unicode";
    }

    // Grows for as long as the session lives, so a test that compares the whole list needs a new
    // session for each case.
    std::vector<std::string> asked;
    // Public so that a test can choose the session's set before it prepares a node.
    CKuvIdentifier charset_;
    // Differs from user_ on purpose of the checks: NamesAndValues can tell by the text alone which
    // of the two accessors a user value read.
    CKuvUcStr authorization_ = "ADMIN";
    CKuvUcStr user_ = "alice";

  private:
    CKuvIdentifier catalog_, schema_;
    CKuvDayTimeInterval zone_;
};

// Owns the prepared node and its descriptor, but not the value, which is a plain pointer that
// nothing here deletes. Tests read it while the struct, and so the node, is still alive.
struct Prepared {
    std::unique_ptr<CKuvNode> node;
    std::unique_ptr<CKuvColumnDesc> desc;
    CKuvValue* value = nullptr;  // what the prepared node evaluates to
};

// Prepares the node and evaluates the result under one context. That context ends with the call,
// so a test that goes on working with the prepared node builds another one. A raise is reported as
// a test failure and leaves the matching member null, which is why callers assert on the value
// before they use it.
Prepared prepare(CKuvNode& node, TestSession& session) {
    CKuvPrepareContext context(&session, nullptr, nullptr);
    CKuvPrepareAttrs attrs;
    CKuvColumnDesc* desc = nullptr;
    Prepared prepared;
    EXPECT_EQ(Raised([&] { prepared.node.reset(node.PrepareValue(&desc, context, &attrs)); }), 0);
    // The descriptor comes back through a plain pointer, and the caller has to own it. It is taken
    // over here even if the call raised, when it may still be null.
    prepared.desc.reset(desc);
    // Without this test a failed preparing would end in a null dereference instead of a reported
    // failure.
    if (prepared.node) {
        EXPECT_EQ(Raised([&] { prepared.value = prepared.node->EvaluateValue(context); }), 0);
    }
    return prepared;
}

// The literal takes the value over: callers pass a released pointer or a bare new and do not
// delete it themselves.
CKuvLiteral literal_of(CKuvValue* value) {
    CKuvLiteral literal;
    literal.SetValue(value);
    return literal;
}

TEST(LiteralPrepareTest, NumbersEvaluateAsDoubleAndDescribeTheirOwnType) {
    TestSession session;
    CKuvLiteral five = literal_of(Of<CKuvInteger>("5")().release());
    const Prepared p = prepare(five, session);
    ASSERT_NE(p.value, nullptr);
    // The value is converted and the description is not: the integer 5 evaluates to the double
    // 5.0, while the descriptor still says INTEGER and the node still prints 5 with no fraction or
    // exponent.
    EXPECT_EQ(p.value->GetTypeCode(), kKuvTypeDouble);
    double x = 0;
    EXPECT_EQ(p.value->GetDouble(&x), 1);
    EXPECT_EQ(x, 5.0);
    ASSERT_NE(p.desc->GetType(), nullptr);
    EXPECT_EQ(TypeName(*p.desc->GetType()), "INTEGER");
    EXPECT_EQ(p.node->Kind(), kKuvNodeLiteral);
    EXPECT_EQ(Sql(*p.node), "5");
    CKuvPrepareContext context(&session, nullptr, nullptr);
    // Both answers differ from the node base's defaults, which are -1 for the table index and 0
    // for the access class.
    EXPECT_EQ(p.node->TableIndex(), -2);
    EXPECT_EQ(p.node->AccessClass(nullptr, context), 5);

    // A prepared literal's copy evaluates to a value of its own; preparing it again works.
    std::unique_ptr<CKuvNode> clone(p.node->Clone());
    // The clone is evaluated without being prepared first, so cloning has to carry the prepared
    // state along. The pointers must differ, or two nodes would share one value.
    CKuvValue* copied = clone->EvaluateValue(context);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, p.value);
    EXPECT_EQ(copied->GetDouble(&x), 1);
    EXPECT_EQ(x, 5.0);
    const Prepared again = prepare(*clone, session);
    EXPECT_EQ(again.value->GetTypeCode(), kKuvTypeDouble);
}

TEST(LiteralPrepareTest, CharacterLiteralsTakeTheIntroducersOrTheSessionsSet) {
    struct Case {
        const char* what;
        bool introducer;
        const char* session_set;
        int derivation;
        std::vector<std::string> asked;  // the sets whose default collation was taken
        const char* type;
    };
    // The session's set is an identifier, upper-cased; the introducer's set keeps its case.
    const Case cases[] = {
        {"introducer", true, "", 1, {"ascii"}, "CHARACTER(4) CHARACTER SET ascii"},
        {"introducer over session",
         true,
         "ascii",
         1,
         {"ascii"},
         "CHARACTER(4) CHARACTER SET ascii"},
        {"session set", false, "ascii", 0, {"ASCII"}, "CHARACTER(4) CHARACTER SET ASCII"},
        {"neither", false, "", 0, {}, "CHARACTER(4)"},
    };
    for (const Case& c : cases) {
        // A new session for each case keeps `asked` free of the sets that earlier cases requested.
        TestSession session;
        session.charset_ = CKuvIdentifier(c.session_set);
        auto* value = new CKuvCharString(kuv_string_test::Chars("It's", 4));
        // The introducer is part of the value, so it has to be set before the literal takes the
        // value over.
        if (c.introducer) value->SetCharacterSet(CKuvUcStr("ascii"));
        CKuvLiteral literal = literal_of(value);
        const Prepared p = prepare(literal, session);
        const auto* text = dynamic_cast<const CKuvCharString*>(p.value);
        ASSERT_NE(text, nullptr) << c.what;
        EXPECT_EQ(text->GetLength(), 4) << c.what;
        // The apostrophe is doubled only in the SQL text; the value itself still has four
        // characters.
        EXPECT_EQ(Literal(*text), "'It''s'") << c.what;
        // The derivation tells where the set came from: 1 when the literal names it by an
        // introducer, 0 when it does not, whether or not the session supplies one.
        EXPECT_EQ(text->GetDerivation(), c.derivation) << c.what;
        EXPECT_EQ(session.asked, c.asked) << c.what;
        // The case that expects no request has no first element to compare with, so it must not
        // reach the index below.
        if (!c.asked.empty()) {
            EXPECT_EQ(Text(text->GetCollationName()), "unicode") << c.what;
            EXPECT_EQ(Text(text->GetCharacterSetName()), c.asked[0]) << c.what;
        }
        // The descriptor: the result's type, NULL.
        ASSERT_NE(p.desc->GetType(), nullptr) << c.what;
        EXPECT_EQ(p.desc->GetType()->IsNull(), 1) << c.what;
        EXPECT_EQ(TypeName(*p.desc->GetType()), c.type) << c.what;
    }
}

// A session set that cannot be loaded fails the preparing, which leaves nothing behind.
TEST(LiteralPrepareTest, AFailedPrepareLeavesNoNodeAndNoDescription) {
    TestSession session;
    session.charset_ = CKuvIdentifier("NO_SUCH_SET");
    CKuvLiteral literal = literal_of(new CKuvCharString(kuv_string_test::Chars("a", 1)));
    CKuvPrepareContext context(&session, nullptr, nullptr);
    CKuvColumnDesc* desc = nullptr;
    CKuvNode* node = nullptr;
    // Calls PrepareValue directly, because prepare() would count the expected raise as a failure.
    // Both pointers start null and must stay so, since after a raise the caller has nothing it
    // could know to delete.
    EXPECT_NE(Raised([&] { node = literal.PrepareValue(&desc, context, nullptr); }), 0);
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(desc, nullptr);
}

TEST(LiteralPrepareTest, BitLiteralsKeepTheirLength) {
    TestSession session;
    CKuvLiteral bits = literal_of(new CKuvBitString(kuv_string_test::Bits("101")));
    const Prepared p = prepare(bits, session);
    ASSERT_NE(p.value, nullptr);
    // Unlike a number, a bit string is not converted by preparing: three digits stay BIT(3).
    EXPECT_EQ(TypeName(*p.value), "BIT(3)");
    EXPECT_EQ(kuv_string_test::Digits(static_cast<const CKuvBitString&>(*p.value)), "101");
    EXPECT_EQ(p.desc->GetType()->IsNull(), 1);
}

TEST(LiteralPrepareTest, TimesTakeTheSessionsDisplacement) {
    TestSession session;
    CKuvLiteral time = literal_of(Of<CKuvTime>("12:00:00")().release());
    const Prepared t = prepare(time, session);
    ASSERT_NE(t.value, nullptr);
    // The displacement is attached and the clock is not shifted: 12:00:00 stays 12:00:00 and gains
    // -05:30.
    EXPECT_EQ(Literal(*t.value), "TIME '12:00:00-05:30'");
    EXPECT_EQ(TypeName(*t.desc->GetType()), "TIME");  // the literal's own type

    // Half an hour before midnight on a leap day, any shift by the displacement would show. Adding
    // 5:30, for instance, would carry the date to 2024-03-01.
    CKuvLiteral stamp = literal_of(Of<CKuvTimestamp>("2024-02-29 23:30:00", 0)().release());
    const Prepared s = prepare(stamp, session);
    ASSERT_NE(s.value, nullptr);
    EXPECT_EQ(Literal(*s.value), "TIMESTAMP '2024-02-29 23:30:00-05:30'");
}

TEST(LiteralPrepareTest, ALiteralWithoutValueCannotPrepare) {
    TestSession session;
    CKuvLiteral empty;
    CKuvPrepareContext context(&session, nullptr, nullptr);
    CKuvColumnDesc* desc = nullptr;
    CKuvNode* node = nullptr;
    // This is the same code that the node base raises for operations a class does not support.
    EXPECT_EQ(Raised([&] { node = empty.PrepareValue(&desc, context, nullptr); }),
              kKuvErrFeatureNotSupported);
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(desc, nullptr);
}

TEST(LiteralPrepareTest, BoundLiteralsEvaluateTheirBinding) {
    TestSession session;
    CKuvPrepareContext context(&session, nullptr, nullptr);
    // The binding is borrowed, not owned. Declared before the literal and its clone, this object
    // is destroyed after both of them.
    CKuvInteger held;
    held.SetLong(3);
    CKuvBoundLiteral bound;
    // The literal's own value, 1, differs from the bound 3, and the checks compare addresses, so
    // only the bound object itself can pass.
    bound.SetValue(Of<CKuvInteger>("1")().release());
    bound.SetBinding(&held);
    EXPECT_EQ(bound.EvaluateValue(context), &held);
    std::unique_ptr<CKuvBoundLiteral> clone(bound.Clone());
    // Cloning copies the pointer to the binding, so the original and the clone see the same
    // object. A prepared plain literal differs here: its clone has a value of its own.
    EXPECT_EQ(clone->EvaluateValue(context), &held);
}

TEST(UserValuePrepareTest, NamesAndValues) {
    struct Case {
        int which;
        const char* column;
        std::string value;
    };
    // The first two kinds read the session's authorization and the third its user name. The last
    // gives a fixed text that is neither of the session's names.
    const Case cases[] = {
        {kKuvUser, "User", "ADMIN"},
        {kKuvCurrentUser, "User", "ADMIN"},
        {kKuvSessionUser, "Session User", "alice"},
        {kKuvSystemUser, "System User", "SYSTEM_USER"},
    };
    for (const Case& c : cases) {
        TestSession session;
        CKuvUserValue user;
        user.SetWhich(c.which);
        const Prepared p = prepare(user, session);
        ASSERT_NE(p.value, nullptr) << c.column;
        // Only the leading characters are compared, five for ADMIN, because the type is
        // CHARACTER(32) and the value may go on after the name.
        EXPECT_EQ(kuv_string_test::Seen(*p.value).substr(0, c.value.size()), c.value);
        EXPECT_EQ(TypeName(*p.desc->GetType()), "CHARACTER(32)");
        EXPECT_EQ(Text(p.desc->GetName().Text()), c.column);
        EXPECT_EQ(p.desc->GetName().IsDelimited(), 1);
        EXPECT_EQ(p.node->TableIndex(), -2);
    }
}

}  // namespace
