# Datetime values (DATE, TIME, TIMESTAMP) and intervals (qualifiers, day-time, year-month).
