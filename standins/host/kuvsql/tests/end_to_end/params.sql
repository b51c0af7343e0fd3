-- Dynamic parameters whose values \params gives, in WHERE and in the select list, in each
-- literal form; then a count that does not match, a statement without its \params and values
-- the parameters' types refuse.
\params 15, 'Paris'
SELECT sno, sname FROM suppliers WHERE status > ? AND city = ? ORDER BY sno;
\params 2, '!', 15
SELECT pno, weight * ?, pname || ? FROM parts WHERE weight > ? ORDER BY pno;
\params 16
SELECT pno, CASE WHEN weight > ? THEN 'heavy' ELSE 'light' END FROM parts WHERE weight IS NOT NULL ORDER BY pno;
\params 1, DATE '1995-06-08'
SELECT sno, due FROM deliveries WHERE sno > ? AND due < ? ORDER BY sno;
\params ' it''s'
SELECT sno, sname || ? FROM suppliers WHERE sno < 3 ORDER BY sno;
\params 250.5, 1E2
SELECT sno, pno FROM shipments WHERE qty > ? AND qty < ? + 300 ORDER BY sno, pno;
\params NULL
SELECT sno FROM suppliers WHERE status = ? ORDER BY sno;
\params 2
\scroll
SELECT sno, pno FROM shipments WHERE sno = ? ORDER BY pno;
\fetch last
\close
\params 15
SELECT sno FROM suppliers WHERE status > ? AND city = ?;
SELECT sno FROM suppliers WHERE status > ?;
\params 'Paris'
SELECT sno FROM suppliers WHERE status > ?;
\params DATE '1995-06-08'
SELECT sno FROM suppliers WHERE status > ?;
\params 'x'
SELECT sno FROM deliveries WHERE due < ?;
\params DATE '1995-02-30'
SELECT sno FROM deliveries WHERE due < ?;
SELECT ? FROM suppliers;
UPDATE suppliers SET status = status WHERE sno = 0;
