// The plans' arrays of prepared nodes.
#include "sqldriver/syntax/values/node_array.h"

#include "sqldriver/runtime/heap.h"
#include "sqldriver/syntax/node.h"

// Entries start zeroed, so unset ones are null and harmless to delete. The copy constructor
// delegates first, so if a clone throws, the destructor still frees the entries already filled.
CKuvNodeArray::CKuvNodeArray(int count) : count_(count) {
    if (count_ <= 0) return;
    nodes_ = static_cast<CKuvNode**>(
        KuvMemCalloc(static_cast<std::uint32_t>(count_), sizeof(CKuvNode*)));
}

CKuvNodeArray::CKuvNodeArray(const CKuvNodeArray& other) : CKuvNodeArray(other.count_) {
    for (int i = 0; i < count_; ++i) nodes_[i] = KuvCloneNode(other.nodes_[i]);
}

CKuvNodeArray::~CKuvNodeArray() {
    for (int i = 0; i < count_; ++i) delete nodes_[i];
    KuvMemFree(nodes_);
}
