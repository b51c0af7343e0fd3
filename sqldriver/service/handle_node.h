// CKuvHandleNode, one handle of a client connection's handle tree: root > connections >
// statements > cursors. Each node owns the request context of the requests made on it and
// names the driver-interface object it stands for (not owned: the service operation that ends
// the object frees it). Deleting a node deletes the nodes beneath it and their contexts.
//
// What a client holds is the node's token: a 32-bit value from the root's handle table, never
// an address. Tokens carry a slot number (low 16 bits, from 1) and the slot's generation (high
// 16 bits), which changes whenever the slot is freed, so a freed handle is not found again
// until its slot has been reused 65,535 times. Resolve checks a token that comes back.
#pragma once

#include <cstdint>

#include "sqldriver/driver/service.h"
#include "sqldriver/runtime/list.h"

class CKuvHandleTable;
class CKuvRequestContext;

// The depth of a node in its tree, which is also its kind.
enum EKuvHandleLevel : int {
    kKuvHandleRoot = 0,
    kKuvHandleConnection = 1,
    kKuvHandleStatement = 2,
    kKuvHandleCursor = 3,
    kKuvHandleAnyLevel = -1,  // for Resolve: any node but the root
};

class CKuvHandleNode : public CKuvList {
  public:
    // A root without parent, or a new first child of `parent`, registered in the root's table
    // (40968 when the table is full).
    explicit CKuvHandleNode(CKuvHandleNode* parent);
    // Unlinks the node from its parent, deletes its context, then its children.
    ~CKuvHandleNode() override;

    void SetContext(CKuvRequestContext* context);  // owned from here on
    CKuvRequestContext* Context() const { return context_; }
    void SetObject(KuvServiceHandle object) { object_ = object; }
    KuvServiceHandle Object() const { return object_; }
    // Where a service operation stores the object it creates for this handle.
    KuvServiceHandle* ObjectSlot() { return &object_; }

    CKuvHandleNode* Parent() const { return parent_; }
    int Level() const { return level_; }
    // The handle the client holds; 0 for a root.
    std::uint32_t Token() const { return token_; }

    // The node of this node's tree that `token` names, when it is of `level` (or any level
    // below the root); raises 40972 for any other token.
    CKuvHandleNode* Resolve(std::uint32_t token, int level) const;

  private:
    CKuvHandleTable* Table() const;

    CKuvHandleNode* parent_;
    CKuvRequestContext* context_ = nullptr;
    KuvServiceHandle object_ = 0;
    CKuvHandleTable* table_ = nullptr;  // the root's, owned there
    std::uint32_t token_ = 0;
    int level_ = kKuvHandleRoot;
    int deleting_children_ = 0;  // 1 while the destructor deletes the children
};
