// CKuvListNode, the base of every node that owns a list of items (nodes, or identifiers for name
// lists), and CKuvListKind, the Kind and Clone of its concrete kinds.
#pragma once

#include "sqldriver/syntax/node.h"

class CKuvList;
class CKuvObject;

// How a list prints: `open`, the items joined by `separator`, `close`; without a list only
// `absent`.
struct KuvListForm {
    const char* open;
    const char* separator;
    const char* close;
    const char* absent;
};

class CKuvListNode : public CKuvNode {
  public:
    CKuvListNode() = default;
    CKuvListNode(const CKuvListNode& other);  // a clone of the other's list
    CKuvListNode& operator=(const CKuvListNode&) = delete;
    ~CKuvListNode() override;  // deletes the list and its items

    // The item count; 0 without a list.
    int Degree() const override;

    // Takes `list` over; the list held before is not deleted.
    void SetList(CKuvList* list) { list_ = list; }
    CKuvList* GetList() const { return list_; }
    // Item i; null without a list or past its end.
    CKuvObject* GetItem(int i) const;
    // Sets the list to a clone of `other`'s (null when it has none); the old one is not deleted.
    void CopyList(const CKuvListNode& other);

  protected:
    // Prints the list in `form`, each item through PrintItem.
    int PrintList(CKuvUcStr& out, const KuvListForm& form);
    // Appends item `index`: a node's SQL text, an identifier's SQL form; nothing for null.
    virtual void PrintItem(CKuvUcStr& out, CKuvObject* item, int index);

  private:
    CKuvList* list_ = nullptr;
};

// A concrete list kind `Self` of kind `KindValue`.
template <class Self, int KindValue>
class CKuvListKind : public CKuvListNode {
  public:
    CKuvNode* Clone() const override { return new Self(static_cast<const Self&>(*this)); }
    int Kind() const override { return KindValue; }
};
