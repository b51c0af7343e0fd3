-- The local tables of the linked-table script, in the database of the environment kuvsql
-- connects to (and in PostgreSQL beside the other server's table).
CREATE TABLE SUPPLIERS (SNO INTEGER NOT NULL, SNAME VARCHAR(20) NOT NULL, STATUS INTEGER,
                        CITY VARCHAR(20));
CREATE TABLE SHIPMENTS (SNO INTEGER NOT NULL, PNO INTEGER NOT NULL, QTY INTEGER);
INSERT INTO SUPPLIERS VALUES (1, 'Smith', 20, 'London'), (2, 'Jones', 10, 'Paris'),
    (3, 'Blake', 30, 'Paris'), (4, 'Clark', 20, 'London'), (5, 'Adams', NULL, 'Athens'),
    (6, 'Baker', NULL, NULL);
INSERT INTO SHIPMENTS VALUES (1, 1, 300), (1, 2, 200), (1, 3, 400), (2, 1, 300), (2, 2, 400),
    (3, 2, 200), (4, 2, 200), (4, 4, 300), (4, 5, 400), (5, 6, NULL), (6, 9, 100);
