// The query grammar: whole statements that parse and the text they print, every error code of
// the query, table-reference and condition rules at its edge, and the shapes of the trees.
#include <gtest/gtest.h>

#include <string>

#include "sqldriver/parser/tests/value_fixture.h"
#include "sqldriver/syntax/node_classes.h"

namespace {

using kuv_parser_test::RunRule;
using kuv_parser_test::SqlOf;
using Probe = CKuvParserProbe;

// Runs the whole-statement rule over the text through RunRule. The tests read the result as a
// pair: error 0 with a tree, or a nonzero code with a null tree; attempts holds how many tries the
// parse counted. The Outcome holds the tree, so keep it in a local while reading nodes reached
// through it.
Probe::Outcome RunStatement(const std::string& text) {
    return RunRule(Probe::kStatement, text);
}

// Each query parses whole and prints its text; the printed text parses to the same print.
TEST(QueryGrammarTest, QueriesParseAndPrint) {
    // sql is compared unit by unit, so odd spacing counts: FOR UPDATE without columns ends in a
    // space, and NATURAL is followed by two. The print is a normal form, not an echo: names come
    // out in upper case, "c y" becomes "C AS Y", a plain JOIN becomes INNER JOIN, SOME becomes
    // ANY, and "a BETWEEN 1 AND 5" becomes "A>=1 AND A<=5".
    const struct {
        const char* text;
        const char* sql;
    } cases[] = {
        {"SELECT a FROM t", "SELECT A FROM T"},
        {"select * from t where a = 1", "SELECT * FROM T WHERE A=1"},
        {"SELECT DISTINCT a, b AS x, c y FROM s.t", "SELECT DISTINCT A, B AS X, C AS Y FROM S.T"},
        {"SELECT ALL t.*, a FROM t", "SELECT T.*, A FROM T"},
        {"SELECT c.s.t.* FROM c.s.t", "SELECT C.S.T.* FROM C.S.T"},
        {"SELECT a, COUNT(*) FROM t GROUP BY a HAVING COUNT(*) > 1",
         "SELECT A, COUNT (*) FROM T GROUP BY A HAVING COUNT (*)>1"},
        {"SELECT a FROM t GROUP a, b COLLATE c", "SELECT A FROM T GROUP BY A, B COLLATE C"},
        {"SELECT a FROM t x (c1, c2), u AS y", "SELECT A FROM T X(C1, C2), U Y"},
        {"SELECT a FROM t ORDER BY a, 2 DESC", "SELECT A FROM T ORDER BY A ASC, 2 DESC"},
        {"SELECT a FROM t ORDER BY a COLLATE x ASC", "SELECT A FROM T ORDER BY A COLLATE X ASC"},
        {"SELECT a FROM t FOR READ ONLY", "SELECT A FROM T FOR READ ONLY"},
        {"SELECT a FROM t FOR UPDATE", "SELECT A FROM T FOR UPDATE "},
        {"SELECT a FROM t FOR UPDATE OF a, b", "SELECT A FROM T FOR UPDATE OF A, B"},
        {"TABLE t", "TABLE T"},
        {"TABLE s.t@srv", "TABLE S.T@SRV"},
        {"VALUES (1, 2), (3)", "VALUES (1, 2), (3)"},
        {"VALUES 1, (2)", "VALUES (1), (2)"},
        {"VALUES (NULL, DEFAULT)", "VALUES (NULL, DEFAULT)"},
        {"VALUES ((1), 2)", "VALUES (1, 2)"},
        {"VALUES ((SELECT a FROM t), (2) + 3), (COALESCE(4, 5))",
         "VALUES ((SELECT A FROM T), 2+3), COALESCE (4, 5)"},
        {"SELECT a FROM t UNION SELECT b FROM u", "SELECT A FROM T UNION SELECT B FROM U"},
        {"SELECT a FROM t UNION ALL CORRESPONDING BY (a) SELECT a FROM u",
         "SELECT A FROM T UNION ALL CORRESPONDING BY (A)SELECT A FROM U"},
        {"SELECT a FROM t EXCEPT SELECT b FROM u INTERSECT SELECT c FROM v",
         "SELECT A FROM T EXCEPT SELECT B FROM U INTERSECT SELECT C FROM V"},
        {"(SELECT a FROM t UNION SELECT b FROM u) INTERSECT SELECT c FROM v",
         "(SELECT A FROM T UNION SELECT B FROM U) INTERSECT SELECT C FROM V"},
        {"SELECT a FROM t EXCEPT (SELECT b FROM u UNION SELECT c FROM v)",
         "SELECT A FROM T EXCEPT (SELECT B FROM U UNION SELECT C FROM V)"},
        {"SELECT b FROM u UNION (SELECT a FROM t)", "SELECT B FROM U UNION SELECT A FROM T"},
        {"(SELECT a FROM t)", "SELECT A FROM T"},
        {"TABLE t INTERSECT ALL TABLE u", "TABLE T INTERSECT ALL TABLE U"},
        {"SELECT * FROM t1 JOIN t2 ON t1.a = t2.a", "SELECT * FROM T1 INNER JOIN T2 ON T1.A=T2.A"},
        {"SELECT * FROM t1 INNER JOIN t2 USING (a, b)",
         "SELECT * FROM T1 INNER JOIN T2 USING (A, B)"},
        {"SELECT * FROM t1 LEFT OUTER JOIN t2 ON c = 1", "SELECT * FROM T1 LEFT JOIN T2 ON C=1"},
        {"SELECT * FROM t1 RIGHT JOIN t2 ON c = 1", "SELECT * FROM T1 RIGHT JOIN T2 ON C=1"},
        {"SELECT * FROM t1 FULL JOIN t2 ON c = 1", "SELECT * FROM T1 FULL JOIN T2 ON C=1"},
        {"SELECT * FROM t1 NATURAL JOIN t2", "SELECT * FROM T1 NATURAL  INNER JOIN T2"},
        {"SELECT * FROM t1 NATURAL LEFT JOIN t2", "SELECT * FROM T1 NATURAL  LEFT JOIN T2"},
        {"SELECT * FROM t1 CROSS JOIN t2", "SELECT * FROM T1 CROSS JOIN T2"},
        {"SELECT * FROM t1 UNION JOIN t2", "SELECT * FROM T1 UNION JOIN T2"},
        {"SELECT * FROM t1 CROSS JOIN (t2 CROSS JOIN t3)",
         "SELECT * FROM T1 CROSS JOIN (T2 CROSS JOIN T3)"},
        {"SELECT * FROM (t1 JOIN t2 ON c = 1) AS j (x, y)",
         "SELECT * FROM (T1 INNER JOIN T2 ON C=1) J(X, Y)"},
        {"SELECT * FROM (SELECT a FROM t) AS d", "SELECT * FROM (SELECT A FROM T) D"},
        {"SELECT * FROM (SELECT a FROM t) d (x)", "SELECT * FROM (SELECT A FROM T) D(X)"},
        {"t1 JOIN t2 ON c = 1", "T1 INNER JOIN T2 ON C=1"},
        {"(t1 CROSS JOIN t2)", "T1 CROSS JOIN T2"},
        {"SELECT (SELECT MAX(b) FROM u) FROM t", "SELECT (SELECT MAX (B) FROM U) FROM T"},
        {"SELECT CASE WHEN a = 1 THEN 'x' ELSE 'y' END FROM t",
         "SELECT  CASE  WHEN A=1 THEN 'x' ELSE 'y' END FROM T"},
        {"SELECT a FROM t WHERE a > ALL (SELECT b FROM u)",
         "SELECT A FROM T WHERE A> ALL (SELECT B FROM U)"},
        {"SELECT a FROM t WHERE a = SOME (SELECT b FROM u)",
         "SELECT A FROM T WHERE A= ANY(SELECT B FROM U)"},
        {"SELECT a FROM t WHERE a IN (1, 2) AND b NOT IN (SELECT c FROM u)",
         "SELECT A FROM T WHERE A IN (1, 2) AND  NOT (B IN (SELECT C FROM U))"},
        {"SELECT a FROM t WHERE a LIKE 'x%' ESCAPE '!' OR a NOT LIKE 'y'",
         "SELECT A FROM T WHERE A LIKE 'x%' ESCAPE '!' OR  NOT (A LIKE 'y')"},
        {"SELECT a FROM t WHERE a BETWEEN 1 AND 5", "SELECT A FROM T WHERE A>=1 AND A<=5"},
        {"SELECT a FROM t WHERE a NOT BETWEEN 1 AND 5",
         "SELECT A FROM T WHERE  NOT (A>=1 AND A<=5)"},
        {"SELECT a FROM t WHERE a IS NOT NULL AND b IS NULL",
         "SELECT A FROM T WHERE  NOT (A IS NULL ) AND B IS NULL "},
        {"SELECT a FROM t WHERE EXISTS (SELECT * FROM u) AND UNIQUE (SELECT b FROM u)",
         "SELECT A FROM T WHERE  EXISTS (SELECT * FROM U) AND  UNIQUE (SELECT B FROM U)"},
        {"SELECT a FROM t WHERE (a, b) MATCH UNIQUE FULL (SELECT c, d FROM u)",
         "SELECT A FROM T WHERE (A, B) MATCH UNIQUE FULL (SELECT C, D FROM U)"},
        {"SELECT a FROM t WHERE (d1, d2) OVERLAPS (d3, INTERVAL '1' DAY)",
         "SELECT A FROM T WHERE (D1, D2) OVERLAPS (D3, INTERVAL '0001' DAY)"},
        {"SELECT a FROM t WHERE (a = 1) IS TRUE", "SELECT A FROM T WHERE A=1 IS TRUE"},
        {"SELECT a FROM t WHERE (a = 1 OR b = 2) IS NOT FALSE",
         "SELECT A FROM T WHERE  NOT ((A=1 OR B=2) IS FALSE)"},
        {"SELECT a FROM t WHERE NOT NOT a = 1", "SELECT A FROM T WHERE  NOT ( NOT (A=1))"},
        {"SELECT a FROM t WHERE (a + 1) > 2 AND (a, b) <> (1, 2)",
         "SELECT A FROM T WHERE A+1>2 AND (A, B)<>(1, 2)"},
        {"SELECT a FROM t WHERE (SELECT b, c FROM u) = (1, 2)",
         "SELECT A FROM T WHERE (SELECT B, C FROM U)=(1, 2)"},
        {"SELECT a FROM t WHERE (a = 1 OR b = 2) AND c = 3",
         "SELECT A FROM T WHERE (A=1 OR B=2) AND C=3"},
    };
    // The ASSERT lines leave the whole test at the first bad case, since the steps after them
    // dereference the tree; cases later in the table are then not run.
    for (const auto& c : cases) {
        const Probe::Outcome out = RunStatement(c.text);
        ASSERT_EQ(out.error, 0) << c.text;
        ASSERT_NE(out.tree, nullptr) << c.text;
        // The root is a cursor query for each form in the table, including a bare TABLE, VALUES or
        // joined table. The casts to CKuvCursorSpec further down rely on this.
        EXPECT_EQ(out.tree->Kind(), kKuvNodeCursorSpec) << c.text;
        const std::string printed = SqlOf(*out.tree);
        EXPECT_EQ(printed, c.sql) << c.text;
        // The second parse reads the normal form, not the original text, and its print must not
        // change any more. "a NOT BETWEEN 1 AND 5" first prints " NOT (A>=1 AND A<=5)"; that text
        // has no BETWEEN left, yet has to print the same again. A printer that dropped a needed
        // parenthesis would tend to show up here.
        const Probe::Outcome again = RunStatement(printed);
        ASSERT_EQ(again.error, 0) << printed;
        EXPECT_EQ(SqlOf(*again.tree), printed) << c.text;
    }
}

// Every code of the rules, each at an edge of its rule.
TEST(QueryGrammarTest, RefusalsRaiseTheirCodes) {
    // Neighbouring rows often differ by one token to fix which rule raises the code. "a IS TRUE"
    // gives 14111 because a bare value takes no truth test, while "a = 1 IS NULL" gives 14152
    // because a finished comparison takes nothing but a truth value after IS. The 8448 rows have
    // set operation sides of known but different degree, such as 2 against 1.
    const struct {
        const char* text;
        EKuvErrorCode code;
    } cases[] = {
        {"SELECT a, b FROM t UNION SELECT c FROM u", 8448},
        {"SELECT a FROM t INTERSECT VALUES (1, 2)", 8448},
        {"SELECT a FROM (SELECT a FROM t x", 14092},
        {"VALUES (1, 2", 14092},
        {"SELECT a FROM t WHERE (a = 1", 14092},
        {"SELECT * FROM (t1 JOIN t2 ON a = 1 x", 14092},
        {"SELECT a FROM t x (c1, )", 14094},
        {"SELECT a FROM t WHERE a IN 1", 14096},
        {"SELECT a FROM t WHERE EXISTS SELECT a FROM u", 14096},
        {"SELECT a FROM t WHERE a = ALL SELECT a FROM u", 14096},
        {"SELECT a FROM t WHERE a = ", 14096},
        {"SELECT a", 14100},
        {"SELECT a FROM t WHERE a NOT = 1", 14110},
        {"SELECT a FROM t WHERE a NOT NULL", 14110},
        {"SELECT a FROM t WHERE a IS TRUE", 14111},
        {"SELECT a FROM t WHERE a IS NOT 1", 14111},
        {"SELECT a FROM t WHERE a", 14112},
        {"SELECT a FROM t WHERE a + 1", 14112},
        {"SELECT a FROM t WHERE a LIKE B'01'", 14114},
        {"SELECT a FROM t WHERE a LIKE 'x' ESCAPE B'1'", 14115},
        {"SELECT a FROM t WHERE a BETWEEN 1 OR 2", 14117},
        {"SELECT * FROM t1 CROSS t2", 14119},
        {"SELECT * FROM t1 LEFT t2 ON a = 1", 14119},
        {"SELECT * FROM t1 NATURAL t2", 14119},
        {"SELECT * FROM t1 NATURAL UNION JOIN t2", 14120},
        {"SELECT * FROM t1 NATURAL JOIN t2 ON a = 1", 14121},
        {"SELECT * FROM t1 UNION JOIN t2 USING (a)", 14121},
        {"SELECT * FROM t AS", 14122},
        {"SELECT * FROM (SELECT a FROM t)", 14122},
        {"SELECT * FROM (t1 JOIN t2 ON a = 1) AS", 14122},
        {"(SELECT a FROM t) UNION SELECT b FROM u", 14122},
        {"SELECT * FROM 5", 14123},
        {"SELECT * FROM", 14123},
        {"SELECT * FROM t1 JOIN t2 USING ()", 14124},
        {"SELECT a FROM t FOR UPDATE OF", 14124},
        {"SELECT * FROM t1 JOIN t2", 14125},
        {"SELECT * FROM t1 LEFT JOIN t2 WHERE a = 1", 14125},
        {"", 14127},
        {"OPEN c", 14127},
        {"FETCH NEXT FROM c", 14127},
        {"SELECT a FROM t UNION 5", 14127},
        {"t1", 14129},
        {"SELECT a FROM t WHERE EXISTS (u)", 14129},
        {"SELECT a AS FROM t", 14132},
        {"SELECT a, COUNT(*) FROM t", 14133},
        {"SELECT MAX(a), b + 1 FROM t", 14133},
        {"SELECT a FROM t HAVING a > 1", 14133},
        {"SELECT (SELECT a, b FROM u) FROM t", 14134},
        {"SELECT a FROM t WHERE (a, b) LIKE 'x'", 14134},
        {"SELECT a FROM t WHERE (a, b, c) OVERLAPS (d, e)", 14136},
        {"SELECT a FROM t WHERE (a, b) OVERLAPS (c)", 14136},
        {"SELECT a FROM t WHERE (a, b) = (1, 2, 3)", 14137},
        {"SELECT a FROM t WHERE a = (1, 2)", 14137},
        {"SELECT a FROM t WHERE a IN (SELECT x, y FROM u)", 14137},
        {"SELECT a FROM t WHERE (a, b) IN (1, 2)", 14137},
        {"SELECT a FROM t WHERE a BETWEEN (1, 2) AND 3", 14137},
        {"SELECT a FROM t WHERE a BETWEEN 1 AND (2, 3)", 14137},
        {"SELECT a FROM t ORDER a", 14148},
        {"SELECT a FROM t FOR READ", 14149},
        {"SELECT a FROM t ORDER BY 'x'", 14150},
        {"SELECT a FROM t ORDER BY -1", 14150},
        {"SELECT a FROM t ORDER BY 1.5", 14150},
        {"SELECT a FROM t ORDER BY a,", 14150},
        {"SELECT a FROM t ORDER BY", 14151},
        {"TABLE 5", 14176},
        {"SELECT * FROM t x (a, a)", 14213},
        {"SELECT a FROM t FOR UPDATE OF a, b, a", 14213},
        {"SELECT * FROM t1 JOIN t2 USING (a, a)", 14213},
        {"TABLE t UNION CORRESPONDING BY (a, a) TABLE u", 14213},
        // The IS of a truth test takes only TRUE, FALSE or UNKNOWN.
        {"SELECT a FROM t WHERE a = 1 IS NULL", 14152},
        {"SELECT a FROM t WHERE (a = 1) IS NOT NULL", 14152},
        {"SELECT a FROM t FOR x", 14152},
        {"SELECT a FROM t ORDER BY t.a", 14152},
        {"SELECT a FROM t;", 14152},
        {"SELECT a FROM t WHERE 5 LIKE 'x'", 14087},
        {"SELECT a FROM t WHERE a LIKE 5", 14087},
        {"SELECT a FROM t WHERE a LIKE 'x' ESCAPE 1", 14087},
    };
    // Only EXPECT is used here, as nothing is dereferenced, so one wrong code does not hide the
    // cases after it.
    for (const auto& c : cases) {
        const Probe::Outcome out = RunStatement(c.text);
        EXPECT_EQ(out.error, c.code) << c.text;
        // A refused text must give no tree at all, not the part built before the error.
        EXPECT_EQ(out.tree, nullptr) << c.text;
    }
}

// The operators by name over their operands' shapes, any other node by its SQL text.
std::string QueryShape(CKuvNode* node) {
    // A missing child is shown as "~" instead of being dereferenced, so a tree with a hole gives a
    // readable mismatch.
    if (!node) return "~";
    // Each case below either returns or sets name before its break, and the default returns. A new
    // case must do the same, because the code after the switch builds a string from name and a
    // null there is undefined behaviour.
    const char* name = nullptr;
    switch (node->Kind()) {
        case kKuvNodeCursorSpec:
            // The cursor query is looked through and adds nothing to the shape, so an ORDER BY or
            // FOR clause held by it does not show.
            return QueryShape(static_cast<CKuvCursorSpec*>(node)->GetQueryExpr());
        case kKuvNodeJoinedTableRef:
            // REF marks a join that stands as a table reference, which tells a nested join from
            // the outermost one: in "REF(INNER(T1,T2))" the inner join is wrapped as an operand.
            return "REF(" + QueryShape(static_cast<CKuvJoinedTableRef*>(node)->GetJoin()) + ")";
        case kKuvNodeTableRefList: {
            std::string out = "FROM(";
            auto* list = static_cast<CKuvTableRefList*>(node);
            // Degree() is the number of items in the list. The comma goes before each item but the
            // first, so two tables give "FROM(T1,T2)" and an empty list would give "FROM()".
            for (int i = 0; i < list->Degree(); ++i)
                out += (i ? "," : "") + QueryShape(static_cast<CKuvNode*>(list->GetItem(i)));
            return out + ")";
        }
        case kKuvNodeUnion:
            name = "UNION";
            break;
        case kKuvNodeExcept:
            name = "EXCEPT";
            break;
        case kKuvNodeIntersect:
            name = "INTERSECT";
            break;
        case kKuvNodeInnerJoin:
            name = "INNER";
            break;
        case kKuvNodeUnionJoin:
            name = "UNIONJOIN";
            break;
        case kKuvNodeCrossJoin:
            name = "CROSS";
            break;
        case kKuvNodeAnd:
            name = "AND";
            break;
        case kKuvNodeOr:
            name = "OR";
            break;
        case kKuvNodeNot:
            name = "NOT";
            break;
        case kKuvNodeIsTruth:
            name = "TRUTH";
            break;
        // GE and LE are needed for BETWEEN, which has no node of its own here: "a BETWEEN 1 AND 5"
        // has the shape "AND(GE(A,1),LE(A,5))".
        case kKuvNodeGreaterEqual:
            name = "GE";
            break;
        case kKuvNodeLessEqual:
            name = "LE";
            break;
        case kKuvNodeGreater:
            name = "GT";
            break;
        case kKuvNodeEquals:
            name = "EQ";
            break;
        case kKuvNodeInPredicate:
            name = "IN";
            break;
        case kKuvNodeLike:
            name = "LIKE";
            break;
        case kKuvNodeAdd:
            name = "ADD";
            break;
        default:
            // A kind without a case ends the descent and prints as SQL. This covers leaves such as
            // "A" or "TABLE B", but also whole subtrees: a plain SELECT stays one piece of text,
            // and so does "A= ANY(SELECT B FROM T)". Adding a case for such a kind changes the
            // shapes expected by the tests below.
            return SqlOf(*node);
    }
    // The unary test has to come first, because whatever fails it is cast to a binary node without
    // a check. A kind may therefore be given a name above only if its class derives from
    // CKuvUnaryNode or CKuvBinaryNode.
    if (auto* unary = dynamic_cast<CKuvUnaryNode*>(node))
        return std::string(name) + "(" + QueryShape(unary->GetOperand()) + ")";
    auto* binary = static_cast<CKuvBinaryNode*>(node);
    // Only the two operands are shown. A join's ON or USING is left out, so "t1 JOIN t2 ON c = 1"
    // is just "INNER(T1,T2)"; the printed SQL in QueriesParseAndPrint covers those parts.
    return std::string(name) + "(" + QueryShape(binary->GetLeft()) + "," +
           QueryShape(binary->GetRight()) + ")";
}

// The FROM list of a SELECT query's statement.
CKuvNode* FromOf(CKuvNode& statement) {
    // Both casts are unchecked, so the statement must be a cursor query directly over a plain
    // SELECT. A UNION, TABLE or VALUES at the top would be read as the wrong class.
    auto* select =
        static_cast<CKuvQuerySpec*>(static_cast<CKuvCursorSpec&>(statement).GetQueryExpr());
    return select->GetTableExpr()->GetFrom();
}

// INTERSECT binds tighter than UNION and EXCEPT, which share one level and group from the left. So
// "a UNION b INTERSECT c" puts the INTERSECT on the right of the UNION, while "a UNION b EXCEPT c"
// puts the UNION on the left of the EXCEPT. Parentheses override both, and joins chain to the left
// too.
TEST(QueryGrammarTest, SetOperationsBindAndChainAsTheGrammarSays) {
    // A shape written as plain SQL, as in the UNION JOIN row, means that the root is a single
    // SELECT and the words UNION JOIN were taken into its FROM. The row after it differs only in
    // what follows UNION, and there the root becomes a set operation.
    const struct {
        const char* text;
        const char* shape;
    } cases[] = {
        {"TABLE a UNION TABLE b INTERSECT TABLE c", "UNION(TABLE A,INTERSECT(TABLE B,TABLE C))"},
        {"TABLE a UNION TABLE b EXCEPT TABLE c", "EXCEPT(UNION(TABLE A,TABLE B),TABLE C)"},
        {"TABLE a INTERSECT TABLE b INTERSECT TABLE c",
         "INTERSECT(INTERSECT(TABLE A,TABLE B),TABLE C)"},
        {"TABLE a EXCEPT (TABLE b UNION TABLE c)", "EXCEPT(TABLE A,UNION(TABLE B,TABLE C))"},
        {"t1 JOIN t2 ON c = 1 JOIN t3 USING (x)", "INNER(REF(INNER(T1,T2)),T3)"},
        {"t1 CROSS JOIN t2 CROSS JOIN t3", "CROSS(REF(CROSS(T1,T2)),T3)"},
        {"t1 CROSS JOIN (t2 CROSS JOIN t3)", "CROSS(T1,REF(CROSS(T2,T3)))"},
        // UNION JOIN in FROM; a UNION alone ends the FROM list.
        {"SELECT * FROM t1 UNION JOIN t2", "SELECT * FROM T1 UNION JOIN T2"},
        {"SELECT * FROM t1 UNION SELECT b FROM u", "UNION(SELECT * FROM T1,SELECT B FROM U)"},
    };
    for (const auto& c : cases) {
        const Probe::Outcome out = RunStatement(c.text);
        ASSERT_EQ(out.error, 0) << c.text;
        EXPECT_EQ(QueryShape(out.tree.get()), c.shape) << c.text;
    }
    // The comma after the join shows where the join ends: it forms one item of the FROM list and
    // t3 is a second item, not another operand.
    const Probe::Outcome union_join = RunStatement("SELECT * FROM t1 UNION JOIN t2, t3");
    ASSERT_EQ(union_join.error, 0);
    EXPECT_EQ(QueryShape(FromOf(*union_join.tree)), "FROM(REF(UNIONJOIN(T1,T2)),T3)");
    // The same chain as in the table above, now inside FROM. There the outer join was the query
    // itself and stood bare; as an item of a FROM list it is wrapped in a table reference as well,
    // hence the extra REF.
    const Probe::Outcome chain =
        RunStatement("SELECT * FROM t1 JOIN t2 ON c = 1 JOIN t3 USING (x)");
    ASSERT_EQ(chain.error, 0);
    EXPECT_EQ(QueryShape(FromOf(*chain.tree)), "FROM(REF(INNER(REF(INNER(T1,T2)),T3)))");
}

TEST(QueryGrammarTest, ConditionsTakeTheirShapes) {
    // The shapes fix grouping that the printed text can hide. AND binds tighter than OR, so "a = 1
    // OR b = 2 AND c = 3" has the AND as its right operand; a chain of ANDs leans left; and a
    // negated predicate is a NOT over the plain one. The TRUTH shape does not say which truth
    // value was asked for.
    const struct {
        const char* condition;
        const char* shape;
    } cases[] = {
        {"a BETWEEN 1 AND 5", "AND(GE(A,1),LE(A,5))"},
        {"a NOT BETWEEN 1 AND 5", "NOT(AND(GE(A,1),LE(A,5)))"},
        {"a NOT IN (1, 2)", "NOT(IN(A,(1, 2)))"},
        {"a NOT LIKE 'x%'", "NOT(LIKE(A,'x%'))"},
        {"NOT a = 1", "NOT(EQ(A,1))"},
        {"(a = 1)", "EQ(A,1)"},
        {"(a + 1) > 2", "GT(ADD(A,1),2)"},
        {"(a = 1) IS TRUE", "TRUTH(EQ(A,1))"},
        {"a = 1 OR b = 2 AND c = 3", "OR(EQ(A,1),AND(EQ(B,2),EQ(C,3)))"},
        {"a = 1 AND b = 2 AND c = 3", "AND(AND(EQ(A,1),EQ(B,2)),EQ(C,3))"},
        {"a = ANY (SELECT b FROM t)", "A= ANY(SELECT B FROM T)"},
    };
    for (const auto& c : cases) {
        // This enters the grammar at the search condition instead of a statement, so the root is
        // the condition itself and no SELECT has to be unwrapped.
        const Probe::Outcome out = RunRule(Probe::kSearchCondition, c.condition);
        ASSERT_EQ(out.error, 0) << c.condition;
        // The condition rule is run on its own here, so the test checks where it stopped. Without
        // this, a rule that read only a valid beginning, such as "a = 1" of "a = 1 OR b = 2",
        // would be reported only as a wrong shape.
        EXPECT_EQ(out.end, kKuvTokenEnd) << c.condition;
        EXPECT_EQ(QueryShape(out.tree.get()), c.shape) << c.condition;
    }
    // ANY and SOME make the same node.
    EXPECT_EQ(RunRule(Probe::kSearchCondition, "a = SOME (SELECT b FROM t)").tree->Kind(),
              kKuvNodeEqualsAny);

    // BETWEEN's operand is copied: each copy is a node of its own, deleted once with the tree.
    const Probe::Outcome between = RunRule(Probe::kSearchCondition, "a + 1 BETWEEN 1 AND 5");
    ASSERT_EQ(between.error, 0);
    // The casts follow the shape AND(GE(x,1),LE(x,5)): the left operand of each comparison is one
    // copy of x, here "a + 1". An operand with children is used so that the copy is more than a
    // single leaf.
    auto* range = static_cast<CKuvBinaryNode*>(between.tree.get());
    CKuvNode* low_side = static_cast<CKuvBinaryNode*>(range->GetLeft())->GetLeft();
    CKuvNode* high_side = static_cast<CKuvBinaryNode*>(range->GetRight())->GetLeft();
    // Different addresses with equal text show a real copy. If both comparisons held the same
    // node, it would have two owners.
    EXPECT_NE(low_side, high_side);
    EXPECT_EQ(SqlOf(*low_side), SqlOf(*high_side));
}

// A degree is checked only where both sides are known: SELECT *, TABLE t, a joined table and
// a qualifier.* leave it open.
TEST(QueryGrammarTest, UnknownDegreesAreNotChecked) {
    // An open degree on either side turns the check off, so "SELECT * ... UNION SELECT c" passes.
    // CORRESPONDING does the same even for known degrees, 2 against 1, and leaves its result open:
    // the third row goes on with a one-column UNION and still parses. The rows of one VALUES are
    // not compared with each other either, so (1, 2) may stand beside (3).
    const char* const accepted[] = {
        "SELECT * FROM t UNION SELECT c FROM u",
        "SELECT a, b FROM t UNION CORRESPONDING SELECT c FROM u",
        "SELECT a, b FROM t UNION CORRESPONDING SELECT c FROM u UNION SELECT d FROM v",
        "TABLE t EXCEPT SELECT a, b FROM u",
        "SELECT t.*, a FROM t UNION SELECT x FROM u",
        "SELECT a FROM t WHERE a IN (SELECT * FROM u)",
        "SELECT a FROM t WHERE (a, b) = (SELECT * FROM u)",
        "SELECT a FROM t WHERE (SELECT * FROM u) OVERLAPS (SELECT * FROM v)",
        "VALUES (1, 2), (3)",
        "SELECT a FROM t WHERE a = (SELECT * FROM u)",
    };
    for (const char* text : accepted) EXPECT_EQ(RunStatement(text).error, 0) << text;
}

// What the accessors of the cursor query give for ORDER BY.
TEST(QueryGrammarTest, SortKeysAreReadThroughTheCursorQuery) {
    // The three keys cover the forms a key can take: a name with DESC, a column number without a
    // direction, and a name with a collation and ASC.
    const Probe::Outcome out =
        RunStatement("SELECT a, b FROM t ORDER BY b DESC, 1, a COLLATE x ASC");
    ASSERT_EQ(out.error, 0);
    auto& cursor = static_cast<CKuvCursorSpec&>(*out.tree);
    CKuvOrderBy* order_by = cursor.GetOrderBy();
    ASSERT_NE(order_by, nullptr);
    // The count is asserted before any key is read, since a short list would make the reads below
    // go through a null key.
    ASSERT_EQ(order_by->GetCount(), 3);
    EXPECT_EQ(kuv_value_test::Text(order_by->GetSortSpec(0)->GetColumnName().Text()), "B");
    // A key given by name has -1 as its column number, so a reader can tell it from a numbered
    // key.
    EXPECT_EQ(order_by->GetSortSpec(0)->GetColumnNumber(), -1);
    // Direction is -1 for DESC and 1 for ascending; the second key has no direction written and
    // gets 1 as well.
    EXPECT_EQ(order_by->GetSortSpec(0)->GetDirection(), -1);
    EXPECT_EQ(order_by->GetSortSpec(1)->GetColumnNumber(), 1);
    EXPECT_EQ(order_by->GetSortSpec(1)->GetDirection(), 1);
    EXPECT_NE(order_by->GetSortSpec(2)->GetCollate(), nullptr);
    // The index just past the last key gives null, so 3 is the first index without a key here.
    EXPECT_EQ(order_by->GetSortSpec(3), nullptr);
    // No FOR READ ONLY or FOR UPDATE was written, and that absence is a null, not a default node.
    EXPECT_EQ(cursor.GetUpdatability(), nullptr);

    // ORDER BY 0 keeps its number, which preparing refuses.
    const Probe::Outcome zero = RunStatement("SELECT a FROM t ORDER BY 0");
    // Zero passes the grammar, unlike -1 and 1.5, which are refused with 14150 in
    // RefusalsRaiseTheirCodes. Code that uses the number as a column position must therefore
    // handle 0 itself.
    ASSERT_EQ(zero.error, 0);
    EXPECT_EQ(SqlOf(*zero.tree), "SELECT A FROM T ORDER BY 0 ASC");
}

// COUNT(*) alone is not grouped; any other set function, GROUP or HAVING is.
TEST(QueryGrammarTest, TheGroupedFlagFollowsTheSelectList) {
    // The rows come close to each other on purpose. COUNT(*) alone gives 0, adding MAX(a) beside
    // it gives 1, and so does adding a HAVING, even one that uses nothing but COUNT(*).
    const struct {
        const char* text;
        int grouped;
    } cases[] = {
        {"SELECT COUNT(*) FROM t", 0},
        {"SELECT COUNT(*), MAX(a) FROM t", 1},
        {"SELECT SUM(a) FROM t", 1},
        {"SELECT a FROM t GROUP BY a", 1},
        {"SELECT COUNT(*) FROM t HAVING COUNT(*) > 1", 1},
        {"SELECT a FROM t", 0},
    };
    for (const auto& c : cases) {
        const Probe::Outcome out = RunStatement(c.text);
        ASSERT_EQ(out.error, 0) << c.text;
        auto* select =
            static_cast<CKuvQuerySpec*>(static_cast<CKuvCursorSpec&>(*out.tree).GetQueryExpr());
        EXPECT_EQ(select->GetTableExpr()->IsGrouped(), c.grouped) << c.text;
    }
}

// Joins n copies of unit; n of 0 or less gives an empty string.
std::string Repeat(const std::string& unit, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += unit;
    return out;
}

// Deep nesting of queries, conditions, table references and NOT ends in 40974, never a stack
// overflow; within the limit a nest parses.
TEST(QueryGrammarTest, DeepNestingEndsInTheFrameLimit) {
    // The nests are balanced, so depth is the one thing wrong with them. In the last text each
    // repeated piece opens one parenthesis, matched by one ")" at the end, while the innermost
    // "(1)" closes itself.
    constexpr int kDeep = 10000;
    const std::string texts[] = {
        Repeat("(", kDeep) + "SELECT a FROM t" + Repeat(")", kDeep),
        "SELECT a FROM t WHERE " + Repeat("(", kDeep) + "a = 1" + Repeat(")", kDeep),
        "SELECT a FROM " + Repeat("(", kDeep) + "t CROSS JOIN u" + Repeat(")", kDeep),
        "SELECT a FROM t WHERE " + Repeat("NOT ", kDeep) + "a = 1",
        "SELECT a FROM t WHERE a IN " + Repeat("(SELECT a FROM t WHERE a IN ", kDeep) + "(1)" +
            Repeat(")", kDeep),
    };
    // The message shows just the first 40 units, because each of these texts is at least 20000
    // units long.
    for (const auto& text : texts) EXPECT_EQ(RunStatement(text).error, 40974) << text.substr(0, 40);

    // These hold the limit from the other side: it must leave room for 40 levels of parentheses
    // and 150 of NOT. A change that uses more stack per level, or lowers the limit, can break
    // ordinary queries and would fail here first.
    const std::string within[] = {
        Repeat("(", 40) + "SELECT a FROM t" + Repeat(")", 40),
        "SELECT a FROM t WHERE " + Repeat("(", 40) + "a = 1" + Repeat(")", 40),
        "SELECT a FROM " + Repeat("(", 40) + "t CROSS JOIN u" + Repeat(")", 40),
        "SELECT a FROM t WHERE " + Repeat("NOT ", 150) + "a = 1",
    };
    for (const auto& text : within) EXPECT_EQ(RunStatement(text).error, 0) << text.substr(0, 40);
}

// IN's subquery, a parenthesised value and a parenthesised joined table are told from a value
// list, a scalar subquery and a derived table by the token after the "(", without entering the
// rule they cannot begin; each attempt still counts and fails as the rule would have failed, so
// the prints and the attempts are those of a full try.
TEST(QueryGrammarTest, SubqueriesAreToldApartAtTheirFirstToken) {
    // attempts is an exact count, so a change in the order or number of tries fails the test even
    // when the print stays the same. For example, IN (1, 2) and IN (SELECT b FROM u) both count 2,
    // though one ends as a value list and the other as a subquery. An error of 0 goes with a text
    // in sql.
    const struct {
        const char* text;
        const char* sql;  // null: the parse fails with `error`
        EKuvErrorCode error;
        int attempts;
    } cases[] = {
        {"SELECT a FROM t WHERE a IN (1, 2)", "SELECT A FROM T WHERE A IN (1, 2)", 0, 2},
        {"SELECT a FROM t WHERE a IN (?, :p)", "SELECT A FROM T WHERE A IN (?, ?)", 0, 2},
        {"SELECT a FROM t WHERE a IN (b, c)", "SELECT A FROM T WHERE A IN (B, C)", 0, 2},
        {"SELECT a FROM t WHERE a IN (SELECT b FROM u)",
         "SELECT A FROM T WHERE A IN (SELECT B FROM U)", 0, 2},
        {"SELECT a FROM t WHERE a IN (TABLE u)", "SELECT A FROM T WHERE A IN (TABLE U)", 0, 2},
        {"SELECT a FROM t WHERE a IN (VALUES 1, 2)",
         "SELECT A FROM T WHERE A IN (VALUES (1), (2))", 0, 4},
        {"SELECT a FROM t WHERE a IN ((SELECT b FROM u))",
         "SELECT A FROM T WHERE A IN (SELECT B FROM U)", 0, 3},
        {"SELECT a FROM t WHERE a IN ()", nullptr, 14093, 2},
        {"SELECT (SELECT 1 FROM u) FROM t", "SELECT (SELECT 1 FROM U) FROM T", 0, 1},
        {"SELECT (TABLE u) FROM t", "SELECT (TABLE U) FROM T", 0, 1},
        {"SELECT (VALUES 1) FROM t", "SELECT (VALUES (1)) FROM T", 0, 2},
        {"SELECT ((SELECT b FROM u)) FROM t", "SELECT (SELECT B FROM U) FROM T", 0, 2},
        {"SELECT (SELECT FROM u) FROM t", nullptr, 14093, 1},
        {"SELECT * FROM (SELECT a FROM t) d", "SELECT * FROM (SELECT A FROM T) D", 0, 1},
        {"SELECT * FROM (TABLE t) d", "SELECT * FROM (TABLE T) D", 0, 1},
        {"SELECT * FROM (t1 JOIN t2 ON c = 1) j", "SELECT * FROM (T1 INNER JOIN T2 ON C=1) J", 0,
         3},
        {"SELECT * FROM ((SELECT a FROM t)) d", "SELECT * FROM (SELECT A FROM T) D", 0, 3},
        {"SELECT * FROM (1) d", nullptr, 14127, 1},
    };
    for (const auto& c : cases) {
        const Probe::Outcome out = RunStatement(c.text);
        EXPECT_EQ(out.error, c.error) << c.text;
        EXPECT_EQ(out.attempts, c.attempts) << c.text;
        // A refused text has no tree to print, so its check ends with the error and the attempts.
        // For the others the tree is asserted before it is dereferenced.
        if (c.sql) {
            ASSERT_NE(out.tree, nullptr) << c.text;
            EXPECT_EQ(SqlOf(*out.tree), c.sql) << c.text;
        }
    }
}

// The look-ahead texts whose innermost primary fails, wrapped in queries: each alternative is
// tried at each token position at most once, so the attempts grow with the depth, one per level.
TEST(QueryGrammarTest, FailedAttemptsAreNotRepeatedInQueries) {
    // Builds balanced parentheses whose innermost sum lacks its right operand. nest(3) gives "(1 +
    // (1 + (1 + " followed by ")))": the first ")" closes the broken sum and the loop adds depth -
    // 1 more. The error thus lies at the very bottom, after every level has been entered.
    auto nest = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "(1 + ";
        text += ")";
        for (int i = 1; i < depth; ++i) text += ")";
        return text;
    };
    // Each wrapper puts the nest at a place where a "(" can begin more than one construct, such as
    // a scalar value, a row, a condition or the list of an IN.
    const struct {
        const char* before;
        const char* after;
    } wrappers[] = {
        {"SELECT ", " FROM t"},
        {"SELECT a FROM t WHERE ", " = 1"},
        {"SELECT a FROM t WHERE a IN ", ""},
        {"SELECT a FROM t WHERE ", " BETWEEN 1 AND 2"},
        {"SELECT a FROM t GROUP BY a HAVING 1 < ", ""},
    };
    for (const auto& w : wrappers) {
        // Both depths use the same wrapper, so the tries the wrapper itself costs cancel out in
        // the subtraction below.
        const Probe::Outcome shallow = RunStatement(w.before + nest(10) + w.after);
        const Probe::Outcome deep = RunStatement(w.before + nest(60) + w.after);
        // The shallow text has to fail, or the count would say nothing about failed attempts; the
        // deep one must then fail with the same code, not with the nesting limit.
        EXPECT_NE(shallow.error, 0) << w.before;
        EXPECT_EQ(deep.error, shallow.error) << w.before;
        // Going from depth 10 to depth 60 adds 50 levels and must add exactly 50 attempts. If a
        // failed level were tried again by a second alternative, the tries would double with each
        // level instead of growing by one.
        EXPECT_EQ(deep.attempts - shallow.attempts, 50) << w.before;
    }
}

}  // namespace
