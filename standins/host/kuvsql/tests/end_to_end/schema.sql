CREATE TABLE suppliers (sno INTEGER NOT NULL PRIMARY KEY, sname VARCHAR(20) NOT NULL, status SMALLINT DEFAULT 10, city CHARACTER(12));
CREATE TABLE shipments (sno INTEGER NOT NULL, pno INTEGER NOT NULL, qty NUMERIC(8, 2), shipped DATE, UNIQUE (sno, pno));
CREATE UNIQUE INDEX suppliers_by_name ON suppliers (sname);
SELECT * FROM suppliers;
SELECT sno, qty, shipped FROM shipments;
DROP TABLE shipments CASCADE;
COMMIT;
CREATE TABLE checked (a INTEGER CHECK (a > 0));
