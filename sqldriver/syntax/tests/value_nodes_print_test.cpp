// The value-expression nodes: their SQL text with its exact blanks, the parentheses that keep a
// printed expression reading back as the same tree, deep copies, and printing that raises.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "sqldriver/syntax/node_classes.h"
#include "sqldriver/syntax/tests/node_fixture.h"
#include "sqldriver/syntax/tests/print_checks.h"
#include "sqldriver/types/integer.h"
#include "sqldriver/types/tests/raised.h"

namespace {

using kuv_syntax_test::binary;
using kuv_syntax_test::ListOf;
using kuv_syntax_test::Qualified;
using kuv_syntax_test::Sql;
using kuv_syntax_test::TextNode;
using kuv_syntax_test::unary;
using kuv_value_test::Of;

using kuv_syntax_test::Maker;
using kuv_syntax_test::PrintCase;

// The text is printed as given, so it can stand for any operand and not just a column: the cases
// below pass X=1, 'a' and INTEGER through it.
CKuvNode* col(const char* name) {
    return new TextNode(name);
}

// This builds a real literal instead of fixed text, for the cases where brackets around a literal
// matter, such as Y-(-1) and -(0). release() hands the value over to the node.
CKuvNode* number(const char* text) {
    auto* node = new CKuvLiteral;
    node->SetValue(Of<CKuvInteger>(text)().release());
    return node;
}

// Node must have SetList. What the positions mean depends on the class: COALESCE takes plain
// operands, while the CASE nodes read the list in pairs, a WHEN followed by its THEN.
template <class Node>
Node* listed(std::initializer_list<CKuvObject*> items) {
    auto* node = new Node;
    node->SetList(ListOf(items));
    return node;
}

// Quantifier 1 prints as DISTINCT, and a function that was not given one prints none. The same
// pointer comes back, typed as the base class, so the call can wrap unary<...>() in place.
CKuvSetFunction* distinct(CKuvSetFunction* function) {
    function->SetQuantifier(1);
    return function;
}

// The qualifier is set apart from the operands and printed after their brackets, as in (D1-D2) DAY
// TO SECOND.
CKuvDatetimeDiff* difference(CKuvNode* left, CKuvNode* right, CKuvIntervalQualifier qualifier) {
    auto* node = binary<CKuvDatetimeDiff>(left, right);
    node->SetQualifier(qualifier);
    return node;
}

// The operands change places here: the node's first operand is the source and its second the
// character, though this helper takes them in the order of the SQL text. A null character prints
// as ' '. A side outside the known ones, such as 7, prints no keyword.
CKuvTrim* trim(int side, CKuvNode* character, CKuvNode* source) {
    auto* node = binary<CKuvTrim>(source, character);
    node->SetSide(side);
    return node;
}

// The number is the 1-based place in the statement. Without a type argument the parameter prints
// as a bare question mark.
CKuvDynamicParam* parameter(int number, CKuvIntervalQualifier type = CKuvIntervalQualifier()) {
    auto* node = new CKuvDynamicParam;
    node->SetNumber(number);
    node->SetType(type);
    return node;
}

// Each case holds a label, a maker and the exact text expected. The maker builds a fresh tree per
// call, so a check can destroy one tree without touching another. Bracket cases come in
// contrasting pairs: A-B-C is nested on the left and needs none, while A-(B-C) would read back as
// another tree without them.
std::vector<PrintCase> value_print_cases() {
    // The makers below that use this qualifier capture it by value with [=]. They are called after
    // this function has returned, when a reference to the local would dangle.
    const CKuvIntervalQualifier day_to_second(10, 4, 0);  // DAY TO SECOND
    return {
        // Arithmetic: no blanks, parentheses only where the tree needs them.
        {"add", [] { return binary<CKuvAdd>(col("A"), col("B")); }, "A+B"},
        {"left-nested subtraction",
         [] { return binary<CKuvSubtract>(binary<CKuvSubtract>(col("A"), col("B")), col("C")); },
         "A-B-C"},
        {"right-nested subtraction",
         [] { return binary<CKuvSubtract>(col("A"), binary<CKuvSubtract>(col("B"), col("C"))); },
         "A-(B-C)"},
        {"right-nested addition",
         [] { return binary<CKuvAdd>(col("A"), binary<CKuvAdd>(col("B"), col("C"))); }, "A+(B+C)"},
        {"product under a sum",
         [] { return binary<CKuvAdd>(col("A"), binary<CKuvMultiply>(col("B"), col("C"))); },
         "A+B*C"},
        {"sum under a product, left",
         [] { return binary<CKuvMultiply>(binary<CKuvAdd>(col("A"), col("B")), col("C")); },
         "(A+B)*C"},
        {"sum under a quotient, right",
         [] { return binary<CKuvDivide>(col("A"), binary<CKuvSubtract>(col("B"), col("C"))); },
         "A/(B-C)"},
        {"quotient under a quotient, right",
         [] { return binary<CKuvDivide>(col("A"), binary<CKuvDivide>(col("B"), col("C"))); },
         "A/(B/C)"},
        {"quotient under a product, left",
         [] { return binary<CKuvMultiply>(binary<CKuvDivide>(col("A"), col("B")), col("C")); },
         "A/B*C"},
        {"negative literal after minus",
         [] { return binary<CKuvSubtract>(col("Y"), number("-1")); }, "Y-(-1)"},
        {"negation after plus",
         [] { return binary<CKuvAdd>(col("Y"), unary<CKuvNegate>(col("X"))); }, "Y+(-X)"},
        {"negative literal on the left",
         [] { return binary<CKuvSubtract>(number("-1"), col("Y")); }, "-1-Y"},
        {"negate", [] { return unary<CKuvNegate>(col("A")); }, "-A"},
        {"double negation", [] { return unary<CKuvNegate>(unary<CKuvNegate>(col("X"))); }, "-(-X)"},
        {"negated negative literal", [] { return unary<CKuvNegate>(number("-1")); }, "-(-1)"},
        {"negated literal", [] { return unary<CKuvNegate>(number("0")); }, "-(0)"},
        {"negated sum", [] { return unary<CKuvNegate>(binary<CKuvAdd>(col("A"), col("B"))); },
         "-(A+B)"},
        {"datetime difference", [=] { return difference(col("D1"), col("D2"), day_to_second); },
         "(D1-D2) DAY TO SECOND"},
        {"datetime difference of a difference",
         [=] {
             // Two rules meet here: the subtraction is a right operand and gets brackets, and
             // inside it the negative literal gets its own, because D2--3 would start an SQL
             // comment at the two minus signs.
             return difference(col("D1"), binary<CKuvSubtract>(col("D2"), number("-3")),
                               day_to_second);
         },
         "(D1-(D2-(-3))) DAY TO SECOND"},
        {"datetime difference under a subtraction",
         [=] {
             // A difference already has brackets around its operands, but its qualifier stands
             // outside them. As an operand it is therefore wrapped once more, which keeps each DAY
             // TO SECOND with its own difference.
             return binary<CKuvSubtract>(difference(col("D1"), col("D2"), day_to_second),
                                         difference(col("D3"), col("D4"), day_to_second));
         },
         "((D1-D2) DAY TO SECOND)-((D3-D4) DAY TO SECOND)"},
        {"negated datetime difference",
         [=] { return unary<CKuvNegate>(difference(col("D1"), col("D2"), day_to_second)); },
         "-((D1-D2) DAY TO SECOND)"},
        {"at time zone", [] { return binary<CKuvAtTimeZone>(col("X"), col("Z")); },
         "X AT TIME ZONE Z"},
        {"at local", [] { return binary<CKuvAtTimeZone>(col("X"), nullptr); }, "X AT LOCAL"},
        {"at time zone of a sum",
         [] { return binary<CKuvAtTimeZone>(binary<CKuvAdd>(col("X"), col("I")), col("Z")); },
         "(X+I) AT TIME ZONE Z"},
        // Strings.
        {"concatenation", [] { return binary<CKuvConcat>(col("A"), col("B")); }, "A || B"},
        {"right-nested concatenation",
         [] { return binary<CKuvConcat>(col("A"), binary<CKuvConcat>(col("B"), col("C"))); },
         "A || (B || C)"},
        {"collate clause",
         [] {
             // Printed alone, the clause starts with a blank, and the name given in lower case
             // comes out in upper case.
             auto* clause = new CKuvCollateClause;
             clause->SetName(Qualified("", "", "unicode"));
             return clause;
         },
         " COLLATE UNICODE"},
        {"collated value",
         [] {
             // The single blank between S and COLLATE matches the one the clause prints in front
             // of itself, so a second blank added by the parent would break the expected text.
             auto* clause = new CKuvCollateClause;
             clause->SetName(Qualified("", "", "unicode"));
             return binary<CKuvCollatedValue>(col("S"), clause);
         },
         "S COLLATE UNICODE"},
        {"collated concatenation",
         [] {
             // COLLATE binds more tightly than ||, so without the brackets the text would read
             // back with the collation on B alone.
             auto* clause = new CKuvCollateClause;
             clause->SetName(Qualified("", "", "unicode"));
             return binary<CKuvCollatedValue>(binary<CKuvConcat>(col("A"), col("B")), clause);
         },
         "(A || B) COLLATE UNICODE"},
        {"upper", [] { return unary<CKuvUpper>(col("S")); }, "UPPER (S)"},
        {"lower", [] { return unary<CKuvLower>(col("S")); }, "LOWER (S)"},
        {"convert", [] { return binary<CKuvConvert>(col("S"), col("C")); }, "CONVERT (S USING C)"},
        {"translate", [] { return binary<CKuvTranslate>(col("S"), col("T")); },
         "TRANSLATE (S USING T)"},
        // Conditional expressions.
        {"simple case",
         [] {
             // The list gives two pairs, 1 with 'a' and 2 with 'b'. The operand X and the ELSE
             // value are not part of the list and have setters of their own.
             auto* node = listed<CKuvSimpleCase>({col("1"), col("'a'"), col("2"), col("'b'")});
             node->SetOperand(col("X"));
             node->SetElse(col("'c'"));
             return node;
         },
         " CASE X WHEN 1 THEN 'a' WHEN 2 THEN 'b' ELSE 'c' END"},
        {"searched case without else",
         [] {
             // With no operand, two blanks remain between CASE and WHEN, and with no ELSE value
             // the text goes straight to END. The comparison is exact, so both blanks count.
             return listed<CKuvSearchedCase>({col("X=1"), col("'a'")});
         },
         " CASE  WHEN X=1 THEN 'a' END"},
        {"coalesce",
         [] {
             // COALESCE separates its operands with a comma and a blank, whereas NULLIF in the
             // next case uses a bare comma.
             return listed<CKuvCoalesce>({col("A"), col("B"), col("0")});
         },
         "COALESCE (A, B, 0)"},
        {"nullif", [] { return binary<CKuvNullIf>(col("A"), col("B")); }, "NULLIF (A,B)"},
        // Set functions.
        {"count all", [] { return new CKuvCountAll; }, "COUNT (*)"},
        {"count", [] { return unary<CKuvCount>(col("X")); }, "COUNT (X)"},
        {"count distinct", [] { return distinct(unary<CKuvCount>(col("X"))); },
         "COUNT (DISTINCT X)"},
        {"max", [] { return unary<CKuvMax>(col("PRICE")); }, "MAX (PRICE)"},
        {"min", [] { return unary<CKuvMin>(col("PRICE")); }, "MIN (PRICE)"},
        {"avg distinct", [] { return distinct(unary<CKuvAvg>(col("X"))); }, "AVG (DISTINCT X)"},
        {"sum", [] { return unary<CKuvSum>(col("X")); }, "SUM (X)"},
        // String value functions.
        {"substring", [] { return binary<CKuvSubstring>(col("S"), col("2")); },
         "SUBSTRING (S FROM 2)"},
        {"substring for",
         [] {
             // The length is an optional third operand, so it is set after binary() has placed the
             // string and the start. The case before this one leaves it out and prints no FOR.
             auto* node = binary<CKuvSubstring>(col("S"), col("2"));
             node->SetLength(col("3"));
             return node;
         },
         "SUBSTRING (S FROM 2 FOR 3)"},
        {"trim default", [] { return trim(kKuvTrimBoth, nullptr, col("X")); },
         "TRIM (BOTH' ' FROM X)"},
        {"trim leading character", [] { return trim(kKuvTrimLeading, col("'x'"), col("X")); },
         "TRIM (LEADING'x' FROM X)"},
        {"trim trailing column", [] { return trim(kKuvTrimTrailing, col("C"), col("X")); },
         "TRIM (TRAILING C FROM X)"},
        {"trim without a side", [] { return trim(7, col("C"), col("X")); }, "TRIM (C FROM X)"},
        {"position", [] { return binary<CKuvPosition>(col("'a'"), col("S")); },
         "POSITION ('a' IN S)"},
        {"char length", [] { return unary<CKuvCharLength>(col("S")); }, "CHAR_LENGTH (S)"},
        {"octet length", [] { return unary<CKuvOctetLength>(col("S")); }, "OCTET_LENGTH (S)"},
        {"bit length", [] { return unary<CKuvBitLength>(col("S")); }, "BIT_LENGTH (S)"},
        // Datetime functions and CAST.
        {"extract default field", [] { return unary<CKuvExtract>(col("D")); },
         "EXTRACT (HOUR FROM D)"},
        {"extract timezone minute",
         [] {
             // The case above sets no field and prints HOUR, so this one picks a different field
             // to show that the setter takes effect.
             auto* node = unary<CKuvExtract>(col("D"));
             node->SetField(kKuvFieldTimezoneMinute);
             return node;
         },
         "EXTRACT (TIMEZONE_MINUTE FROM D)"},
        {"current date", [] { return new CKuvCurrentDate; }, "CURRENT_DATE"},
        {"current time", [] { return new CKuvCurrentTime; }, "CURRENT_TIME"},
        {"current timestamp with precision",
         [] {
             auto* node = new CKuvCurrentTimestamp;
             node->SetPrecision(2);
             return node;
         },
         "CURRENT_TIMESTAMP(2)"},
        {"cast", [] { return binary<CKuvCast>(col("X"), col("INTEGER")); }, " CAST (X AS INTEGER)"},
        // NULL, DEFAULT, parameters.
        {"null", [] { return new CKuvNullSpec; }, "NULL"},
        {"default", [] { return new CKuvDefaultSpec; }, "DEFAULT"},
        {"parameter", [] { return parameter(3); }, "?"},
    };
}

// Every class prints its golden text; its clone, once the original is gone, prints the same.
TEST(ValueNodeTest, PrintsAndClonesDeeply) {
    // The cases hold makers, which lets the helper destroy an original and still print its clone.
    // A clone that shared an operand with its original would fail there.
    kuv_syntax_test::ExpectPrintsAndClonesDeeply(value_print_cases());
}

// A raise inside an operand's printing empties the whole text and reaches the caller.
TEST(ValueNodeTest, PrintingThatRaisesLeavesNoText) {
    // Being constexpr, the code can be used inside the lambdas below although they capture
    // nothing.
    constexpr EKuvErrorCode kCode = 40968;
    // Each parent puts the raising node in a different place. In the first, A and the minus come
    // before the operand that raises, so text already printed would be left behind if the printer
    // did not clear it.
    const std::vector<std::pair<const char*, Maker>> parents = {
        {"guarded right operand",
         [] { return binary<CKuvSubtract>(col("A"), new TextNode("-B", kCode)); }},
        {"case else",
         [] {
             // The WHEN and THEN operands print normally and just the ELSE raises, so the error
             // arrives late, after most of the CASE text.
             auto* node = listed<CKuvSearchedCase>({col("C"), col("1")});
             node->SetElse(new TextNode("2", kCode));
             return node;
         }},
        {"substring length",
         [] {
             // The raising node is the optional FOR operand, which is held outside the usual pair
             // of operands and so needs its own check.
             auto* node = binary<CKuvSubstring>(col("S"), col("1"));
             node->SetLength(new TextNode("2", kCode));
             return node;
         }},
        {"trim character", [] { return trim(kKuvTrimBoth, new TextNode("C", kCode), col("X")); }},
        {"set function", [] { return unary<CKuvMax>(new TextNode("X", kCode)); }},
    };
    kuv_syntax_test::ExpectRaisingPrintLeavesNoText(kCode, parents);
}

// A parameter keeps its 1-based place 0-based, prints its interval type after a blank, and a
// clone keeps both (a copied statement must type its parameters as the original does).
TEST(ValueNodeTest, ParameterNumberAndDeclaredType) {
    const CKuvIntervalQualifier hour_to_minute(11, 4, 0);
    std::unique_ptr<CKuvDynamicParam> node(parameter(3, hour_to_minute));
    // The node was built with 3 and stores one less, so code that reads GetNumber can use it as an
    // index from 0.
    EXPECT_EQ(node->GetNumber(), 2);
    EXPECT_EQ(node->TableIndex(), -2);
    EXPECT_EQ(Sql(*node), "? HOUR TO MINUTE");
    std::unique_ptr<CKuvDynamicParam> clone(node->Clone());
    EXPECT_EQ(clone->GetNumber(), 2);
    // The interval code is compared as well as the printed text, so a clone must carry the type
    // itself: 11 prints as HOUR TO MINUTE.
    EXPECT_EQ(clone->GetType().GetIntervalCode(), 11);
    EXPECT_EQ(Sql(*clone), "? HOUR TO MINUTE");
}

// NewEmpty gives a bare node of the same class.
TEST(ValueNodeTest, SetFunctionNewEmpty) {
    // The node is held through its base class, so NewEmpty has to find the real class by virtual
    // dispatch.
    std::unique_ptr<CKuvSetFunction> max(distinct(unary<CKuvMax>(col("X"))));
    // DISTINCT, the operand X and group index 4 all differ from the state of a new node. The
    // checks below could not notice a copied member if it had its starting value here.
    max->SetGroupIndex(4);
    std::unique_ptr<CKuvSetFunction> empty(max->NewEmpty());
    // typeid of a dereferenced pointer to a polymorphic class gives the class of the object, not
    // of the pointer, so a plain CKuvSetFunction would fail.
    EXPECT_EQ(typeid(*empty), typeid(CKuvMax));
    EXPECT_EQ(empty->GetOperand(), nullptr);
    EXPECT_EQ(empty->GetQuantifier(), 0);
    // The expected -1 is the index of a node that has not been given a group, and shows that the 4
    // set above was not carried over.
    EXPECT_EQ(empty->GetGroupIndex(), -1);
}

}  // namespace
