-- The fixture tables of kuvsql's end-to-end scripts, loaded by the sqlite3 tool into the
-- database the driver program serves and by psql into PostgreSQL, which reads them alike.
-- Names are in upper case, as the driver itself creates a table of regular names: the SQL
-- Server back end reads a stored name with a lower-case letter as a delimited one, which the
-- scripts' regular names would not match.
CREATE TABLE SUPPLIERS (SNO INTEGER NOT NULL, SNAME VARCHAR(20) NOT NULL, STATUS INTEGER,
                        CITY VARCHAR(20));
CREATE TABLE PARTS (PNO INTEGER NOT NULL, PNAME VARCHAR(20) NOT NULL, COLOR VARCHAR(10),
                    WEIGHT INTEGER, CITY VARCHAR(20));
CREATE TABLE SHIPMENTS (SNO INTEGER NOT NULL, PNO INTEGER NOT NULL, QTY INTEGER);
INSERT INTO SUPPLIERS VALUES (1, 'Smith', 20, 'London'), (2, 'Jones', 10, 'Paris'),
    (3, 'Blake', 30, 'Paris'), (4, 'Clark', 20, 'London'), (5, 'Adams', NULL, 'Athens'),
    (6, 'Baker', NULL, NULL);
INSERT INTO PARTS VALUES (1, 'Nut', 'Red', 12, 'London'), (2, 'Bolt', 'Green', 17, 'Paris'),
    (3, 'Screw', 'Blue', 17, 'Oslo'), (4, 'Screw', 'Red', 14, 'London'),
    (5, 'Cam', 'Blue', 12, 'Paris'), (6, 'Cog', 'Red', 19, 'London'), (7, 'Pin', NULL, NULL, 'Oslo');
INSERT INTO SHIPMENTS VALUES (1, 1, 300), (1, 2, 200), (1, 3, 400), (2, 1, 300), (2, 2, 400),
    (3, 2, 200), (4, 2, 200), (4, 4, 300), (4, 5, 400), (5, 6, NULL);
-- Results of 0, 1 and 3 rows for the scroll cursors.
CREATE TABLE ROWS0 (V INTEGER);
CREATE TABLE ROWS1 (V INTEGER);
CREATE TABLE ROWS3 (V INTEGER);
INSERT INTO ROWS1 VALUES (7);
INSERT INTO ROWS3 VALUES (10), (20), (30);
-- Readings of DOUBLE PRECISION, whose AVG both give in that type, and labels for LIKE.
CREATE TABLE READINGS (SNO INTEGER NOT NULL, READING DOUBLE PRECISION, LABEL VARCHAR(8));
INSERT INTO READINGS VALUES (1, 2.5, 'a_1'), (1, 4.0, 'a%2'), (2, 1.25, 'ab3'), (2, NULL, 'a_4'),
    (3, 8.0, NULL);
-- Delivery dates, for parameters of type DATE.
CREATE TABLE DELIVERIES (SNO INTEGER NOT NULL, DUE DATE);
INSERT INTO DELIVERIES VALUES (1, '1995-06-08'), (2, '1996-01-31'), (3, '1994-12-24'), (4, NULL);
