-- Queries over the example tables (tables.sql).
-- Search conditions: comparisons, AND, OR and NOT, BETWEEN, IS NULL.
select pno, pname, weight from parts where color = 'Red' and weight > 12 order by pno;
select sname, city from suppliers where not (city = 'London' or status between 25 and 40)
    order by sname;
select sno, sname from suppliers where status is null;
-- A join written in WHERE, with qualified names and correlation names.
select s.sname, p.pname, sh.qty from suppliers s, parts p, shipments sh
    where s.sno = sh.sno and p.pno = sh.pno and sh.qty >= 400 order by sname, pname;
-- DISTINCT, and ORDER BY a column number, descending.
select distinct city from parts order by 1 desc;
select parts.* from parts where weight < 13 order by pname;
-- Joined tables with ON: inner joins of three tables, an outer join keeping the suppliers
-- without shipments.
select s.sname, p.pname, sh.qty from suppliers s inner join shipments sh on s.sno = sh.sno
    inner join parts p on p.pno = sh.pno where sh.qty >= 400 order by sname, pname;
select s.sname, sh.pno from suppliers s left outer join shipments sh on s.sno = sh.sno
    where s.sno > 3 order by sname, pno;
-- Set functions by group, and HAVING.
select sno, count(*), sum(qty) from shipments group by sno having count(*) > 1 order by sno;
select city, max(weight) from parts group by city having max(weight) > 12 order by city;
-- Subqueries: IN, a correlated EXISTS, a scalar subquery, NOT IN.
select sname from suppliers where sno in (select sno from shipments where pno = 2)
    order by sname;
select sname from suppliers s
    where exists (select * from shipments sh where sh.sno = s.sno and sh.qty > 300)
    order by sname;
select pno, pname from parts where weight = (select max(weight) from parts);
select sname from suppliers where sno not in (select sno from shipments) order by sname;
-- Set operations, ordered by the result's column.
select city from suppliers union select city from parts order by 1;
select city from parts except select city from suppliers order by city;
-- ORDER BY a computed column, descending, then by name.
select pname, weight * 2 as doubled from parts where weight is not null
    order by doubled desc, pname;
-- Dynamic parameters: \params gives the next statement's values, in order.
\params 'Paris', 15
select sno, sname, status from suppliers where city = ? and status < ? order by sno;
\params 100, 300
select sno, pno, qty + ? as more from shipments where qty >= ? order by sno, pno;
