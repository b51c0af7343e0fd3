SELECT sno, sname FROM suppliers WHERE status = 20 ORDER BY sno;
SELECT sno FROM suppliers WHERE status <> 20 ORDER BY sno;
SELECT pno FROM parts WHERE weight < 14 ORDER BY pno;
SELECT pno FROM parts WHERE weight <= 14 ORDER BY pno;
SELECT pno FROM parts WHERE weight > 17 ORDER BY pno;
SELECT pno FROM parts WHERE weight >= 17 ORDER BY pno;
SELECT pno, pname FROM parts WHERE color = 'Red' AND city = 'London' ORDER BY pno;
SELECT pno FROM parts WHERE color = 'Blue' OR weight > 18 ORDER BY pno;
SELECT pno FROM parts WHERE NOT (color = 'Red' OR city = 'Paris') ORDER BY pno;
SELECT sno FROM suppliers WHERE status IS NULL ORDER BY sno;
SELECT sno FROM suppliers WHERE city IS NOT NULL AND NOT status IS NULL ORDER BY sno;
SELECT pno FROM parts WHERE weight BETWEEN 12 AND 14 ORDER BY pno;
SELECT pno FROM parts WHERE weight NOT BETWEEN 12 AND 14 ORDER BY pno;
SELECT city, status FROM suppliers WHERE city IS NOT NULL GROUP BY city, status HAVING status > 10 ORDER BY city, status;
SELECT color FROM parts GROUP BY color HAVING color IS NOT NULL ORDER BY color;
SELECT DISTINCT city FROM parts ORDER BY city;
SELECT DISTINCT color, city FROM parts WHERE color IS NOT NULL ORDER BY 1, 2;
SELECT pname, pno FROM parts ORDER BY pname DESC, pno;
SELECT sname, sno FROM suppliers ORDER BY 2 DESC;
SELECT * FROM shipments WHERE qty > 300 ORDER BY sno, pno;
SELECT p.*, s.qty FROM parts p, shipments s WHERE p.pno = s.pno AND s.sno = 4 ORDER BY pno;
SELECT s.sname, p.pname, sh.qty FROM suppliers s, parts p, shipments sh WHERE s.sno = sh.sno AND p.pno = sh.pno AND s.city = p.city ORDER BY sname, pname;
\scroll
SELECT pno, pname FROM parts WHERE pno <= 4 ORDER BY pno;
\fetch next
\fetch next
\fetch prior
\fetch prior
\fetch last
\fetch next
\fetch prior
\fetch first
\fetch absolute 3
\fetch absolute -1
\fetch relative -2
\fetch relative 0
\fetch relative 5
\fetch absolute 0
\close
