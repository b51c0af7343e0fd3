// The core nodes and the list nodes: their SQL text, deep copies that outlive the original, the
// printing frame that empties the text when a child raises, and Detach's default.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sqldriver/syntax/node_classes.h"
#include "sqldriver/syntax/node_factory.h"
#include "sqldriver/syntax/tests/node_fixture.h"
#include "sqldriver/syntax/tests/print_checks.h"
#include "sqldriver/types/bit_string.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/date.h"
#include "sqldriver/types/day_time_interval.h"
#include "sqldriver/types/decimal.h"
#include "sqldriver/types/double.h"
#include "sqldriver/types/float.h"
#include "sqldriver/types/integer.h"
#include "sqldriver/types/numeric.h"
#include "sqldriver/types/real.h"
#include "sqldriver/types/smallint.h"
#include "sqldriver/types/tests/raised.h"
#include "sqldriver/types/timestamp.h"
#include "sqldriver/types/year_month_interval.h"

namespace {

using kuv_syntax_test::Delimited;
using kuv_syntax_test::ListOf;
using kuv_syntax_test::Qualified;
using kuv_syntax_test::Sql;
using kuv_syntax_test::TextNode;
using kuv_value_test::Of;

using kuv_syntax_test::Maker;
using kuv_syntax_test::PrintCase;

// Checks the name, literal, column, type and list nodes against golden SQL, and checks what
// Detach, operand copying and the column-name lookups give. The small helpers build a node in one
// expression and hand it the parts it is to hold, so print_cases can be a table of makers and
// expected texts. Regular identifiers are written in lower case and expected in upper case, which
// shows the folding, while delimited ones keep their case. TextNode stands in for children whose
// own printing is not under test, and can be told to raise.
CKuvTableName* table(CKuvQualifiedName* name, CKuvIdentifier link) {
    auto* node = new CKuvTableName;
    node->SetQualifiedName(name);
    node->SetLinkName(link);
    return node;
}

// Takes a maker rather than a value. A null maker gives a literal without a value object, which
// prints "Literal", whereas Of<CKuvInteger>(nullptr) makes a value object that is null and prints
// "null". The release hands the value to the node.
CKuvLiteral* literal(std::function<kuv_value_test::Value()> value) {
    auto* node = new CKuvLiteral;
    node->SetValue(value ? value().release() : nullptr);
    return node;
}

CKuvUserValue* user(int which) {
    auto* node = new CKuvUserValue;
    node->SetWhich(which);
    return node;
}

CKuvDataTypeNode* type(CKuvValue* value) {
    auto* node = new CKuvDataTypeNode;
    node->SetType(value);
    return node;
}

// Changes a new value and returns the same pointer, so that a type needing a setter call can still
// be written inside a single expression.
template <class Value>
Value* with(Value* value, void (*change)(Value&)) {
    change(*value);
    return value;
}

// Wraps the items in a list node of the given class. Null items differ from an empty CKuvList:
// they leave the node without a list, and the rows below expect "*" from a select list, "ALL
// PRIVILEGES " from a privilege list and no text from several others.
template <class List>
CKuvNode* list(CKuvList* items) {
    auto* node = new List;
    node->SetList(items);
    return node;
}

// An identifier on the heap, for lists that hold bare names as their items.
CKuvIdentifier* name(const char* text) {
    return new CKuvIdentifier(text);
}

std::vector<PrintCase> print_cases() {
    // A row holds a description, a maker and the expected text. The makers are lambdas, so
    // building the table creates no nodes yet.
    return {
        // Names.
        {"catalog, schema, name", [] { return Qualified("c", "s", "t"); }, "C.S.T"},
        {"name only", [] { return Qualified("", "", "t"); }, "T"},
        {"catalog and name", [] { return Qualified("c", "", "t"); }, "C.T"},
        {"no parts", [] { return Qualified("", "", ""); }, ""},
        {"delimited with quotes",
         [] {
             // The name is set separately because it must be delimited. The quote inside a"b c is
             // doubled in the output, while the regular schema s folds to S.
             auto* q = Qualified("", "s", "");
             q->SetName(Delimited("a\"b c"));
             return q;
         },
         "S.\"a\"\"b c\""},
        {"character-set prefix",
         [] {
             // The second argument of Delimited is the character set, which prints as "_LATIN1"
             // directly before the opening quote.
             auto* q = Qualified("", "", "");
             q->SetName(Delimited("x", "LATIN1"));
             return q;
         },
         "_LATIN1\"x\""},
        {"table with link", [] { return table(Qualified("", "s", "t"), CKuvIdentifier("srv")); },
         "S.T@SRV"},
        {"link password masked",
         [] { return table(Qualified("", "", "t"), Delimited("srv/usr/secret")); },
         "T@\"srv/usr/*****\""},
        {"password with slashes masked",
         [] { return table(Qualified("", "", "t"), Delimited("srv/usr/a/b")); },
         "T@\"srv/usr/*****\""},
        {"link without password",
         [] { return table(Qualified("", "", "t"), Delimited("srv/usr")); }, "T@\"srv/usr\""},
        {"empty password", [] { return table(Qualified("", "", "t"), Delimited("srv/usr/")); },
         "T@\"srv/usr/\""},
        {"table without name", [] { return table(nullptr, CKuvIdentifier()); }, ""},
        // Literals, through the values' literal text.
        {"no value", [] { return literal(nullptr); }, "Literal"},
        {"numeric", [] { return literal(Of<CKuvNumeric>("3.5", 5u, 2u)); }, "3.5"},
        {"decimal", [] { return literal(Of<CKuvDecimal>("-2.5", 8u, 1u)); }, "-2.5"},
        {"integer", [] { return literal(Of<CKuvInteger>("42")); }, "42"},
        {"smallint", [] { return literal(Of<CKuvSmallint>("-7")); }, "-7"},
        {"float", [] { return literal(Of<CKuvFloat>("1.5", 10u)); }, "1.5"},
        {"real", [] { return literal(Of<CKuvReal>("0.25")); }, "0.25"},
        {"double", [] { return literal(Of<CKuvDouble>("1e300")); }, "1.E+300"},
        {"character", [] { return literal(Of<CKuvCharString>("It's", 5u)); }, "'It''s'"},
        {"null value", [] { return literal(Of<CKuvInteger>(nullptr)); }, "null"},
        {"date", [] { return literal(Of<CKuvDate>("2024-02-29")); }, "DATE '2024-02-29'"},
        {"timestamp", [] { return literal(Of<CKuvTimestamp>("2024-02-29 12:34:56.5")); },
         "TIMESTAMP '2024-02-29 12:34:56.5'"},
        {"year-month interval",
         [] { return literal(Of<CKuvYearMonthInterval>("1-2", kKuvYearToMonth)); },
         "INTERVAL '0001-02' YEAR TO MONTH"},
        {"day-time interval",
         [] { return literal(Of<CKuvDayTimeInterval>("4:05", kKuvHourToMinute)); },
         "INTERVAL '0004:05' HOUR TO MINUTE"},
        {"bound literal",
         [] {
             auto* bound = new CKuvBoundLiteral;
             bound->SetValue(Of<CKuvInteger>("7")().release());
             return bound;
         },
         "7"},
        // User values and VALUE.
        {"USER", [] { return user(kKuvUser); }, " USER "},
        {"CURRENT_USER", [] { return user(kKuvCurrentUser); }, " CURRENT_USER "},
        {"SESSION_USER", [] { return user(kKuvSessionUser); }, " SESSION_USER "},
        {"SYSTEM_USER", [] { return user(kKuvSystemUser); }, " SYSTEM_USER "},
        {"unknown user value", [] { return user(9); }, ""},
        {"VALUE", [] { return new CKuvDomainValue; }, " VALUE "},
        // Column references.
        {"qualified column with COLLATE",
         [] {
             // The collate child brings its own leading blank, so the expected text has one blank
             // after the column although the child's text starts with it.
             auto* ref = new CKuvColumnRef;
             ref->SetName(Qualified("", "s", "t"), CKuvIdentifier("c"));
             ref->SetCollate(new TextNode(" COLLATE X"));
             return ref;
         },
         "S.T.C COLLATE X"},
        {"bare column",
         [] {
             // Without a table name there is no dot, and the delimited column keeps its mixed case
             // inside quotes.
             auto* ref = new CKuvColumnRef;
             ref->SetColumnName(Delimited("Mixed"));
             return ref;
         },
         "\"Mixed\""},
        {"resolved column",
         [] {
             // Once resolved, a reference prints its row source and column indexes instead of its
             // names: 0 and 3 give "0.3", not "T.C".
             auto* ref = new CKuvResolvedColumnRef;
             ref->SetName(Qualified("", "", "t"), CKuvIdentifier("c"));
             ref->SetRowSourceIndex(0);
             ref->SetColumnIndex(3);
             return ref;
         },
         "0.3"},
        // Data types, at and off their defaults.
        {"CHARACTER", [] { return type(new CKuvCharString); }, "CHARACTER"},
        {"CHARACTER(5)", [] { return type(new CKuvCharString(5)); }, "CHARACTER(5)"},
        {"VARYING",
         [] {
             // The unary plus turns the lambda into a plain function pointer. Without it the
             // compiler could not deduce Value from the second argument of with().
             return type(with(
                 new CKuvCharString(20), +[](CKuvCharString& v) { v.SetVarying(); }));
         },
         "CHARACTER VARYING(20)"},
        {"NUMERIC", [] { return type(new CKuvNumeric); }, "NUMERIC"},
        {"DECIMAL(8,1)", [] { return type(new CKuvDecimal(8, 1)); }, "DECIMAL(8,1)"},
        {"FLOAT", [] { return type(new CKuvFloat); }, "FLOAT"},
        {"FLOAT(10)", [] { return type(new CKuvFloat(10)); }, "FLOAT(10)"},
        {"TIMESTAMP(0)", [] { return type(new CKuvTimestamp(0)); }, "TIMESTAMP(0)"},
        {"BIT(4)", [] { return type(new CKuvBitString(4)); }, "BIT(4)"},
        {"no type", [] { return type(nullptr); }, ""},
        {"domain",
         [] {
             auto* ref = new CKuvDomainRef;
             ref->SetDomain(Qualified("", "s", "d"));
             return ref;
         },
         "S.D"},
        {"no domain", [] { return new CKuvDomainRef; }, ""},
        // Lists.
        {"target list",
         [] {
             // The list supplies the leading " INTO " and a colon before each name.
             return list<CKuvTargetList>(ListOf({name("a"), name("b")}));
         },
         " INTO :A, :B"},
        {"no targets", [] { return list<CKuvTargetList>(nullptr); }, ""},
        {"constraint names",
         [] {
             // The second name has no schema, so a missing qualifier inside a list must leave no
             // stray dot.
             return list<CKuvConstraintNameList>(
                 ListOf({Qualified("", "s", "c1"), Qualified("", "", "c2")}));
         },
         "S.C1, C2"},
        {"table elements",
         [] {
             // The items have fixed text, so this row tests just what the list adds: the outer
             // parentheses and the ", " between items. The parentheses in "UNIQUE (A)" belong to
             // the item.
             return list<CKuvTableElementList>(
                 ListOf({new TextNode("A INTEGER"), new TextNode("UNIQUE (A)")}));
         },
         "(A INTEGER, UNIQUE (A))"},
        {"no table elements", [] { return list<CKuvTableElementList>(nullptr); }, ""},
        {"column constraints",
         [] {
             // Constraints are separated by a single blank, without a comma.
             return list<CKuvColumnConstraintList>(
                 ListOf({new TextNode("NOT NULL"), new TextNode("UNIQUE")}));
         },
         "NOT NULL UNIQUE"},
        {"domain constraints",
         [] {
             return list<CKuvDomainConstraintList>(
                 ListOf({new TextNode("CHECK (1)"), new TextNode("CHECK (2)")}));
         },
         "CHECK (1) CHECK (2)"},
        {"grantees",
         [] {
             // Grantees are joined by a bare comma, unlike the column names further down, which
             // get a comma and a blank.
             return list<CKuvGranteeList>(ListOf({name("u"), name("v")}));
         },
         "U,V"},
        {"PUBLIC alone", [] { return list<CKuvGranteeList>(ListOf({nullptr})); }, " PUBLIC"},
        {"PUBLIC first",
         [] {
             // A null item stands for PUBLIC. In first place it prints with a leading blank.
             return list<CKuvGranteeList>(ListOf({nullptr, name("u")}));
         },
         " PUBLIC,U"},
        {"PUBLIC after a name",
         [] {
             // After another grantee PUBLIC loses that blank, so the text is "U,PUBLIC,V" and not
             // "U, PUBLIC,V".
             return list<CKuvGranteeList>(ListOf({name("u"), nullptr, name("v")}));
         },
         "U,PUBLIC,V"},
        {"no grantees", [] { return list<CKuvGranteeList>(nullptr); }, ""},
        {"privileges",
         [] {
             return list<CKuvPrivilegeList>(
                 ListOf({new TextNode("SELECT"), new TextNode("INSERT")}));
         },
         "SELECT,INSERT"},
        {"all privileges", [] { return list<CKuvPrivilegeList>(nullptr); }, "ALL PRIVILEGES "},
        {"column names",
         [] {
             return list<CKuvColumnNameList>(ListOf({name("a"), name("b")}));
         },
         "A, B"},
        {"group by",
         [] {
             return list<CKuvGroupByList>(ListOf({new TextNode("0.1"), new TextNode("T.C")}));
         },
         "0.1, T.C"},
        {"select list",
         [] {
             return list<CKuvSelectList>(ListOf({new TextNode("A"), new TextNode("B AS X")}));
         },
         "A, B AS X"},
        {"select all", [] { return list<CKuvSelectList>(nullptr); }, "*"},
        {"IN values",
         [] {
             // The list adds the parentheses around the values; without a list not even "()" is
             // printed, as the next row shows.
             return list<CKuvInValueList>(
                 ListOf({literal(Of<CKuvInteger>("1")), literal(Of<CKuvInteger>("2"))}));
         },
         "(1, 2)"},
        {"no IN values", [] { return list<CKuvInValueList>(nullptr); }, ""},
        {"row",
         [] {
             // The two blanks before USER are right: one comes from the separator and one from the
             // user value, which prints as " USER ".
             return list<CKuvRowValueConstructor>(
                 ListOf({literal(Of<CKuvInteger>("1")), user(kKuvUser)}));
         },
         "(1,  USER )"},
        {"table value rows",
         [] {
             // The row constructor brings its own parentheses. A bare literal, user value or
             // column reference standing as a row gets them from the table constructor, while the
             // last item, a TextNode, is expected unchanged as "X + 1".
             auto* column = new CKuvColumnRef;
             column->SetColumnName(CKuvIdentifier("c"));
             return list<CKuvTableValueConstructor>(
                 ListOf({list<CKuvRowValueConstructor>(ListOf(
                             {literal(Of<CKuvInteger>("1")), literal(Of<CKuvInteger>("2"))})),
                         literal(Of<CKuvInteger>("3")), user(kKuvSessionUser), column,
                         new TextNode("X + 1")}));
         },
         "VALUES (1, 2), (3), ( SESSION_USER ), (C), X + 1"},
    };
}

// Every class prints its golden text; its clone, once the original is gone, prints the same.
TEST(CoreNodeTest, PrintsAndClonesDeeply) {
    kuv_syntax_test::ExpectPrintsAndClonesDeeply(print_cases());
}

// A raise inside a child's printing empties the whole text and reaches the caller.
TEST(CoreNodeTest, PrintingThatRaisesLeavesNoText) {
    // A TextNode built with a code raises it when printed. The value has no meaning here beyond
    // being recognisable when it reaches the caller.
    constexpr EKuvErrorCode kCode = 40968;
    const std::vector<std::pair<const char*, Maker>> parents = {
        {"column reference",
         [] {
             // The raising child is the last part to print, so the names before it may already be
             // in the output and must be removed again.
             auto* ref = new CKuvColumnRef;
             ref->SetName(Qualified("", "s", "t"), CKuvIdentifier("c"));
             ref->SetCollate(new TextNode(" COLLATE X", kCode));
             return ref;
         }},
        {"list",
         [] {
             // The first item prints normally and the second raises, so the "A" already written
             // must go too.
             return list<CKuvSelectList>(ListOf({new TextNode("A"), new TextNode("B", kCode)}));
         }},
        {"nested list",
         [] {
             // The raise starts two levels down and has to pass through the inner row's printing
             // as well as the outer list's.
             return list<CKuvTableValueConstructor>(
                 ListOf({list<CKuvRowValueConstructor>(ListOf({new TextNode("1", kCode)}))}));
         }},
    };
    kuv_syntax_test::ExpectRaisingPrintLeavesNoText(kCode, parents);
}

// A condition tree, the condition to take out of it, and what Detach must give.
struct DetachCase {
    const char* what;
    CKuvNode* tree;
    // Null means that the test looks for a node outside the tree.
    CKuvNode* target;
    // Null when the whole tree was taken out.
    CKuvNode* standing;                 // the node that stands in the tree's place afterwards
    // The condition comes first, followed by the AND that lost an operand and is no longer needed.
    std::vector<CKuvNode*> removed;     // what it must take out, in order
    // Stays null in rows where no AND is left, and the operand checks are then skipped.
    CKuvBinaryNode* changed = nullptr;  // an AND left standing, with its new operands
    CKuvNode* left = nullptr;
    CKuvNode* right = nullptr;
};

// Detach over condition trees; the AND rows run once the factory makes AND nodes.
TEST(CoreNodeTest, DetachTakesAConditionOut) {
    CKuvNodeFactory factory;
    // Builds an AND over two operands, or returns null when the factory raises or gives something
    // other than a binary node. Raised absorbs the error, so the test can go on without the AND
    // rows.
    const auto make_and = [&](CKuvNode* left, CKuvNode* right) {
        CKuvNode* node = nullptr;
        Raised([&] { node = factory.CreateAnd(); });
        auto* conjunction = dynamic_cast<CKuvBinaryNode*>(node);
        if (conjunction) {
            conjunction->SetLeft(left);
            conjunction->SetRight(right);
        }
        return conjunction;
    };
    std::vector<DetachCase> cases;
    {
        // The tree is itself the condition, so nothing is left standing and the node moves to the
        // removed list.
        auto* t = new TextNode("T");
        cases.push_back({"the node itself", t, t, nullptr, {t}});
        auto* a = new TextNode("A");
        cases.push_back({"absent", a, nullptr, a, {}});
    }
    // A trial AND without operands tells whether the factory can make them. The unique_ptr deletes
    // it after the block.
    if (std::unique_ptr<CKuvNode> probe(make_and(nullptr, nullptr)); probe) {
        CKuvNode *a = new TextNode("A"), *b = new TextNode("B"), *t = new TextNode("T");
        // T AND B without T leaves B alone in the tree's place, and the AND is removed along with
        // T.
        CKuvBinaryNode* both = make_and(t, b);
        cases.push_back({"left of AND", both, t, b, {t, both}});
        // New nodes are made for each case, because the earlier ones belong to the trees already
        // in the table.
        a = new TextNode("A"), t = new TextNode("T");
        both = make_and(a, t);
        cases.push_back({"right of AND", both, t, a, {t, both}});
        a = new TextNode("A"), b = new TextNode("B"), t = new TextNode("T");
        // (A AND T) AND B: taking T out makes the inner AND superfluous, so A moves up into its
        // place. The outer AND stays the root and now reads A AND B.
        CKuvBinaryNode* inner = make_and(a, t);
        CKuvBinaryNode* outer = make_and(inner, b);
        cases.push_back({"nested left", outer, t, outer, {t, inner}, outer, a, b});
        a = new TextNode("A"), b = new TextNode("B"), t = new TextNode("T");
        // The mirror image, A AND (T AND B): B moves up to become the right operand of the outer
        // AND.
        inner = make_and(t, b);
        outer = make_and(a, inner);
        cases.push_back({"nested right", outer, t, outer, {t, inner}, outer, a, b});
        // With nothing to find, the AND must come back with both operands untouched and the
        // removed list empty.
        a = new TextNode("A"), b = new TextNode("B");
        both = make_and(a, b);
        cases.push_back({"absent from AND", both, nullptr, both, {}, both, a, b});
    }
    for (const DetachCase& c : cases) {
        // A node that is in none of the trees, used as the target of the "absent" rows.
        TextNode elsewhere("X");
        CKuvList removed;  // deletes what was taken out
        // Between them, standing and removed own the nodes of the case when the iteration ends. An
        // AND that was taken out must therefore have let go of its surviving operand, or that
        // operand would be deleted twice.
        std::unique_ptr<CKuvNode> standing(
            c.tree->Detach(c.target ? c.target : &elsewhere, &removed));
        EXPECT_EQ(standing.get(), c.standing) << c.what;
        // An ASSERT, because the loop below uses this count to index the expected vector.
        ASSERT_EQ(removed.Count(), static_cast<int>(c.removed.size())) << c.what;
        for (int i = 0; i < removed.Count(); ++i)
            EXPECT_EQ(removed.GetAt(i), c.removed[i]) << c.what;
        if (c.changed) {
            // The pointers are compared, not the texts, so a surviving operand has to be the
            // original node and not a clone.
            EXPECT_EQ(c.changed->GetLeft(), c.left) << c.what;
            EXPECT_EQ(c.changed->GetRight(), c.right) << c.what;
        }
    }
    // Covers a node detached from itself without a list to receive it. The node lives on the
    // stack, so Detach must not delete it.
    TextNode node("N");
    EXPECT_EQ(node.Detach(&node, nullptr), nullptr);
}

TEST(CoreNodeTest, OperandBasesCloneWhatTheyHold) {
    // Gives the binary base a Clone built on the copy constructor, so the test sees the base's own
    // copying.
    class Pair : public CKuvBinaryNode {
      public:
        CKuvNode* Clone() const override { return new Pair(*this); }
    };
    Pair pair;
    // Just the left operand is set, so the checks below also cover copying an operand that is
    // missing.
    pair.SetLeft(new TextNode("L"));
    std::unique_ptr<Pair> clone(static_cast<Pair*>(pair.Clone()));
    // An ASSERT, since the clone's left operand is dereferenced two lines later.
    ASSERT_NE(clone->GetLeft(), nullptr);
    // A different address with the same text shows a deep copy; a shared operand would be deleted
    // by both nodes.
    EXPECT_NE(clone->GetLeft(), pair.GetLeft());
    EXPECT_EQ(Sql(*clone->GetLeft()), "L");
    EXPECT_EQ(clone->GetRight(), nullptr);
    Pair copied;
    // The same copying into a node that already exists, rather than through its constructor.
    copied.CopyOperands(pair);
    EXPECT_EQ(Sql(*copied.GetLeft()), "L");
    EXPECT_EQ(copied.GetRight(), nullptr);
}

// Covers the questions a column-name list answers, first without a list, where the degree is 0,
// lookups find nothing and there are no duplicates.
TEST(ListNodeTest, ItemsDegreeAndNameChecks) {
    CKuvColumnNameList names;
    EXPECT_EQ(names.Degree(), 0);
    EXPECT_EQ(names.GetItem(0), nullptr);
    EXPECT_EQ(names.HasNoDuplicates(), 1);
    EXPECT_EQ(names.IndexOf(CKuvIdentifier("a")), -1);
    names.SetList(ListOf({name("a"), name("b"), name("A")}));
    EXPECT_EQ(names.Degree(), 3);
    EXPECT_EQ(names.GetCount(), 3);
    // Three items have the indexes 0 to 2, so 3 is one past the end. It and -1 give null instead
    // of reading outside the list.
    EXPECT_EQ(names.GetItem(3), nullptr);
    EXPECT_EQ(names.GetItem(-1), nullptr);
    // Positions count from zero, and a name that is not in the list gives -1.
    EXPECT_EQ(names.IndexOf(CKuvIdentifier("b")), 1);
    EXPECT_EQ(names.IndexOf(CKuvIdentifier("z")), -1);
    EXPECT_EQ(names.HasNoDuplicates(), 0);  // a and A are one name
    CKuvColumnNameList one;
    one.SetList(ListOf({name("a")}));
    EXPECT_EQ(one.HasNoDuplicates(), 1);
    CKuvColumnNameList delimited;
    // A delimited "a" stays in lower case while the regular a folds to A, so these two are
    // different names.
    delimited.SetList(ListOf({new CKuvIdentifier(Delimited("a")), name("a")}));
    EXPECT_EQ(delimited.HasNoDuplicates(), 1);
}

}  // namespace
