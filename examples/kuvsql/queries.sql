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
