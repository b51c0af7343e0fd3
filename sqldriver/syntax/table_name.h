// CKuvQualifiedName and CKuvTableName, the name nodes of tables: catalog, schema and name, and
// a table name's optional link name (printed after "@"), which names another server. An empty
// identifier stands for a part that was not given.
#pragma once

#include "sqldriver/runtime/identifier.h"
#include "sqldriver/syntax/node.h"
#include "sqldriver/syntax/node_kinds.h"

class CKuvQualifiedName : public CKuvNode {
  public:
    CKuvQualifiedName() = default;
    CKuvQualifiedName(const CKuvQualifiedName& other) = default;

    CKuvQualifiedName* Clone() const override;
    void Clear() override;  // empties the three identifiers
    int Kind() const override { return kKuvNodeQualifiedName; }
    // The catalog and ".", the schema and "." (each when not empty), then the name.
    int PrintSql(CKuvUcStr& out) override;

    void SetCatalog(const CKuvIdentifier& catalog) { catalog_ = catalog; }
    void SetSchema(const CKuvIdentifier& schema) { schema_ = schema; }
    void SetName(const CKuvIdentifier& name) { name_ = name; }
    const CKuvIdentifier& GetCatalog() const { return catalog_; }
    const CKuvIdentifier& GetSchema() const { return schema_; }
    const CKuvIdentifier& GetName() const { return name_; }
    void Assign(const CKuvQualifiedName& other);
    // 1 for the same object, or when all three texts are equal.
    int Equals(const CKuvQualifiedName& other) const;

  private:
    CKuvIdentifier catalog_;
    CKuvIdentifier schema_;
    CKuvIdentifier name_;
};

class CKuvTableName : public CKuvNode {
  public:
    CKuvTableName() = default;
    CKuvTableName(const CKuvTableName& other);  // deep
    CKuvTableName& operator=(const CKuvTableName&) = delete;
    ~CKuvTableName() override;

    CKuvTableName* Clone() const override;
    void Clear() override;  // deletes the qualified name, empties the link name
    int Kind() const override { return kKuvNodeTableName; }
    // The qualified name, then "@" and the link name when there is one; the password part of a
    // delimited link name "server/user/password" prints as "*****".
    int PrintSql(CKuvUcStr& out) override;

    // Takes `name` over and deletes the previous one.
    void SetQualifiedName(CKuvQualifiedName* name);
    CKuvQualifiedName* GetQualifiedName() const { return qualified_; }
    void SetLinkName(const CKuvIdentifier& link) { link_ = link; }
    const CKuvIdentifier& GetLinkName() const { return link_; }
    int HasLinkName() const { return link_.Text().Length() > 0; }
    // Copies the other's qualified name (made when missing) and link name.
    void Assign(const CKuvTableName& other);
    // 1 for the same object, or when both have qualified names and the link names and the
    // qualified names are equal.
    int Equals(const CKuvTableName& other) const;

  private:
    CKuvQualifiedName* qualified_ = nullptr;
    CKuvIdentifier link_;
};
