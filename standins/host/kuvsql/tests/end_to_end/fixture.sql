-- The fixture tables of kuvsql's end-to-end scripts, loaded by the sqlite3 tool into the
-- database the driver program serves and by psql into PostgreSQL, which reads them alike.
CREATE TABLE suppliers (sno INTEGER NOT NULL, sname VARCHAR(20) NOT NULL, status INTEGER,
                        city VARCHAR(20));
CREATE TABLE parts (pno INTEGER NOT NULL, pname VARCHAR(20) NOT NULL, color VARCHAR(10),
                    weight INTEGER, city VARCHAR(20));
CREATE TABLE shipments (sno INTEGER NOT NULL, pno INTEGER NOT NULL, qty INTEGER);
INSERT INTO suppliers VALUES (1, 'Smith', 20, 'London'), (2, 'Jones', 10, 'Paris'),
    (3, 'Blake', 30, 'Paris'), (4, 'Clark', 20, 'London'), (5, 'Adams', NULL, 'Athens'),
    (6, 'Baker', NULL, NULL);
INSERT INTO parts VALUES (1, 'Nut', 'Red', 12, 'London'), (2, 'Bolt', 'Green', 17, 'Paris'),
    (3, 'Screw', 'Blue', 17, 'Oslo'), (4, 'Screw', 'Red', 14, 'London'),
    (5, 'Cam', 'Blue', 12, 'Paris'), (6, 'Cog', 'Red', 19, 'London'), (7, 'Pin', NULL, NULL, 'Oslo');
INSERT INTO shipments VALUES (1, 1, 300), (1, 2, 200), (1, 3, 400), (2, 1, 300), (2, 2, 400),
    (3, 2, 200), (4, 2, 200), (4, 4, 300), (4, 5, 400), (5, 6, NULL);
-- Results of 0, 1 and 3 rows for the scroll cursors.
CREATE TABLE rows0 (v INTEGER);
CREATE TABLE rows1 (v INTEGER);
CREATE TABLE rows3 (v INTEGER);
INSERT INTO rows1 VALUES (7);
INSERT INTO rows3 VALUES (10), (20), (30);
