-- Tables made with the column types, NOT NULL and PRIMARY KEY; filled, read, refused rows, and
-- tables dropped.
--! table KEYED differs: the dialect refused it
--! differs: the dialect refuses column constraints but NOT NULL (0A000)
CREATE TABLE keyed (id INTEGER NOT NULL PRIMARY KEY);
--! table DEFAULTS differs: the dialect refused it
--! differs: the dialect refuses DEFAULT (0A000)
CREATE TABLE defaults (id INTEGER, amount NUMERIC(8,2) DEFAULT 0);
--! table DAYS differs: the dialect refused it
--! differs: the dialect refuses DATE and TIME columns: the server has datetime alone (0A000)
CREATE TABLE days (id INTEGER, born DATE);
CREATE TABLE kinds (id INTEGER NOT NULL, small SMALLINT, amount NUMERIC(8,2), ratio DOUBLE PRECISION, code CHARACTER(4), label VARCHAR(20) NOT NULL, seen TIMESTAMP, PRIMARY KEY (id));
INSERT INTO kinds VALUES (1, 7, 12.5, 0.25, 'ab', 'first', TIMESTAMP '1995-06-08 10:15:30');
INSERT INTO kinds (id, label) VALUES (2, 'nulls');
INSERT INTO kinds (label, id, small, amount) VALUES ('third', 3, -32767, -0.75);
SELECT id, small, ratio, code, label FROM kinds ORDER BY id;
--! differs: a NUMERIC value prints without its trailing zeros (12.5 for 12.50)
SELECT id, amount FROM kinds ORDER BY id;
INSERT INTO kinds (id, label, small) VALUES (6, 'lowest', -32768);
--! differs: SMALLINT reads -32767 to 32767: the server's -32768 is out of range (22003)
SELECT small FROM kinds WHERE id = 6;
DELETE FROM kinds WHERE id = 6;
SELECT id, seen FROM kinds WHERE seen IS NOT NULL;
SELECT COUNT(*), COUNT(amount), MAX(small), MIN(label) FROM kinds;
-- A NULL for a NOT NULL column, a key given twice: the server refuses them.
--! differs: the server's refusal is CF000 with its message 515 (PostgreSQL 23502)
INSERT INTO kinds (id) VALUES (4);
--! differs: the server's refusal is CF000 with its message 2627 (PostgreSQL 23505)
INSERT INTO kinds (id, label) VALUES (1, 'again');
--! differs: the server's refusal is CF000 with its message 515 (PostgreSQL 23502)
UPDATE kinds SET label = NULL WHERE id = 2;
SELECT id, label FROM kinds ORDER BY id;
INSERT INTO kinds (id, label) VALUES (5, '');
--! differs: the store reads an empty varchar back as one blank (length 0 means NULL to it)
SELECT id, label FROM kinds WHERE id = 5;
SELECT id, '[' || label || ']', CHAR_LENGTH(label) FROM kinds WHERE id = 5;
DELETE FROM kinds WHERE id = 99;
-- The server keeps datetimes in ticks of 1/300 second.
--! differs: the server rounds the literal to its datetime resolution: 10:15:30 is not later
SELECT id, seen FROM kinds WHERE seen > TIMESTAMP '1995-06-08 10:15:29.999999';
COMMIT;
CREATE TABLE moments (id INTEGER, seen TIMESTAMP);
INSERT INTO moments VALUES (1, TIMESTAMP '2001-02-03 04:05:06.789');
\params 2, TIMESTAMP '1999-12-31 23:59:59'
INSERT INTO moments VALUES (?, ?);
\params TIMESTAMP '2000-01-01 00:00:00'
SELECT id, seen FROM moments WHERE seen < ?;
--! differs: the server's datetime resolution keeps .789 seconds as .790
SELECT id, seen FROM moments ORDER BY id;
COMMIT;
CREATE TABLE scratch (n INTEGER);
INSERT INTO scratch VALUES (1);
COMMIT;
--! differs: SQL-92 asks DROP TABLE for CASCADE or RESTRICT (37114); PostgreSQL takes neither
DROP TABLE nowhere;
DROP TABLE scratch CASCADE;
--! differs: the server's unknown table is CF000 with its message 208 (PostgreSQL 42P01)
SELECT n FROM scratch;
-- A view over a table: RESTRICT refuses to drop the table.
CREATE TABLE base (n INTEGER);
INSERT INTO base VALUES (1);
COMMIT;
CREATE VIEW over_base AS SELECT n FROM base;
--! differs: the drop behaviour is not honoured: the table goes, its view stays
DROP TABLE base RESTRICT;
--! differs: the table went with the RESTRICT drop
SELECT n FROM base;
DROP VIEW over_base CASCADE;
--! differs: the table went with the RESTRICT drop
DROP TABLE base CASCADE;
COMMIT;
