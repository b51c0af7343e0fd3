// The list node base: storage, copy and printing of its items.
#include "sqldriver/syntax/list_node.h"

#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/list.h"

// Owns the list behind a list node: copying clones it, destruction deletes it. Printing walks it
// inside KuvPrintSql and hands each item to the virtual PrintItem, so a subclass changes how an
// item prints without repeating the loop.
CKuvListNode::CKuvListNode(const CKuvListNode& other) : CKuvNode(other) {
    CopyList(other);
}

CKuvListNode::~CKuvListNode() {
    delete list_;
}

int CKuvListNode::Degree() const {
    return list_ ? list_->Count() : 0;
}

CKuvObject* CKuvListNode::GetItem(int i) const {
    if (!list_ || i < 0 || i >= list_->Count()) return nullptr;
    return list_->GetAt(i);
}

void CKuvListNode::CopyList(const CKuvListNode& other) {
    list_ = other.list_ ? other.list_->Clone() : nullptr;
}

int CKuvListNode::PrintList(CKuvUcStr& out, const KuvListForm& form) {
    return KuvPrintSql(out, [&] {
        if (!list_) {
            if (form.absent) out.Append(form.absent);
            return;
        }
        out.Append(form.open);
        const int count = list_->Count();
        for (int i = 0; i < count; ++i) {
            // No separator before the first item; an empty list still prints `open` and `close`,
            // unlike an absent one.
            if (i > 0) out.Append(form.separator);
            PrintItem(out, list_->GetAt(i), i);
        }
        out.Append(form.close);
    });
}

void CKuvListNode::PrintItem(CKuvUcStr& out, CKuvObject* item, int) {
    // An item of neither type appends nothing, yet its separator is already printed.
    if (auto* node = dynamic_cast<CKuvNode*>(item)) {
        node->PrintSql(out);
    } else if (auto* name = dynamic_cast<CKuvIdentifier*>(item)) {
        name->AppendSql(out);
    }
}
