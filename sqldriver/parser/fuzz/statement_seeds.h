// The query texts the statements' corpus loop and fuzz target start from: every query form,
// join, set operation, predicate and clause of the grammar at least once.
#pragma once

// Supplies complete query texts as starting points for mutation. Neighbouring string literals join
// into one seed until a comma ends it, so a dropped comma merges two seeds and a dropped space at
// a line's end can fuse two words. The corpus writer turns each char into one 16-bit unit with a
// zero high byte, which suits plain ASCII texts. It fills only an empty directory, so a seed added
// here does not reach a corpus that already has files.
inline constexpr const char* kKuvStatementSeeds[] = {
    "SELECT DISTINCT a, b AS x, t.* FROM s.t AS t (a, b, c), u WHERE a = ? AND b <> :p "
    "GROUP BY a, b COLLATE c HAVING COUNT(*) > 1 ORDER BY 1 DESC, x ASC",
    "SELECT * FROM t1 JOIN t2 ON t1.k = t2.k LEFT OUTER JOIN t3 USING (k) NATURAL FULL JOIN t4 "
    "CROSS JOIN (t5 UNION JOIN t6) RIGHT JOIN t7 ON t7.a >= t1.a FOR READ ONLY",
    "(SELECT a FROM t UNION ALL SELECT b FROM u) INTERSECT CORRESPONDING BY (a) TABLE v "
    "EXCEPT VALUES (1), (2) FOR UPDATE OF a, b",
    "SELECT a FROM t WHERE a IN (SELECT b FROM u WHERE u.c = t.c) OR a NOT IN (1, 2, 3) "
    "AND NOT EXISTS (SELECT * FROM w) AND UNIQUE (SELECT d FROM w)",
    "SELECT a FROM t WHERE a > ALL (SELECT b FROM u) AND a <= SOME (SELECT c FROM v) "
    "OR a = ANY (SELECT d FROM w) AND (a, b) MATCH UNIQUE PARTIAL (SELECT e, f FROM x)",
    "SELECT a FROM t WHERE s LIKE 'x%' ESCAPE '!' AND s NOT LIKE '_y' AND a BETWEEN -1 AND 5 "
    "AND b NOT BETWEEN 1 AND (SELECT MAX(c) FROM u) AND c IS NULL AND d IS NOT NULL",
    "SELECT a FROM t WHERE (d1, d2) OVERLAPS (DATE '2000-01-01', INTERVAL '1' DAY) "
    "AND ((a = 1) IS NOT TRUE OR (a + 1) * 2 > (SELECT b FROM u)) AND (a, b) = (1, 2)",
    "SELECT CASE WHEN a = 1 THEN 'x' WHEN a IS NULL THEN NULL ELSE 'z' END, "
    "(SELECT COUNT(*) FROM u WHERE u.a = t.a) FROM t AS t WHERE NOT NOT a <> 0",
    "SELECT * FROM (SELECT a, b FROM t) AS d (x, y), (t1 JOIN t2 ON a = b) j WHERE x < y",
    "VALUES (1, 'a', NULL), (DEFAULT, ?, CAST(:v AS INTEGER))",
};
