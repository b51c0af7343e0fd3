// CKuvNamedBinary and its shared data block.
#include "sqldriver/types/named_binary.h"

#include <cstddef>
#include <cstring>

#include "sqldriver/runtime/heap.h"
#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/raise.h"

namespace {
// Items of the packet form.
enum : std::uint16_t { kNamedPresent = 0, kNamedCode = 1, kNamedName = 2, kNamedData = 3 };
}  // namespace

// The header and bytes sit in one heap allocation that several CKuvBinaryBlock objects may point
// to. `refs` counts those objects, and the last one destroyed frees the body. The bytes are
// written only while the body is being built, before a second object can share it, so sharing
// needs no copy on write.
struct CKuvBinaryBlock::Body {
    std::int32_t refs;
    std::int32_t length;
    std::uint8_t bytes[1];  // `length` bytes
};

CKuvBinaryBlock::CKuvBinaryBlock(int length, const void* bytes) {
    // A length outside 1..4096 leaves body_ null, which the other methods treat as an empty block.
    if (length <= 0 || length > kKuvMaxBinaryBlock) return;
    // KuvTry keeps a raise from the heap inside the constructor; callers detect the failure by
    // Length() being 0.
    KuvTry([&] {
        // The size is counted from the offset of `bytes`, not from sizeof(Body), which already
        // includes one byte and padding. A block of 10 bytes takes 8 + 10 = 18.
        auto* body = static_cast<Body*>(KuvMemAlloc(offsetof(Body, bytes) + length));
        if (!body) return;
        body->refs = 1;
        body->length = length;
        if (bytes) std::memcpy(body->bytes, bytes, length);
        body_ = body;
    });
}

CKuvBinaryBlock::CKuvBinaryBlock(const CKuvBinaryBlock& other)
    : CKuvObject(other), body_(other.body_) {
    if (body_) ++body_->refs;
}

CKuvBinaryBlock::~CKuvBinaryBlock() {
    if (body_ && --body_->refs == 0) KuvMemFree(body_);
}

int CKuvBinaryBlock::Length() const {
    return body_ ? body_->length : 0;
}

int CKuvBinaryBlock::Read(void* destination, int offset, int n) const {
    if (!body_) return 0;
    return KuvCopyBinary(body_->bytes, body_->length, destination, offset, n);
}

// ---- The value ----

CKuvNamedBinary::CKuvNamedBinary(const CKuvNamedBinary& other)
    : CKuvValue(other), code_(other.code_), name_(other.name_) {}

// The cast is unchecked, so nothing but a CKuvBinaryBlock may be attached to this value; SetBlock
// and Assign keep to that.
const CKuvBinaryBlock* CKuvNamedBinary::Block() const {
    return static_cast<const CKuvBinaryBlock*>(AttachedObject());
}

int CKuvNamedBinary::GetBinarySize() const {
    return Block() ? Block()->Length() : 0;
}

int CKuvNamedBinary::GetBinary(void* destination, int offset, int count) const {
    return Block() ? Block()->Read(destination, offset, count) : 0;
}

int CKuvNamedBinary::SetCode(std::int32_t code) {
    code_ = code;
    return 1;
}

int CKuvNamedBinary::SetName(const CKuvUcStr& name) {
    name_ = name;
    return 1;
}

void CKuvNamedBinary::SetBlock(int length, const void* bytes) {
    auto* block = new CKuvBinaryBlock(length, bytes);
    // A block without a body is never attached, so it still belongs to this method and is deleted
    // below. With length 5000, the value ends up not NULL, without a block and with a binary size
    // of 0.
    SetAttachedObject(block->Length() > 0 ? block : nullptr);
    if (block->Length() == 0) delete block;
    ClearNull();
}

int CKuvNamedBinary::Assign(const CKuvValue& other) {
    // The type code has to be checked before the static_cast below, which does no check of its
    // own.
    if (other.GetTypeCode() != kKuvTypeNamedBinary) return 0;
    if (&other == this) return 1;
    const auto& source = static_cast<const CKuvNamedBinary&>(other);
    if (source.IsNull()) {
        SetNull();
    } else {
        ClearNull();
    }
    code_ = source.code_;
    name_ = source.name_;
    // Clone makes a new block object on the same body, raising its count by one; no bytes are
    // copied.
    SetAttachedObject(source.Block() ? source.Block()->Clone() : nullptr);
    return 1;
}

int CKuvNamedBinary::GetTypeName(CKuvUcStr& out) const {
    out.Assign(".");
    out.AppendStr(name_);
    return 1;
}

int CKuvNamedBinary::GetLiteral(CKuvUcStr&) const {
    return 1;
}

CKuvNamedBinary* CKuvNamedBinary::Clone() const {
    CKuvNamedBinary* copy = nullptr;
    if (!KuvTry([&] { copy = new CKuvNamedBinary(*this); })) {
        delete copy;
        KuvRaise(KuvErrorCode());
        return nullptr;
    }
    return copy;
}

// The code and the NULL flag stay as they are.
void CKuvNamedBinary::Clear() {
    name_.Free();
    SetAttachedObject(nullptr);
}

std::uint32_t CKuvNamedBinary::WriteTo(CKuvPacket& packet) {
    if (!IsNull()) packet.PutLong(kNamedPresent, 0);
    packet.PutLong(kNamedCode, code_);
    if (name_.Length() > 0) packet.PutUcStr(kNamedName, name_);
    const int size = GetBinarySize();
    if (!IsNull() && code_ >= 0 && code_ <= kKuvLastSentBinaryCode && size > 0) {
        // The slot is taken before PutBytes, which is given the size but no source; GetBinary then
        // fills the bytes in place. Without a slot only the size is accounted for.
        std::uint8_t* slot = packet.NextValueSlot();
        if (packet.PutBytes(kNamedData, nullptr, static_cast<std::uint32_t>(size)) && slot) {
            GetBinary(slot, 0, size);
        }
    }
    packet.PutLong(kKuvPacketEnd, kKuvTypeNamedBinary);
    return packet.Size();
}

int CKuvNamedBinary::ReadFrom(CKuvPacket& packet) {
    const std::int32_t code_before = code_;
    const CKuvUcStr name_before = name_;
    return KuvReadOrRestore(
        [&] {
            // The value starts out NULL, and only the presence item makes it otherwise.
            SetNull();
            SetAttachedObject(nullptr);
            bool present = false;
            for (std::uint16_t id = packet.Next(); id != kKuvPacketEnd; id = packet.Next()) {
                std::int32_t number = 0;
                switch (id) {
                    case kNamedPresent:
                        ClearNull();
                        present = true;
                        break;
                    case kNamedCode:
                        if (packet.GetLong(&number)) code_ = number;
                        break;
                    case kNamedName:
                        name_ = packet.GetUcStr();
                        break;
                    case kNamedData:
                        SetBlock(static_cast<int>(packet.ValueLength()), packet.Value());
                        // SetBlock clears the NULL flag, so it is set again when no presence item
                        // has come yet.
                        if (!present) SetNull();
                        break;
                    default:
                        break;
                }
            }
            return 1;
        },
        [&] {
            // Only the code and name were saved. After a failed read the value is therefore NULL
            // and has no block, even if it had one before.
            code_ = code_before;
            name_ = name_before;
            SetAttachedObject(nullptr);
            SetNull();
        });
}
