-- Two databases of one server: SET CATALOG moves between them, SET SCHEMA names the owner of
-- the tables an unqualified name finds. PostgreSQL keeps the second database as a schema.
CREATE TABLE here (n INTEGER);
INSERT INTO here VALUES (1);
COMMIT;
--! psql: CREATE SCHEMA other
\command CREATE DATABASE other
--! psql: SET search_path TO other
SET CATALOG 'OTHER';
CREATE TABLE there (n INTEGER, what VARCHAR(10));
INSERT INTO there VALUES (2, 'there');
SELECT n, what FROM there;
--! differs: the server's unknown table is CF000 with its message 208 (PostgreSQL 42P01)
SELECT n FROM here;
COMMIT;
--! psql: SET search_path TO public
SET CATALOG 'MASTER';
SELECT n FROM here;
--! differs: the server's unknown table is CF000 with its message 208 (PostgreSQL 42P01)
SELECT n FROM there;
--! psql: SET search_path TO public
SET SCHEMA 'DBO';
SELECT n FROM here;
--! psql: SELECT n, what FROM other.there
SELECT n, what FROM other.dbo.there;
COMMIT;
