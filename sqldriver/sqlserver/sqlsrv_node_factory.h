// CKuvSqlSrvNodeFactory, the node factory of the SQL Server back end: the plain factory with the
// create operations of the dialect rows of the node-kind table replaced, so that a parsed tree
// prints itself as Transact-SQL. Three more are made in the dialect: table names, so that no
// link name is ever printed, and qualifier.* and CREATE INDEX, whose qualifier and index name
// must not take the current schema. A connection makes a new one for each translation; the
// caller owns it.
#pragma once

#include "sqldriver/syntax/node_factory.h"

class CKuvSqlSrvNodeFactory : public CKuvNodeFactory {
  public:
    CKuvSqlSrvNodeFactory* Clone() const override;

#define KUV_SQLSRV_FACTORY_CREATE_0(name)
#define KUV_SQLSRV_FACTORY_CREATE_1(name) CKuvNode* Create##name() override;
#define KUV_SQLSRV_FACTORY_CREATE(name, kind, family, dialect) \
    KUV_SQLSRV_FACTORY_CREATE_##dialect(name)
    KUV_NODE_KINDS(KUV_SQLSRV_FACTORY_CREATE)
#undef KUV_SQLSRV_FACTORY_CREATE
#undef KUV_SQLSRV_FACTORY_CREATE_1
#undef KUV_SQLSRV_FACTORY_CREATE_0
    CKuvNode* CreateTableName() override;
    CKuvNode* CreateAllColumns() override;
    CKuvNode* CreateCreateIndex() override;
};
