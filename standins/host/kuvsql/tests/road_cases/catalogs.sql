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
-- The owner GUEST owns no table here; PostgreSQL's schema guest does not exist.
--! psql: SET search_path TO guest
SET SCHEMA 'GUEST';
--! differs: the server's unknown table is CF000 with its message 208 (PostgreSQL 42P01)
SELECT n FROM here;
--! psql: SELECT n FROM public.here
SELECT n FROM dbo.here;
--! differs: the server's unknown owner is CF000 with its message 2760 (PostgreSQL 3F000)
CREATE TABLE mine (n INTEGER);
--! psql: SET search_path TO public
SET SCHEMA 'DBO';
SELECT n FROM here;
--! psql: SELECT n, what FROM other.there
SELECT n, what FROM other.dbo.there;
-- A database the server lacks leaves the catalog as it was.
--! differs: the server's unknown database is CF000 with its message 911; PostgreSQL has no SET CATALOG (42601)
SET CATALOG 'NOWHERE';
SELECT n FROM here;
COMMIT;
