// What the syntax-tree tests share: the SQL text of a node, a leaf node of fixed text (which can
// raise while it prints), and makers of names and nodes.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/list.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/table_name.h"
#include "sqldriver/types/tests/value_maker.h"

namespace kuv_syntax_test {

using kuv_value_test::Text;

// The node's SQL text.
inline std::string Sql(CKuvNode& node) {
    CKuvUcStr out;
    node.PrintSql(out);
    return Text(out);
}

// A leaf that prints `text`, or raises `code` while printing when it is not 0.
class TextNode : public CKuvNode {
  public:
    explicit TextNode(std::string text, EKuvErrorCode code = 0)
        : text_(std::move(text)), code_(code) {}
    CKuvNode* Clone() const override { return new TextNode(*this); }
    int PrintSql(CKuvUcStr& out) override {
        out.Append(text_.c_str());
        if (code_) KuvRaise(code_);
        return 1;
    }

  private:
    std::string text_;
    EKuvErrorCode code_;
};

// A delimited identifier of `text`, in the character set `set` when it is not empty.
inline CKuvIdentifier Delimited(const char* text, const char* set = "") {
    CKuvIdentifier name;
    name.Set(1, CKuvUcStr(set), CKuvUcStr(text));
    return name;
}

inline CKuvQualifiedName* Qualified(const char* catalog, const char* schema, const char* name) {
    auto* qualified = new CKuvQualifiedName;
    qualified->SetCatalog(CKuvIdentifier(catalog));
    qualified->SetSchema(CKuvIdentifier(schema));
    qualified->SetName(CKuvIdentifier(name));
    return qualified;
}

// A new list of the objects, owning them (null stands for a null item).
inline CKuvList* ListOf(std::initializer_list<CKuvObject*> items) {
    auto* list = new CKuvList;
    for (CKuvObject* item : items) list->AddTail(item);
    return list;
}

}  // namespace kuv_syntax_test
