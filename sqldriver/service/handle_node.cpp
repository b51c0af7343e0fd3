// Handle nodes and the handle table of a connection's tree.
#include "sqldriver/service/handle_node.h"

#include <algorithm>

#include "sqldriver/driver/request_context.h"
#include "sqldriver/runtime/heap.h"
#include "sqldriver/runtime/raise.h"

// The root's table of the tokens it issued: slot i (token low half i + 1) holds a node, or is
// free and links to the next free slot, and keeps the generation its next token carries.
class CKuvHandleTable : public CKuvObject {
  public:
    CKuvHandleTable() = default;
    CKuvHandleTable(const CKuvHandleTable&) = delete;
    CKuvHandleTable& operator=(const CKuvHandleTable&) = delete;
    ~CKuvHandleTable() override { KuvMemFree(slots_); }

    // A token for `node`; 40968 when every one of the 65,535 slots is in use.
    std::uint32_t Add(CKuvHandleNode* node) {
        if (free_ == kNone && !Grow()) return 0;
        const std::uint32_t index = free_;
        Slot& slot = slots_[index];
        free_ = slot.next_free;
        slot.node = node;
        return slot.generation << 16 | (index + 1);
    }

    void Remove(std::uint32_t token) {
        Slot* slot = SlotOf(token);
        if (!slot) return;
        slot->node = nullptr;
        slot->generation = slot->generation == 0xFFFF ? 1 : slot->generation + 1;
        slot->next_free = free_;
        free_ = static_cast<std::uint32_t>(slot - slots_);
    }

    CKuvHandleNode* Find(std::uint32_t token) const {
        const Slot* slot = SlotOf(token);
        return slot ? slot->node : nullptr;
    }

  private:
    static constexpr std::uint32_t kMaxSlots = 0xFFFF;
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;
    struct Slot {
        CKuvHandleNode* node;
        std::uint32_t generation;  // 1..65535
        std::uint32_t next_free;   // while free: the next free slot, or kNone
    };

    Slot* SlotOf(std::uint32_t token) const {
        const std::uint32_t index = (token & 0xFFFF) - 1;
        if ((token & 0xFFFF) == 0 || index >= count_) return nullptr;
        Slot* slot = &slots_[index];
        return slot->node && slot->generation == token >> 16 ? slot : nullptr;
    }

    // Adds one free slot, making room for more when the array is full.
    bool Grow() {
        if (count_ == kMaxSlots) {
            KuvRaise(kKuvErrInsufficientMemory);
            return false;
        }
        if (count_ == capacity_) {
            const std::uint32_t capacity = capacity_ ? std::min(capacity_ * 2, kMaxSlots) : 16;
            auto* slots = static_cast<Slot*>(KuvMemRealloc(slots_, capacity * sizeof(Slot)));
            if (!slots) return false;
            slots_ = slots;
            capacity_ = capacity;
        }
        slots_[count_] = Slot{nullptr, 1, kNone};
        free_ = count_++;
        return true;
    }

    Slot* slots_ = nullptr;
    std::uint32_t count_ = 0;
    std::uint32_t capacity_ = 0;
    std::uint32_t free_ = kNone;
};

CKuvHandleNode::CKuvHandleNode(CKuvHandleNode* parent) : parent_(parent) {
    if (!parent_) {
        table_ = new CKuvHandleTable;
        return;
    }
    level_ = parent_->level_ + 1;
    CKuvHandleTable* table = parent_->Table();
    token_ = table->Add(this);
    if (!token_) {
        KuvRaise(KuvErrorCode());
        return;
    }
    if (!KuvTry([&] { parent_->AddHead(this); })) {
        table->Remove(token_);
        KuvRaise(KuvErrorCode());
    }
}

// A child that its parent deletes is already out of the parent's list: it does not look for
// itself there.
CKuvHandleNode::~CKuvHandleNode() {
    if (parent_) {
        if (!parent_->deleting_children_) parent_->Detach(this);
        Table()->Remove(token_);
    }
    delete context_;
    deleting_children_ = 1;
    while (CKuvObject* child = First()) {
        DetachHead();
        delete child;
    }
    delete table_;
}

void CKuvHandleNode::SetContext(CKuvRequestContext* context) {
    if (context_ != context) delete context_;
    context_ = context;
}

CKuvHandleTable* CKuvHandleNode::Table() const {
    const CKuvHandleNode* root = this;
    while (root->parent_) root = root->parent_;
    return root->table_;
}

CKuvHandleNode* CKuvHandleNode::Resolve(std::uint32_t token, int level) const {
    CKuvHandleNode* node = Table()->Find(token);
    if (!node || (level != kKuvHandleAnyLevel && node->level_ != level)) {
        KuvRaise(kKuvErrInternal);
        return nullptr;
    }
    return node;
}
