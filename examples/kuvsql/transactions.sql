-- COMMIT and ROLLBACK in environment "transactions" (AUTOCOMMIT = OFF): the back end begins a
-- transaction before the first statement that needs one, and it lasts until COMMIT or
-- ROLLBACK. Later queries see what was committed and not what was rolled back.
create table ledger (entry integer not null, amount integer, primary key (entry));
insert into ledger values (1, 100);
insert into ledger values (2, 250);
commit;
select entry, amount from ledger order by entry;
-- Changes inside the transaction are seen by its own queries, until ROLLBACK undoes them.
update ledger set amount = amount + 50 where entry = 1;
delete from ledger where entry = 2;
select entry, amount from ledger order by entry;
rollback;
select entry, amount from ledger order by entry;
-- A row given by \params, committed.
\params 3, 75
insert into ledger values (?, ?);
commit;
select entry, amount from ledger order by entry;
-- A change that matches no row changes nothing.
update ledger set amount = 0 where entry = 9;
commit;
