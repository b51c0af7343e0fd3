-- COMMIT and ROLLBACK seen by later statements, and a statement failing midway in an open
-- transaction: the rows before it stay, none of its own rows does.
CREATE TABLE account (id INTEGER NOT NULL, balance INTEGER NOT NULL, PRIMARY KEY (id));
COMMIT;
INSERT INTO account VALUES (1, 100);
INSERT INTO account VALUES (2, 50);
COMMIT;
UPDATE account SET balance = balance - 30 WHERE id = 1;
UPDATE account SET balance = balance + 30 WHERE id = 2;
SELECT id, balance FROM account ORDER BY id;
-- With AUTOCOMMIT ON each statement was committed by itself: nothing is left to undo.
ROLLBACK;
SELECT id, balance FROM account ORDER BY id;
INSERT INTO account VALUES (3, 10);
-- The third row repeats a key: the statement fails as a whole.
--! differs: the server's refusal is CF000 with its message 2627 (PostgreSQL 23505)
INSERT INTO account VALUES (4, 1), (5, 2), (3, 3), (6, 4);
INSERT INTO account VALUES (7, 70);
COMMIT;
SELECT id, balance FROM account ORDER BY id;
-- A change failing for its value: none of the rows it reached is changed.
--! differs: the server's refusal is CF000 with its message 515 (PostgreSQL 23502)
UPDATE account SET balance = NULL WHERE id > 2;
SELECT id, balance FROM account ORDER BY id;
DELETE FROM account WHERE id = 7;
ROLLBACK;
SELECT COUNT(*) FROM account;
-- A table made while a change is open: the server commits the change first, and says so.
INSERT INTO account VALUES (8, 80);
--! differs in transactions: the server commits the open transaction before DDL and says so (CF000)
CREATE TABLE later (n INTEGER);
ROLLBACK;
--! differs in transactions: the row went in with the commit before the CREATE TABLE
SELECT id FROM account WHERE id = 8;
--! differs in transactions: the row went in with the commit before the CREATE TABLE
DELETE FROM account WHERE id = 8;
--! differs in transactions: the table stayed; PostgreSQL's ROLLBACK undid its CREATE TABLE
DROP TABLE later CASCADE;
COMMIT;
