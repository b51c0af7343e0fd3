-- Data changes: rows through \params, keys moved past each other, a table copied into itself,
-- a double minus, comments inside statements, quotes and "]" in delimited names and literals.
CREATE TABLE t (id INTEGER NOT NULL, k INTEGER, x INTEGER, y INTEGER, note VARCHAR(20), PRIMARY KEY (id));
CREATE INDEX t_by_k ON t (k);
\params 1, 1, 10, 20, 'one'
INSERT INTO t VALUES (?, ?, ?, ?, ?);
\params 2, 6, 0, -3, 'it''s'
INSERT INTO t VALUES (?, ?, ?, ?, ?);
\params 'seven', 7, 3
INSERT INTO t (note, k, id) VALUES (?, ?, ?);
\params 4, 8, NULL
INSERT INTO t (id, k, note) VALUES (?, ?, ?);
\params 5, 9, 1, 41
INSERT INTO t (id, k, x, y) VALUES (?, ?, ?, ?);
\params 5
SELECT id, k, note FROM t WHERE k > ? ORDER BY id;
-- Every row above 5 once, though the index on k meets each again after it moved.
UPDATE t SET k = k + 10 WHERE k > 5;
SELECT id, k FROM t ORDER BY id;
UPDATE t SET x = y - -1 WHERE id = 5;
SELECT x, y FROM t WHERE id = 5;
COMMIT;
CREATE TABLE copy (id INTEGER, k INTEGER, x INTEGER, y INTEGER, note VARCHAR(20));
INSERT INTO copy SELECT * FROM t;
-- Each row once more, not again and again.
INSERT INTO copy SELECT * FROM copy;
SELECT COUNT(*), COUNT(DISTINCT id) FROM copy;
DELETE FROM copy -- the comment ends at the line's end; the statement goes on
WHERE k > 10;
SELECT id, k FROM copy ORDER BY id, k;
UPDATE t SET note = 'a -- b; c' WHERE id = 1;
SELECT note FROM t WHERE id = 1;
COMMIT;
CREATE TABLE "odd ""name]" ("col]umn" INTEGER, "it's" VARCHAR(10));
INSERT INTO "odd ""name]" VALUES (1, 'a]b''c');
INSERT INTO "odd ""name]" ("it's", "col]umn") VALUES ('"q"', 2);
SELECT "col]umn", "it's" FROM "odd ""name]" ORDER BY "col]umn";
UPDATE "odd ""name]" SET "it's" = "it's" || ']' WHERE "col]umn" = 2;
SELECT "it's" FROM "odd ""name]" WHERE "it's" LIKE '%]';
\params 3
DELETE FROM t WHERE id = ?;
DELETE FROM t WHERE id = 3;
COMMIT;
