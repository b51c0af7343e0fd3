SELECT sno, sname FROM suppliers WHERE city = 'Paris' ORDER BY sno;
SELECT s.sname, sh.qty FROM suppliers s, shipments sh WHERE s.sno = sh.sno AND sh.qty > 300 ORDER BY sname;
SELECT sname FROM suppliers WHERE sno IN (SELECT sno FROM shipments WHERE pno = 2);
\cursor c1
SELECT sno FROM suppliers;
\fetch c1 next
SELECT pno FROM parts WHERE pno < 3 ORDER BY pno;
\fetch c1 next
\close c1
SELECT pno FROM parts WHERE pno < 3 ORDER BY pno;
INSERT INTO suppliers VALUES (7, 'Ford', 10, 'Rome'), (8, 'Gray', 20, 'Rome'), (9, NULL, 30, 'Rome');
SELECT sno FROM suppliers WHERE city = 'Rome';
