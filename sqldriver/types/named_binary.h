// CKuvNamedBinary (type code -1), a value of an implementation-defined type that SQL text names
// with a leading period (.GEO): the type's name, an integer code and a block of up to 4096 bytes
// read through the binary access operations. The block is the value's attached object, a
// CKuvBinaryBlock whose body copies share by reference count.
//
// Packet form (full and short alike): 0 = 0 when not NULL; 1 the code; 2 the name (16-bit, when
// not empty); 3 the block's bytes, when not NULL, the code is 0..3999 and there are bytes; end
// item -1. Reading makes the value NULL and releases its block first.
//
// Text, number and bit conversions, the type rules and the result types keep the base forms of
// CKuvValue (they answer 0 or null).
#pragma once

#include <cstdint>

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/types/value.h"

// The longest block.
inline constexpr int kKuvMaxBinaryBlock = 4096;
// Data travels in packets only for codes 0 to this.
inline constexpr std::int32_t kKuvLastSentBinaryCode = 3999;

class CKuvBinaryBlock : public CKuvObject {
  public:
    CKuvBinaryBlock() = default;  // no body
    // A body with a copy of `length` bytes (left zero when `bytes` is null) for
    // 0 < length <= 4096; otherwise, or when the body cannot be had, no body.
    CKuvBinaryBlock(int length, const void* bytes);
    CKuvBinaryBlock(const CKuvBinaryBlock& other);  // shares the body
    CKuvBinaryBlock& operator=(const CKuvBinaryBlock&) = delete;
    ~CKuvBinaryBlock() override;

    int Length() const;  // 0 without a body
    // Copies min(n, length - offset) bytes from `offset`: their number, or 0 without a body,
    // for a null destination, n not positive, or an offset outside 0..length-1.
    int Read(void* destination, int offset, int n) const;

    CKuvBinaryBlock* Clone() const override { return new CKuvBinaryBlock(*this); }

  private:
    struct Body;
    Body* body_ = nullptr;
};

class CKuvNamedBinary : public CKuvValue {
  public:
    CKuvNamedBinary() = default;
    CKuvNamedBinary(const CKuvNamedBinary& other);  // shares the block's body
    ~CKuvNamedBinary() override = default;

    int GetTypeCode() const override { return kKuvTypeNamedBinary; }
    int GetExtensionCode() const override { return code_; }
    int IsExtensionType() const override { return 1; }
    int GetBinarySize() const override;
    int GetBinary(void* destination, int offset, int count) const override;

    int SetCode(std::int32_t code);
    int SetName(const CKuvUcStr& name);
    const CKuvUcStr& GetName() const { return name_; }
    // Replaces the block with a new one of `length` bytes (no block when it has no body); the
    // value is not NULL then.
    void SetBlock(int length, const void* bytes);

    // 0 unless `other` is a named binary value; else its null flag, code, name and block.
    int Assign(const CKuvValue& other) override;
    // "." and the name.
    int GetTypeName(CKuvUcStr& out) const override;
    // Writes nothing; 1.
    int GetLiteral(CKuvUcStr& out) const override;

    CKuvNamedBinary* Clone() const override;
    void Clear() override;  // empties the name, deletes the block
    std::uint32_t WriteTo(CKuvPacket& packet) override;
    int ReadFrom(CKuvPacket& packet) override;
    std::uint32_t WriteTo2(CKuvPacket& packet) override { return WriteTo(packet); }
    int ReadFrom2(CKuvPacket& packet) override { return ReadFrom(packet); }

  private:
    const CKuvBinaryBlock* Block() const;
    std::int32_t code_ = 0;
    CKuvUcStr name_;
};
