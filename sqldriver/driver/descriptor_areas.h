// The descriptor areas that a request context carries between client and server:
//   CKuvDDA        the column descriptors of a prepared query's result (tag 10)
//   CKuvValueArea  the dynamic parameters of a statement (tag 11)
//   CKuvRowArea    the values of one result row, built from the descriptor area (tag 12)
//
// Each is a handle whose one field points to a shared body (reference count, item count, an
// array of items in a counted block). Clone gives a new handle on the same body; Clear drops
// the handle's reference; the last handle to let go frees the body. Operations that need a
// body raise 40979 ("invalid CKuvDDA object") on an empty handle unless noted.
//
// Counts: 1..1000 items for the descriptor and value areas, whether made by the constructor
// (else 40971) or read from a packet (else 40972; a form-1 value area block with count 0 leaves
// the area empty); a row area takes its count from the descriptor area.
//
// Blocks (every integer a 4-byte item; the context writes the opening tag before each):
//   CKuvDDA            0 count, then each descriptor's full form; an empty handle writes
//                      nothing
//   CKuvValueArea      0 count, 1 form, then form 1: each parameter item's first form;
//                      form 0: for each item whose reference holds a value, 10 its type code,
//                      11 its sub-code (types 9 and 10), {12, 0} and the value's full form
//   CKuvRowArea        0 count, then each row item's first (WriteTo) or second (WriteTo2) form
// Reading a descriptor area or a form-1 value area replaces the body; a form-0 value area must
// already have a body of exactly that count (40972 otherwise): the values its items referred to
// are deleted and replaced by the values read, which the area owns from then on (so whoever
// sets references on an area that will read values hands them over). A row area reads into the body
// it has (an empty handle reads nothing), and item 0 must equal its count (40972 otherwise). A
// failed read leaves the area empty (the descriptor area and form 1) or with the items read so far
// (form 0).
#pragma once

#include <cstdint>

#include "sqldriver/runtime/object.h"

class CKuvColumnDesc;
class CKuvParamMessage;
class CKuvRowItem;
class CKuvRowArea;

// The most items of a descriptor or value area.
inline constexpr int kKuvMaxAreaItems = 1000;

class CKuvDDA : public CKuvObject {
  public:
    CKuvDDA() = default;  // an empty handle
    // `count` default descriptors: 40971 outside 1..1000, 40968 when the array cannot be had
    // (the handle then stays empty).
    explicit CKuvDDA(int count);
    CKuvDDA(const CKuvDDA&) = delete;
    CKuvDDA& operator=(const CKuvDDA&) = delete;
    ~CKuvDDA() override;

    // Descriptor i; 40977 for i outside 0..count-1.
    CKuvColumnDesc* Item(int i) const;
    // The count; 0 for an empty handle (no error).
    int Count() const;
    // A new row area of the same count (owned by the caller): item i refers to descriptor i and
    // holds a clone of its type value; 40972 when a descriptor has no type value.
    CKuvRowArea* BuildRowArea() const;

    CKuvDDA* Clone() const override;  // shares the body
    void Clear() override;
    std::uint32_t WriteTo(CKuvPacket& packet) override;
    int ReadFrom(CKuvPacket& packet) override;

  private:
    struct Body;
    Body* body_ = nullptr;
};

class CKuvValueArea : public CKuvObject {
  public:
    CKuvValueArea() = default;
    explicit CKuvValueArea(int count);  // as CKuvDDA's, with parameter items
    CKuvValueArea(const CKuvValueArea&) = delete;
    CKuvValueArea& operator=(const CKuvValueArea&) = delete;
    ~CKuvValueArea() override;

    CKuvParamMessage* Item(int i) const;
    // The count; 40979 for an empty handle.
    int Count() const;
    // 1 to write full parameter items, 0 to write values only; kept when there is no body.
    void SetMode(int form);

    CKuvValueArea* Clone() const override;
    void Clear() override;
    std::uint32_t WriteTo(CKuvPacket& packet) override;
    int ReadFrom(CKuvPacket& packet) override;

  private:
    struct Body;
    void ReadValues(CKuvPacket& packet, int count);
    Body* body_ = nullptr;
};

class CKuvRowArea : public CKuvObject {
  public:
    CKuvRowArea() = default;
    // `count` row items (40971 below 1, 40968 when the array cannot be had).
    explicit CKuvRowArea(int count);
    CKuvRowArea(const CKuvRowArea&) = delete;
    CKuvRowArea& operator=(const CKuvRowArea&) = delete;
    ~CKuvRowArea() override;  // deletes the values the items refer to

    CKuvRowItem* Item(int i) const;
    int Count() const;  // 0 for an empty handle

    CKuvRowArea* Clone() const override;
    void Clear() override;
    std::uint32_t WriteTo(CKuvPacket& packet) override;
    int ReadFrom(CKuvPacket& packet) override;
    std::uint32_t WriteTo2(CKuvPacket& packet) override;
    int ReadFrom2(CKuvPacket& packet) override;

  private:
    struct Body;
    std::uint32_t Write(CKuvPacket& packet, bool data_only);
    int Read(CKuvPacket& packet, bool data_only);
    Body* body_ = nullptr;
};
