// The dialect's GRANT and REVOKE, decided from their nodes: ALL PRIVILEGES prints " ALL ", a
// table object its name alone, and a domain, collation, character set or translation is
// unsupported (nothing printed in its place). Grantees print as names, PUBLIC as "public".
#pragma once

#include "sqldriver/syntax/statements/alter_and_privileges.h"

// " GRANT ", the privileges, " ON ", the object, " TO ", the grantees, " WITH GRANT OPTION ".
class CKuvSqlSrvGrant : public CKuvGrant {
  public:
    CKuvNode* Clone() const override;
    int PrintSql(CKuvUcStr& out) override;
    CKuvNode* PrepareStatement(CKuvPrepareContext& context) override;
};

// " REVOKE ", the privileges, " ON ", the object, " FROM ", the grantees. GRANT OPTION FOR,
// CASCADE and RESTRICT are unsupported: Transact-SQL would revoke the privilege itself, and
// does not honour the behaviour as asked.
class CKuvSqlSrvRevoke : public CKuvRevoke {
  public:
    CKuvNode* Clone() const override;
    int PrintSql(CKuvUcStr& out) override;
    CKuvNode* PrepareStatement(CKuvPrepareContext& context) override;
};
