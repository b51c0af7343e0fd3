-- The catalogue views, made by user INFORMATION_SCHEMA (run-demo.sh logs in as that user):
-- the connection command creates the views TABLES and SCHEMATA in the current database.
\command CREATE INFORMATION_SCHEMA
select table_catalog, table_schema, table_type from information_schema.tables
    where table_type = 'U' order by table_schema;
select schema_name, schema_owner from information_schema.schemata order by schema_name;
