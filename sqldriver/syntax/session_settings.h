// CKuvSessionSettings, what the nodes of a statement read of the SQL session they are prepared
// and run in: current catalog and schema, character-set name, time-zone displacement, the
// authorization and user names, and the back-end connection's default collation of a character
// set. The engine's session implements it, through the driver interface's session base.
#pragma once

#include "sqldriver/runtime/object.h"

class CKuvDayTimeInterval;
class CKuvIdentifier;
class CKuvNode;
class CKuvUcStr;

class CKuvSessionSettings : public CKuvObject {
  public:
    virtual CKuvIdentifier& Catalog() = 0;
    virtual CKuvIdentifier& Schema() = 0;
    // Empty when the session names no character set.
    virtual CKuvIdentifier& CharSetName() = 0;
    // An INTERVAL HOUR TO MINUTE.
    virtual CKuvDayTimeInterval& TimeZone() = 0;
    // The current authorization identifier: the user given at connect until SET SESSION
    // AUTHORIZATION changes it.
    virtual CKuvUcStr& Authorization() = 0;
    // The user given at connect.
    virtual const CKuvUcStr& UserName() const = 0;
    // The name of the connection's default collation for the character set `set` into `name`.
    virtual void DefaultCollationName(const CKuvUcStr& set, CKuvUcStr& name) = 0;

    // The schema statements the back end carries out: each hands the prepared statement node
    // to the back-end connection. A session without a connection's operation raises 40975.
    virtual int CreateCatalog(CKuvNode* statement);
    virtual int DropCatalog(CKuvNode* statement);
    virtual int CreateSchema(CKuvNode* statement);
    virtual int DropSchema(CKuvNode* statement);
    virtual int CreateTable(CKuvNode* statement);
    virtual int DropTable(CKuvNode* statement);
    virtual int CreateIndex(CKuvNode* statement);
    virtual int DropIndex(CKuvNode* statement);
};
