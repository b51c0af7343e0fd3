// The data-type nodes.
#include "sqldriver/syntax/data_type_node.h"

#include "sqldriver/syntax/table_name.h"
#include "sqldriver/types/value.h"

// Type questions put to these nodes are forwarded to the value object when the node holds one. A
// domain reference holds just a name, which it can print, so it keeps the defaults here, 0 and
// null. Each node owns what it holds, clones it when copied and deletes it when destroyed.
int CKuvDataTypeBase::TypeCode() const {
    return 0;
}

CKuvValue* CKuvDataTypeBase::TypeValue() const {
    return nullptr;
}

CKuvDataTypeNode::CKuvDataTypeNode(const CKuvDataTypeNode& other)
    : CKuvDataTypeBase(other), type_(other.type_ ? other.type_->Clone() : nullptr) {}

CKuvDataTypeNode::~CKuvDataTypeNode() {
    delete type_;
}

CKuvDataTypeNode* CKuvDataTypeNode::Clone() const {
    return new CKuvDataTypeNode(*this);
}

int CKuvDataTypeNode::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        // This leaves only the lambda: a node without a type adds no text, and KuvPrintSql still
        // gives the result.
        if (!type_) return;
        CKuvUcStr name;
        type_->GetTypeName(name);
        out.AppendStr(name);
    });
}

// Asking before SetType is allowed: 0 then means that there is no type.
int CKuvDataTypeNode::TypeCode() const {
    return type_ ? type_->GetTypeCode() : 0;
}

int CKuvDataTypeNode::GetIntervalCode() const {
    return type_ ? type_->GetIntervalCode() : 0;
}

int CKuvDataTypeNode::GetDatetimeCode() const {
    return type_ ? type_->GetDatetimeCode() : 0;
}

// The name must be cloned, since both nodes delete their domain_; a shared pointer would be
// deleted twice.
CKuvDomainRef::CKuvDomainRef(const CKuvDomainRef& other)
    : CKuvDataTypeBase(other), domain_(KuvCloneNode(other.domain_)) {}

CKuvDomainRef::~CKuvDomainRef() {
    delete domain_;
}

CKuvDomainRef* CKuvDomainRef::Clone() const {
    return new CKuvDomainRef(*this);
}

int CKuvDomainRef::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        if (domain_) domain_->PrintSql(out);
    });
}
