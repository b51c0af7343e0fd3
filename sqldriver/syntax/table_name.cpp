// Qualified names and table names.
#include "sqldriver/syntax/table_name.h"

#include "sqldriver/runtime/ucstr.h"

namespace {

// Prints, copies and compares qualified names and table names. Printing goes through append_part,
// which drops a part without text together with its separator, so catalog C, no schema and name T
// give "C.T". A table name owns its qualified name through a raw pointer, so its copying, clearing
// and replacing must keep one owner for that object. The link name is a plain member and passes
// through printable_link_name on its way to the output.
void append_part(CKuvUcStr& out, const CKuvIdentifier& part, const char* separator) {
    if (part.Text().Length() == 0) return;
    part.AppendSql(out);
    out.Append(separator);
}

constexpr char16_t kLinkPartSeparator = u'/';

// A delimited link name "server/user/password" names the password of its connection in its
// third part (everything after the second "/"); printed texts show it as "*****". A regular
// link name is a server name alone.
CKuvIdentifier printable_link_name(const CKuvIdentifier& link) {
    if (!link.IsDelimited()) return link;
    const CKuvUcStr& text = link.Text();
    int separators = 0;
    for (int i = 0; i < text.Length(); ++i) {
        // The count rises just on a "/", because the first test short-circuits. In "srv/usr/a/b"
        // the loop stops at index 7, so "a/b" is hidden as a whole.
        if (*text.At(i) != kLinkPartSeparator || ++separators < 2) continue;
        if (i + 1 == text.Length()) return link;  // no password given
        CKuvUcStr masked;
        // Copies the text up to and including the second "/": 8 characters of "srv/usr/secret".
        masked.AppendStr(text, i + 1);
        masked.Append("*****");
        // The mask goes into a copy, so the node keeps the real link name, and the copy still
        // prints as a delimited identifier.
        CKuvIdentifier printable(link);
        printable.SetText(masked);
        return printable;
    }
    return link;
}

}  // namespace

CKuvQualifiedName* CKuvQualifiedName::Clone() const {
    return new CKuvQualifiedName(*this);
}

void CKuvQualifiedName::Clear() {
    catalog_.Clear();
    schema_.Clear();
    name_.Clear();
}

int CKuvQualifiedName::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        append_part(out, catalog_, ".");
        append_part(out, schema_, ".");
        append_part(out, name_, "");
    });
}

void CKuvQualifiedName::Assign(const CKuvQualifiedName& other) {
    if (&other == this) return;
    catalog_ = other.catalog_;
    schema_ = other.schema_;
    name_ = other.name_;
}

int CKuvQualifiedName::Equals(const CKuvQualifiedName& other) const {
    return &other == this ||
           (catalog_ == other.catalog_ && schema_ == other.schema_ && name_ == other.name_);
}

// The qualified name is cloned because both destructors delete their own pointer.
CKuvTableName::CKuvTableName(const CKuvTableName& other)
    : CKuvNode(other),
      qualified_(other.qualified_ ? other.qualified_->Clone() : nullptr),
      link_(other.link_) {}

CKuvTableName::~CKuvTableName() {
    delete qualified_;
}

CKuvTableName* CKuvTableName::Clone() const {
    return new CKuvTableName(*this);
}

void CKuvTableName::Clear() {
    delete qualified_;
    // Without the reset the destructor would delete the same object again.
    qualified_ = nullptr;
    link_.Clear();
}

int CKuvTableName::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        if (qualified_) qualified_->PrintSql(out);
        if (HasLinkName()) {
            out.Append("@");
            printable_link_name(link_).AppendSql(out);
        }
    });
}

void CKuvTableName::SetQualifiedName(CKuvQualifiedName* name) {
    // Setting the name already held must not delete it, or the node would keep a dangling pointer.
    if (name != qualified_) delete qualified_;
    qualified_ = name;
}

void CKuvTableName::Assign(const CKuvTableName& other) {
    if (&other == this) return;
    if (other.qualified_) {
        // An existing qualified name is overwritten in place, so pointers from GetQualifiedName
        // stay valid.
        if (!qualified_) qualified_ = new CKuvQualifiedName;
        qualified_->Assign(*other.qualified_);
    }
    link_ = other.link_;
}

int CKuvTableName::Equals(const CKuvTableName& other) const {
    if (&other == this) return 1;
    return qualified_ && other.qualified_ && link_ == other.link_ &&
           qualified_->Equals(*other.qualified_);
}
