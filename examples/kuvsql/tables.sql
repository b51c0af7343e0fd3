-- A small script for kuvsql: a table, two rows and a query.
create table parts (id integer, name varchar(20));
insert into parts values (1, 'bolt; M6');
insert into parts values (2, 'nut');
select id, name from parts order by id;
