// The nodes that carry a data type: CKuvDataTypeNode, a type given by a value object whose
// attributes are the type's, and CKuvDomainRef, a type given by the name of a domain; and
// CKuvDataTypeBase, what both answer.
#pragma once

#include "sqldriver/syntax/node.h"
#include "sqldriver/syntax/node_kinds.h"

class CKuvQualifiedName;

class CKuvDataTypeBase : public CKuvNode {
  public:
    // The type code of the type value; 0 without one.
    virtual int TypeCode() const;
    // The value that carries the type; null without one.
    virtual CKuvValue* TypeValue() const;
};

class CKuvDataTypeNode : public CKuvDataTypeBase {
  public:
    CKuvDataTypeNode() = default;
    CKuvDataTypeNode(const CKuvDataTypeNode& other);  // clones the type value
    CKuvDataTypeNode& operator=(const CKuvDataTypeNode&) = delete;
    ~CKuvDataTypeNode() override;

    CKuvDataTypeNode* Clone() const override;
    int Kind() const override { return kKuvNodeDataTypeNode; }
    // The type's SQL name, attributes at their defaults left out.
    int PrintSql(CKuvUcStr& out) override;
    int TypeCode() const override;
    CKuvValue* TypeValue() const override { return type_; }

    // Takes `type` over; the one held before is not deleted.
    void SetType(CKuvValue* type) { type_ = type; }
    // The type value's interval or datetime code, 0 without a type value.
    int GetIntervalCode() const;
    int GetDatetimeCode() const;

  private:
    CKuvValue* type_ = nullptr;
};

class CKuvDomainRef : public CKuvDataTypeBase {
  public:
    CKuvDomainRef() = default;
    CKuvDomainRef(const CKuvDomainRef& other);  // clones the domain name
    CKuvDomainRef& operator=(const CKuvDomainRef&) = delete;
    ~CKuvDomainRef() override;

    CKuvDomainRef* Clone() const override;
    int Kind() const override { return kKuvNodeDomainRef; }
    // The domain's name; nothing without one.
    int PrintSql(CKuvUcStr& out) override;

    // Takes `domain` over; the one held before is not deleted.
    void SetDomain(CKuvQualifiedName* domain) { domain_ = domain; }
    CKuvQualifiedName* GetDomain() const { return domain_; }

  private:
    CKuvQualifiedName* domain_ = nullptr;
};
