// CKuvNodeArray, a fixed array of prepared nodes that a plan owns (its WHEN values, THEN results,
// conditions or arguments). The array is a block of the program heap, 4 bytes an entry on the
// original platform; it is made with its count and deletes every node it holds.
#pragma once

#include <cstdint>

class CKuvNode;

class CKuvNodeArray {
  public:
    explicit CKuvNodeArray(int count);  // `count` null entries; no block when 0
    CKuvNodeArray(const CKuvNodeArray& other);  // clones every node
    CKuvNodeArray& operator=(const CKuvNodeArray&) = delete;
    ~CKuvNodeArray();  // deletes every node and the block

    int Count() const { return count_; }
    CKuvNode* operator[](int i) const { return nodes_[i]; }
    // Takes `node` over into entry i, which must be empty.
    void Set(int i, CKuvNode* node) { nodes_[i] = node; }

  private:
    int count_;
    CKuvNode** nodes_ = nullptr;
};
