-- The table of the other server of the linked-table script, in its own database (and in
-- PostgreSQL beside the local tables).
CREATE TABLE PARTS (PNO INTEGER NOT NULL, PNAME VARCHAR(20) NOT NULL, COLOR VARCHAR(10),
                    WEIGHT INTEGER, CITY VARCHAR(20));
INSERT INTO PARTS VALUES (1, 'Nut', 'Red', 12, 'London'), (2, 'Bolt', 'Green', 17, 'Paris'),
    (3, 'Screw', 'Blue', 17, 'Oslo'), (4, 'Screw', 'Red', 14, 'London'),
    (5, 'Cam', 'Blue', 12, 'Paris'), (6, 'Cog', 'Red', 19, 'London'), (7, 'Pin', NULL, NULL, 'Oslo');
