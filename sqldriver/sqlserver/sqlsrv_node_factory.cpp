// The back end's node factory: every dialect row makes its CKuvSqlSrv class.
#include "sqldriver/sqlserver/sqlsrv_node_factory.h"

#include "sqldriver/sqlserver/sqlsrv_dialect_functions.h"
#include "sqldriver/sqlserver/sqlsrv_dialect_names.h"
#include "sqldriver/sqlserver/sqlsrv_dialect_privileges.h"
#include "sqldriver/sqlserver/sqlsrv_dialect_queries.h"
#include "sqldriver/sqlserver/sqlsrv_dialect_schema.h"
#include "sqldriver/sqlserver/sqlsrv_dialect_set.h"
#include "sqldriver/sqlserver/sqlsrv_dialect_values.h"

// Makes the SQL Server class for each node kind marked 1 in the node-kind table, leaving the
// inherited create method for those marked 0.
CKuvSqlSrvNodeFactory* CKuvSqlSrvNodeFactory::Clone() const {
    return new CKuvSqlSrvNodeFactory;
}

#define KUV_SQLSRV_FACTORY_DEFINE_0(name)
#define KUV_SQLSRV_FACTORY_DEFINE_1(name)             \
    CKuvNode* CKuvSqlSrvNodeFactory::Create##name() { \
        return new CKuvSqlSrv##name;                  \
    }
// The `dialect` column must be a literal 0 or 1, because it is pasted onto the macro name to
// choose between no definition and a full one.
#define KUV_SQLSRV_FACTORY_DEFINE(name, kind, family, dialect) \
    KUV_SQLSRV_FACTORY_DEFINE_##dialect(name)
KUV_NODE_KINDS(KUV_SQLSRV_FACTORY_DEFINE)
#undef KUV_SQLSRV_FACTORY_DEFINE
#undef KUV_SQLSRV_FACTORY_DEFINE_1
#undef KUV_SQLSRV_FACTORY_DEFINE_0

CKuvNode* CKuvSqlSrvNodeFactory::CreateTableName() {
    // Written by hand, like the two below, so its table row must stay 0 or the method would be
    // defined twice.
    return new CKuvSqlSrvTableName;
}

CKuvNode* CKuvSqlSrvNodeFactory::CreateAllColumns() {
    return new CKuvSqlSrvAllColumns;
}

CKuvNode* CKuvSqlSrvNodeFactory::CreateCreateIndex() {
    return new CKuvSqlSrvCreateIndex;
}
