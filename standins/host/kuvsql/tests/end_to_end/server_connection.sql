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
