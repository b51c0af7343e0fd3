-- The example tables: suppliers, the parts they make, and their shipments of parts. The other
-- examples run after this one, on the tables it leaves.
create table suppliers (sno integer not null, sname varchar(20) not null, status smallint,
                        city varchar(20), primary key (sno));
create table parts (pno integer not null, pname varchar(20) not null, color varchar(10),
                    weight numeric(5, 1), city varchar(20), primary key (pno));
create table shipments (sno integer not null, pno integer not null, qty integer,
                        unique (sno, pno));
-- The rows are sent to the server as Transact-SQL batches: the driver's SQL engine does not
-- yet check a client's INSERT.
\command INSERT INTO SUPPLIERS VALUES (1, 'Smith', 20, 'London') INSERT INTO SUPPLIERS VALUES (2, 'Jones', 10, 'Paris') INSERT INTO SUPPLIERS VALUES (3, 'Blake', 30, 'Paris') INSERT INTO SUPPLIERS VALUES (4, 'Clark', 20, 'London') INSERT INTO SUPPLIERS VALUES (5, 'Adams', NULL, 'Athens')
\command INSERT INTO PARTS VALUES (1, 'Nut', 'Red', 12, 'London') INSERT INTO PARTS VALUES (2, 'Bolt; M6', 'Green', 17.5, 'Paris') INSERT INTO PARTS VALUES (3, 'Screw', 'Blue', 17, 'Oslo') INSERT INTO PARTS VALUES (4, 'Washer', 'Red', 14.2, 'Lyon') INSERT INTO PARTS VALUES (5, 'Cam', 'Blue', 12, 'Paris') INSERT INTO PARTS VALUES (6, 'Cog', NULL, NULL, 'London')
\command INSERT INTO SHIPMENTS VALUES (1, 1, 300) INSERT INTO SHIPMENTS VALUES (1, 2, 200) INSERT INTO SHIPMENTS VALUES (1, 3, 400) INSERT INTO SHIPMENTS VALUES (2, 1, 300) INSERT INTO SHIPMENTS VALUES (2, 2, 400) INSERT INTO SHIPMENTS VALUES (3, 2, 200) INSERT INTO SHIPMENTS VALUES (4, 4, 300) INSERT INTO SHIPMENTS VALUES (4, 5, 400)
select * from suppliers order by sno;
select pno, pname, weight from parts order by pno;
