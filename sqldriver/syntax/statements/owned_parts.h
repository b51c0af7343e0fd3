// CKuvOwnedParts, a node with a fixed number of owned child nodes: deep copies, deletes them,
// and lets the derived class read and set them by position. The statements whose data is a few
// children and plain numbers build on it.
#pragma once

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/node.h"

template <int Count, class Base>
class CKuvOwnedParts : public Base {
  public:
    CKuvOwnedParts() = default;
    CKuvOwnedParts(const CKuvOwnedParts& other) : Base(other) {
        for (int i = 0; i < Count; ++i) parts_[i] = KuvCloneNode(other.parts_[i]);
    }
    CKuvOwnedParts& operator=(const CKuvOwnedParts&) = delete;
    ~CKuvOwnedParts() override {
        for (CKuvNode* part : parts_) delete part;
    }

  protected:
    CKuvNode* Part(int i) const { return parts_[i]; }
    // Takes `part` over; the part held before is not deleted.
    void SetPart(int i, CKuvNode* part) { parts_[i] = part; }
    // Appends `prefix` and the part's text when part i is there.
    void PrintPart(CKuvUcStr& out, int i, const char* prefix = "") const;

  private:
    CKuvNode* parts_[Count] = {};
};

template <int Count, class Base>
void CKuvOwnedParts<Count, Base>::PrintPart(CKuvUcStr& out, int i, const char* prefix) const {
    if (!parts_[i]) return;
    out.Append(prefix);
    parts_[i]->PrintSql(out);
}
