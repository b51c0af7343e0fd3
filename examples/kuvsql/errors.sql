-- Each failure prints its conditions, oldest first: SQLSTATE, code and text.
-- A table the server does not have (its message 208).
drop table nowhere cascade;
-- A feature this driver refuses: a CHECK constraint.
create table checked (a integer check (a > 0));
-- Syntax errors (SQLSTATE class 37).
select pno parts;
select pno from parts where pno = ;
-- A NOT NULL violation, reported by the server.
\command INSERT INTO PARTS VALUES (7, NULL, 'Red', 1, 'Oslo')
