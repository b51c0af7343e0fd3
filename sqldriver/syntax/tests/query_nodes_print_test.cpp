// The query nodes and the predicates of queries: their SQL text with its exact blanks, deep
// copies, the parentheses that keep a printed text reading back as the same tree, and printing
// that raises.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sqldriver/runtime/identifier.h"
#include "sqldriver/syntax/node_classes.h"
#include "sqldriver/syntax/tests/node_fixture.h"
#include "sqldriver/syntax/tests/print_checks.h"

namespace {

using kuv_syntax_test::binary;
using kuv_syntax_test::ListOf;
using kuv_syntax_test::Qualified;
using kuv_syntax_test::TextNode;
using kuv_syntax_test::unary;

// A leaf prints just the given text, so everything else in a golden text, blanks and parentheses
// included, comes from the node under test.
CKuvNode* leaf(const char* text) {
    return new TextNode(text);
}

// Builds the parenthesised name lists of correlation names, USING and CORRESPONDING BY, and also
// the bare list after FOR UPDATE OF; the parentheses therefore belong to the parent and not to the
// list.
CKuvColumnNameList* names(std::initializer_list<const char*> texts) {
    auto* list = new CKuvColumnNameList;
    auto* items = new CKuvList;
    for (const char* text : texts) items->AddTail(new CKuvIdentifier(text));
    list->SetList(items);
    return list;
}

// Catalog and schema stay empty, and empty parts print neither a name nor a dot: the result is T,
// not ..T.
CKuvTableName* table(const char* name) {
    auto* table_name = new CKuvTableName;
    table_name->SetQualifiedName(Qualified("", "", name));
    return table_name;
}

// An empty correlation name and a null column list print nothing, so the default call gives the
// bare table name; with both set, T, X and C1, C2 become T X(C1, C2).
CKuvTableRef* table_ref(const char* name, const char* correlation = "",
                        CKuvColumnNameList* columns = nullptr) {
    auto* reference = new CKuvTableRef;
    reference->SetParts(table(name), CKuvIdentifier(correlation), columns);
    return reference;
}

// Turns a join into a table reference, the form in which a join serves as the operand of another
// join. The cases below show that it prints parentheses as a right operand and none as a left one.
CKuvJoinedTableRef* wrapped(CKuvNode* join) {
    auto* reference = new CKuvJoinedTableRef;
    reference->SetJoin(join);
    return reference;
}

// Builds a join with its three ways of matching rows. Callers give just one of them: natural as 1,
// a column list for USING or a condition for ON, with 0 or null for the others.
template <class Join>
Join* qualified(CKuvNode* left, CKuvNode* right, int natural, CKuvColumnNameList* columns,
                CKuvNode* condition) {
    auto* join = binary<Join>(left, right);
    join->SetNatural(natural);
    join->SetUsing(columns);
    join->SetCondition(condition);
    return join;
}

// The flags are independent: all adds ALL and corresponding adds CORRESPONDING. The by list
// extends CORRESPONDING, so the case that passes a list also sets that flag.
template <class Operation>
Operation* set_operation(CKuvNode* left, CKuvNode* right, int all = 0, int corresponding = 0,
                         CKuvColumnNameList* by = nullptr) {
    auto* node = binary<Operation>(left, right);
    node->SetAll(all);
    node->SetCorresponding(corresponding);
    node->SetCorrespondingList(by);
    return node;
}

// A number of 0 or more selects the column by position and ignores the name; a negative number
// selects it by name. Direction 1 prints ASC and -1 prints DESC, so sort_key("", 2, -1) gives 2
// DESC.
CKuvSortSpec* sort_key(const char* name, int number, int direction) {
    auto* key = new CKuvSortSpec;
    if (number >= 0) {
        key->SetColumnNumber(number);
    } else {
        key->SetColumnName(CKuvIdentifier(name));
    }
    key->SetDirection(direction);
    return key;
}

// Builds a SELECT over the fixed table T without GROUP BY or HAVING. A null items list stands for
// all columns and prints as a star; a null where leaves the clause out.
CKuvQuerySpec* query(int distinct, CKuvList* items, CKuvNode* where = nullptr) {
    auto* select_list = new CKuvSelectList;
    select_list->SetList(items);
    auto* from = new CKuvTableRefList;
    from->SetList(ListOf({table_ref("T")}));
    auto* table_expr = new CKuvTableExpr;
    table_expr->SetParts(from, where, nullptr, nullptr);
    auto* select = new CKuvQuerySpec;
    select->SetParts(distinct, select_list, table_expr);
    return select;
}

// The expected texts are exact to the blank, doubled and missing ones included, so a change to the
// spacing of any printer shows here. Each maker builds a fresh tree, which the shared check owns
// and destroys before it prints the clone.
TEST(QueryNodeTest, PrintsAndClonesDeeply) {
    kuv_syntax_test::ExpectPrintsAndClonesDeeply({
        // Table references and the FROM list.
        {"table", [] { return table_ref("T"); }, "T"},
        {"correlated",
         [] {
             return table_ref("T", "X", names({"C1", "C2"}));
         },
         "T X(C1, C2)"},
        {"derived",
         [] {
             auto* derived = new CKuvDerivedTable;
             // The subquery brings its own parentheses and the derived table must not add a second
             // pair: the text is (Q) D(A), not ((Q)) D(A).
             derived->SetParts(unary<CKuvSubquery>(leaf("Q")), CKuvIdentifier("D"), names({"A"}));
             return derived;
         },
         "(Q) D(A)"},
        {"derived join",
         [] {
             auto* derived = new CKuvDerivedTable;
             // A join prints no parentheses of its own, so here the derived table supplies them;
             // without them the name J would attach to B alone.
             derived->SetParts(binary<CKuvCrossJoin>(leaf("A"), leaf("B")), CKuvIdentifier("J"),
                               nullptr);
             return derived;
         },
         "(A CROSS JOIN B) J"},
        {"from list",
         [] {
             auto* list = new CKuvTableRefList;
             list->SetList(ListOf({table_ref("A"), table_ref("B", "Y")}));
             return list;
         },
         "A, B Y"},
        {"explicit table",
         [] {
             auto* node = new CKuvExplicitTable;
             node->SetTable(table("T"));
             return node;
         },
         "TABLE T"},
        // Joins.
        {"cross", [] { return binary<CKuvCrossJoin>(leaf("A"), leaf("B")); }, "A CROSS JOIN B"},
        {"union join", [] { return binary<CKuvUnionJoin>(leaf("A"), leaf("B")); },
         "A UNION JOIN B"},
        {"inner on",
         [] { return qualified<CKuvInnerJoin>(leaf("A"), leaf("B"), 0, nullptr, leaf("C")); },
         "A INNER JOIN B ON C"},
        {"left using",
         [] {
             return qualified<CKuvLeftJoin>(leaf("A"), leaf("B"), 0, names({"X", "Y"}), nullptr);
         },
         "A LEFT JOIN B USING (X, Y)"},
        {"natural right",
         [] { return qualified<CKuvRightJoin>(leaf("A"), leaf("B"), 1, nullptr, nullptr); },
         "A NATURAL  RIGHT JOIN B"},
        {"full",
         [] { return qualified<CKuvFullJoin>(leaf("A"), leaf("B"), 0, nullptr, leaf("C")); },
         "A FULL JOIN B ON C"},
        {"joined right operand",
         [] {
             // The right operand needs its parentheses: A CROSS JOIN B CROSS JOIN C would read
             // back as (A CROSS JOIN B) CROSS JOIN C, a different tree.
             return binary<CKuvCrossJoin>(leaf("A"),
                                          wrapped(binary<CKuvCrossJoin>(leaf("B"), leaf("C"))));
         },
         "A CROSS JOIN (B CROSS JOIN C)"},
        {"joined left operand",
         [] {
             // Joins group from the left, so a join as left operand reads back unchanged without
             // parentheses.
             return qualified<CKuvInnerJoin>(wrapped(binary<CKuvCrossJoin>(leaf("A"), leaf("B"))),
                                             leaf("C"), 0, names({"X"}), nullptr);
         },
         "A CROSS JOIN B INNER JOIN C USING (X)"},
        // Set operations.
        {"union", [] { return set_operation<CKuvUnion>(leaf("P"), leaf("Q")); }, "P UNION Q"},
        {"union all", [] { return set_operation<CKuvUnion>(leaf("P"), leaf("Q"), 1); },
         "P UNION ALL Q"},
        {"except corresponding",
         [] { return set_operation<CKuvExcept>(leaf("P"), leaf("Q"), 0, 1); },
         "P EXCEPT CORRESPONDING Q"},
        {"corresponding by",
         [] {
             // The right operand follows the closing parenthesis of the list directly, with no
             // blank between them; the parenthesis is enough to separate the two words.
             return set_operation<CKuvUnion>(leaf("P"), leaf("Q"), 1, 1, names({"X", "Y"}));
         },
         "P UNION ALL CORRESPONDING BY (X, Y)Q"},
        {"intersect over union and except",
         [] {
             // INTERSECT binds tighter than UNION and EXCEPT, so both operands need parentheses.
             // Bare, the text P UNION Q INTERSECT R EXCEPT S would group Q with R first.
             return set_operation<CKuvIntersect>(set_operation<CKuvUnion>(leaf("P"), leaf("Q")),
                                                 set_operation<CKuvExcept>(leaf("R"), leaf("S")));
         },
         "(P UNION Q) INTERSECT (R EXCEPT S)"},
        {"left-deep union",
         [] {
             // Operations of equal rank group from the left, so the left-deep tree needs no
             // parentheses.
             return set_operation<CKuvUnion>(set_operation<CKuvUnion>(leaf("P"), leaf("Q")),
                                             leaf("S"));
         },
         "P UNION Q UNION S"},
        {"right union",
         [] {
             // The parentheses carry meaning here. With P, Q and S each holding the single row 1,
             // P EXCEPT (Q UNION S) is empty, whereas P EXCEPT Q UNION S groups from the left and
             // yields the row 1.
             return set_operation<CKuvExcept>(leaf("P"),
                                              set_operation<CKuvUnion>(leaf("Q"), leaf("S")));
         },
         "P EXCEPT (Q UNION S)"},
        {"right intersect",
         [] {
             // A right operand of the same rank is put in parentheses even under INTERSECT;
             // otherwise the text would read back left-deep, with ALL on the outer operation
             // instead of the inner one.
             return set_operation<CKuvIntersect>(
                 leaf("P"), set_operation<CKuvIntersect>(leaf("Q"), leaf("S"), 1));
         },
         "P INTERSECT (Q INTERSECT ALL S)"},
        {"union over intersect",
         [] {
             // The tighter binding of INTERSECT already groups Q with S, so the right operand
             // stays bare here, unlike the union under EXCEPT above.
             return set_operation<CKuvUnion>(leaf("P"),
                                             set_operation<CKuvIntersect>(leaf("Q"), leaf("S")));
         },
         "P UNION Q INTERSECT S"},
        // SELECT queries, select-list items and subqueries.
        {"query", [] { return query(0, ListOf({leaf("A")})); }, "SELECT A FROM T"},
        {"distinct star", [] { return query(1, nullptr, leaf("C")); },
         "SELECT DISTINCT * FROM T WHERE C"},
        {"table expression",
         [] {
             // The expected text starts with a blank because the table expression follows a select
             // list directly; the query node relies on that blank to separate the two.
             auto* from = new CKuvTableRefList;
             from->SetList(ListOf({table_ref("T")}));
             auto* group_by = new CKuvGroupByList;
             group_by->SetList(ListOf({leaf("A"), leaf("B")}));
             auto* node = new CKuvTableExpr;
             node->SetParts(from, leaf("W"), group_by, leaf("H"));
             // The flags leave no trace in the expected text, which holds the four clauses alone.
             node->SetFlags(1);
             return node;
         },
         " FROM T WHERE W GROUP BY A, B HAVING H"},
        {"derived column",
         [] {
             auto* item = new CKuvDerivedColumn;
             item->SetValue(leaf("A+1"));
             // The alias is given in lower case and expected as X: a name given without quotes is
             // folded to upper case.
             item->SetAlias(CKuvIdentifier("x"));
             return item;
         },
         "A+1 AS X"},
        {"derived column without alias",
         [] {
             auto* item = new CKuvDerivedColumn;
             item->SetValue(leaf("A"));
             return item;
         },
         "A"},
        {"all columns",
         [] {
             auto* item = new CKuvAllColumns;
             // An empty catalog is skipped, and the star follows the last qualifier part after a
             // dot.
             item->SetQualifier(Qualified("", "S", "T"));
             return item;
         },
         "S.T.*"},
        {"subquery", [] { return unary<CKuvSubquery>(leaf("SELECT A FROM T")); },
         "(SELECT A FROM T)"},
        // The cursor query and its clauses.
        {"sort by name", [] { return sort_key("A", -1, 1); }, "A ASC"},
        {"sort by number", [] { return sort_key("", 2, -1); }, "2 DESC"},
        {"order by",
         [] {
             // The clause begins with its own blank so that the cursor query can append it
             // directly. An empty sort list, as in the next case, must print nothing at all, not
             // even the keywords.
             auto* order_by = new CKuvOrderBy;
             order_by->SetList(ListOf({sort_key("A", -1, 1), sort_key("", 2, -1)}));
             return order_by;
         },
         " ORDER BY A ASC, 2 DESC"},
        {"empty order by", [] { return new CKuvOrderBy; }, ""},
        {"read only",
         [] {
             auto* clause = new CKuvUpdatabilityClause;
             // Mode 0 is the read-only form. A clause left at its defaults prints FOR UPDATE with
             // a trailing blank, as the next case shows.
             clause->SetMode(0);
             return clause;
         },
         " FOR READ ONLY"},
        {"for update", [] { return new CKuvUpdatabilityClause; }, " FOR UPDATE "},
        {"for update of",
         [] {
             auto* clause = new CKuvUpdatabilityClause;
             clause->SetMode(1);
             // With columns present, OF and the bare names follow, and the trailing blank of the
             // plain form is gone.
             clause->SetColumns(names({"A", "B"}));
             return clause;
         },
         " FOR UPDATE OF A, B"},
        {"cursor",
         [] {
             auto* order_by = new CKuvOrderBy;
             order_by->SetList(ListOf({sort_key("A", -1, -1)}));
             auto* clause = new CKuvUpdatabilityClause;
             clause->SetMode(0);
             auto* cursor = new CKuvCursorSpec;
             // The three parts are joined without separators: Q, then the sort clause and the
             // updatability clause, each with its own leading blank. Either clause may be null, as
             // the raising test below does.
             cursor->SetParts(leaf("Q"), order_by, clause);
             return cursor;
         },
         "Q ORDER BY A DESC FOR READ ONLY"},
        // The predicates of queries.
        {"like", [] { return binary<CKuvLike>(leaf("A"), leaf("'x%'")); }, "A LIKE 'x%'"},
        {"like escape",
         [] {
             // The escape is a third operand outside the binary pair, so printing and cloning have
             // to treat it separately; the clone check fails if it is shared or forgotten.
             auto* like = binary<CKuvLike>(leaf("A"), leaf("'x%'"));
             like->SetEscape(leaf("'!'"));
             return like;
         },
         "A LIKE 'x%' ESCAPE '!'"},
        {"match", [] { return binary<CKuvMatch>(leaf("(A, B)"), leaf("(Q)")); },
         "(A, B) MATCH (Q)"},
        {"match unique partial",
         [] {
             auto* match = binary<CKuvMatch>(leaf("R"), leaf("(Q)"));
             match->SetUnique(1);
             // Mode 1 prints PARTIAL, mode 2 prints FULL, and a mode that is not set prints
             // neither word. UNIQUE is independent of the mode and comes before it.
             match->SetMode(1);
             return match;
         },
         "R MATCH UNIQUE PARTIAL (Q)"},
        {"match full",
         [] {
             auto* match = binary<CKuvMatch>(leaf("R"), leaf("(Q)"));
             match->SetMode(2);
             return match;
         },
         "R MATCH FULL (Q)"},
        {"overlaps", [] { return binary<CKuvOverlaps>(leaf("(A, B)"), leaf("(C, D)")); },
         "(A, B) OVERLAPS (C, D)"},
        {"in", [] { return binary<CKuvInPredicate>(leaf("A"), leaf("(1, 2)")); }, "A IN (1, 2)"},
        {"= all", [] { return binary<CKuvEqualsAll>(leaf("A"), leaf("(Q)")); }, "A= ALL(Q)"},
        {"<> all", [] { return binary<CKuvNotEqualsAll>(leaf("A"), leaf("(Q)")); }, "A<> ALL(Q)"},
        {"> all", [] { return binary<CKuvGreaterAll>(leaf("A"), leaf("(Q)")); }, "A> ALL (Q)"},
        {">= all", [] { return binary<CKuvGreaterEqualAll>(leaf("A"), leaf("(Q)")); },
         "A>= ALL (Q)"},
        {"< all", [] { return binary<CKuvLessAll>(leaf("A"), leaf("(Q)")); }, "A< ALL(Q)"},
        {"<= all", [] { return binary<CKuvLessEqualAll>(leaf("A"), leaf("(Q)")); }, "A<= ALL(Q)"},
        {"= any", [] { return binary<CKuvEqualsAny>(leaf("A"), leaf("(Q)")); }, "A= ANY(Q)"},
        {"<> any", [] { return binary<CKuvNotEqualsAny>(leaf("A"), leaf("(Q)")); }, "A<> ANY(Q)"},
        {"> any", [] { return binary<CKuvGreaterAny>(leaf("A"), leaf("(Q)")); }, "A> ANY (Q)"},
        {">= any", [] { return binary<CKuvGreaterEqualAny>(leaf("A"), leaf("(Q)")); },
         "A>= ANY (Q)"},
        {"< any", [] { return binary<CKuvLessAny>(leaf("A"), leaf("(Q)")); }, "A< ANY(Q)"},
        {"<= any", [] { return binary<CKuvLessEqualAny>(leaf("A"), leaf("(Q)")); }, "A<= ANY(Q)"},
        // A truth test over a connective keeps it in parentheses.
        {"is true over or",
         [] {
             // Without the parentheses, IS TRUE would apply to B alone. With A unknown and B
             // false, (A OR B) IS TRUE is false, but A OR B IS TRUE is unknown.
             auto* test = unary<CKuvIsTruth>(binary<CKuvOr>(leaf("A"), leaf("B")));
             test->SetTruth(1);
             return test;
         },
         "(A OR B) IS TRUE"},
        {"is false over not",
         [] {
             // The blank after the opening parenthesis is the one NOT prints ahead of itself. The
             // outer parentheses matter when A is unknown: ( NOT (A)) IS FALSE is false, while NOT
             // applied to A IS FALSE gives true.
             auto* test = unary<CKuvIsTruth>(unary<CKuvNot>(leaf("A")));
             test->SetTruth(0);
             return test;
         },
         "( NOT (A)) IS FALSE"},
    });
}

// Covers children that raise at different points: as the first thing printed, in the cursor and
// the subquery, and after other text has been written, as with the right operand of the union.
// Either way the text ends up empty, including what the caller had put there beforehand.
TEST(QueryNodeTest, PrintingThatRaisesLeavesNoText) {
    constexpr EKuvErrorCode kCode = 40968;
    kuv_syntax_test::ExpectRaisingPrintLeavesNoText(
        kCode,
        {
            {"union", [] { return set_operation<CKuvUnion>(leaf("P"), new TextNode("Q", kCode)); }},
            {"join",
             [] {
                 // The condition is printed last, so both operands and the join keyword are
                 // already in the text when it raises.
                 return qualified<CKuvLeftJoin>(leaf("A"), leaf("B"), 0, nullptr,
                                                new TextNode("C", kCode));
             }},
            {"cursor",
             [] {
                 auto* cursor = new CKuvCursorSpec;
                 cursor->SetParts(new TextNode("Q", kCode), nullptr, nullptr);
                 return cursor;
             }},
            {"like", [] { return binary<CKuvLike>(leaf("A"), new TextNode("P", kCode)); }},
            {"quantified",
             [] { return binary<CKuvGreaterAll>(leaf("A"), new TextNode("(Q)", kCode)); }},
            {"subquery", [] { return unary<CKuvSubquery>(new TextNode("Q", kCode)); }},
        });
}

// The cursor query is the statement of a query.
TEST(QueryNodeTest, TheCursorQueryIsADataStatement) {
    // The cursor is left without parts, so the statement code and both answers must come from the
    // class and not from a query inside it.
    CKuvCursorSpec cursor;
    EXPECT_EQ(cursor.StatementCode(), kKuvStatementCursorSpec);
    EXPECT_EQ(cursor.IsDataStatement(), 1);
    EXPECT_EQ(cursor.IsSchemaStatement(), 0);
}

}  // namespace
