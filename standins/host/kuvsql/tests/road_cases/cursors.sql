-- Scroll cursors fetched in every orientation beside PostgreSQL's SCROLL cursors, a named
-- cursor beside a plain one, and changes through a cursor.
CREATE TABLE parts (pno INTEGER NOT NULL, pname VARCHAR(10), weight INTEGER, PRIMARY KEY (pno));
INSERT INTO parts VALUES (1, 'nut', 12);
INSERT INTO parts VALUES (2, 'bolt', 17);
INSERT INTO parts VALUES (3, 'screw', 17);
INSERT INTO parts VALUES (4, 'cam', 14);
COMMIT;
\scroll
SELECT pno, pname FROM parts ORDER BY pno;
\fetch next
\fetch next
\fetch prior
\fetch last
\fetch next
\fetch prior
\fetch first
\fetch prior
\fetch absolute 3
\fetch absolute -1
\fetch absolute 0
\fetch absolute 9
\fetch relative 2
\fetch relative -1
\fetch relative 0
\fetch relative -9
\close
\scroll heavy
\params 13
SELECT pname, weight FROM parts WHERE weight > ? ORDER BY weight DESC, pname;
\fetch heavy last
\fetch heavy absolute -2
\fetch heavy relative -1
\fetch heavy next
\close heavy
\cursor pick
SELECT pno, weight FROM parts WHERE weight > 13;
\fetch pick next
--! differs: the server's cursors take no positioned UPDATE (37151; PostgreSQL 24000 for a cursor WITH HOLD)
UPDATE parts SET weight = weight + 1 WHERE CURRENT OF pick;
\fetch pick next
--! differs: the server's cursors take no positioned DELETE (37151; PostgreSQL 24000 for a cursor WITH HOLD)
DELETE FROM parts WHERE CURRENT OF pick;
\close pick
COMMIT;
--! table PARTS differs in transactions: the positioned UPDATE and DELETE were refused
--! differs in transactions: the positioned UPDATE and DELETE were refused
SELECT pno, pname, weight FROM parts ORDER BY pno;
