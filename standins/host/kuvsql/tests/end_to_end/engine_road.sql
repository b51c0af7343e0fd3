-- One session on the engine: a table made and filled through \params, queried with a join,
-- groups and a union, read through a scroll cursor, changed through a named cursor and by
-- search, committed; then a later change rolled back.
CREATE TABLE stock (item INTEGER NOT NULL, sno INTEGER, qty INTEGER, note VARCHAR(12));
\params 1, 1, 100, 'bolts'
INSERT INTO stock VALUES (?, ?, ?, ?);
\params 2, 1, 40, 'nuts'
INSERT INTO stock VALUES (?, ?, ?, ?);
\params 3, 2, 75, NULL
INSERT INTO stock (item, sno, qty, note) VALUES (?, ?, ?, ?);
\params 'cams', 10, 3, 4
INSERT INTO stock (note, qty, sno, item) VALUES (?, ?, ?, ?);
\params 5, 9, 60
INSERT INTO stock (item, sno, qty) VALUES (?, ?, ?);
SELECT s.sno, s.sname, st.item, st.qty FROM suppliers s LEFT JOIN stock st ON st.sno = s.sno ORDER BY 1, 3;
SELECT sno, COUNT(*), SUM(qty) FROM stock GROUP BY sno HAVING SUM(qty) > 50 ORDER BY sno;
SELECT item, note FROM stock WHERE qty > 50 UNION SELECT pno, pname FROM parts WHERE weight > 17 ORDER BY 1;
\scroll by_qty
SELECT item, qty FROM stock ORDER BY qty DESC;
\fetch by_qty last
\fetch by_qty prior
\fetch by_qty absolute 2
\fetch by_qty relative -5
\fetch by_qty first
\close by_qty
\cursor pick
SELECT item, qty, note FROM stock WHERE qty < 80;
\fetch pick next
\fetch pick next
UPDATE stock SET qty = qty + 5, note = 'counted' WHERE CURRENT OF pick;
\close pick
DELETE FROM stock WHERE sno NOT IN (SELECT sno FROM suppliers);
DELETE FROM stock WHERE qty < 5;
SELECT item, sno, qty, note FROM stock ORDER BY item;
COMMIT;
\params 25
UPDATE stock SET qty = qty - ? WHERE sno = 1;
DELETE FROM stock WHERE item = 3;
SELECT item, qty FROM stock ORDER BY item;
ROLLBACK;
SELECT item, sno, qty, note FROM stock ORDER BY item;
COMMIT;
