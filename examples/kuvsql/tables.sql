-- The example tables: suppliers, the parts they make, and their shipments of parts. The other
-- examples run after this one, on the tables it leaves.
create table suppliers (sno integer not null, sname varchar(20) not null, status smallint,
                        city varchar(20), primary key (sno));
create table parts (pno integer not null, pname varchar(20) not null, color varchar(10),
                    weight numeric(5, 1), city varchar(20), primary key (pno));
create table shipments (sno integer not null, pno integer not null, qty integer,
                        unique (sno, pno));
insert into suppliers values (1, 'Smith', 20, 'London'), (2, 'Jones', 10, 'Paris'),
    (3, 'Blake', 30, 'Paris'), (4, 'Clark', 20, 'London'), (5, 'Adams', null, 'Athens');
insert into parts values (1, 'Nut', 'Red', 12, 'London'), (2, 'Bolt; M6', 'Green', 17.5, 'Paris'),
    (3, 'Screw', 'Blue', 17, 'Oslo'), (4, 'Washer', 'Red', 14.2, 'Lyon'),
    (5, 'Cam', 'Blue', 12, 'Paris'), (6, 'Cog', null, null, 'London');
insert into shipments values (1, 1, 300), (1, 2, 200), (1, 3, 400), (2, 1, 300), (2, 2, 400),
    (3, 2, 200), (4, 4, 300), (4, 5, 400);
select * from suppliers order by sno;
select pno, pname, weight from parts order by pno;
