-- Cursors kept open: \scroll opens the next query as a scrollable cursor, \fetch reads one row
-- of it in any direction, \close ends it. \cursor NAME opens a forward-only cursor.
\scroll
select pno, pname from parts order by pno;
\fetch next
\fetch next
\fetch last
\fetch prior
\fetch first
\fetch absolute 4
\fetch absolute -2
\fetch relative -1
\fetch relative 2
-- Past the last row there is none.
\fetch absolute 7
\fetch next
\close
\cursor by_city
select sname, city from suppliers where city = 'Paris' order by sname;
\fetch by_city next
\fetch by_city next
\fetch by_city next
\close by_city
