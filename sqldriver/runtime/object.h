// CKuvObject, the root class of every class of the database driver, and the program-wide
// allocation through the own heap.
//
// The root gives every class the same virtual operations: destruction, Clone, Clear, and two
// forms of serialisation into a typed packet (the second form is the compact, data-only one;
// classes with one form forward it to the first). Serialisation contract:
//   - PackedSize (PackedSize2) is the Size of a bufferless packet after WriteTo (WriteTo2) into
//     it, header included: the root runs that sizing pass, so classes override only the writers;
//   - WriteTo appends the object's items and returns the packet's Size;
//   - composite objects open with item 0 holding 257 and end with an item of id 0xFFFF; their
//     ReadFrom requires that first item and reads with CKuvPacket::Next up to the 0xFFFF item,
//     skipping ids it does not know; small fixed objects read their items in a fixed order;
//   - ReadFrom returns 1 and raises 40972 on a malformed item sequence.
// Every constructor raises and every destructor lowers the live-object count.
#pragma once

#include <cstddef>
#include <cstdint>

class CKuvPacket;

// Zero-filled storage from the own heap (KuvMemAlloc); null when the heap's raise returned
// because no handler frame was open.
void* KuvNew(std::size_t size);

// Returns storage got from KuvNew; null is ignored.
void KuvDelete(void* pointer);

// Objects alive now (a diagnostic value).
std::int32_t KuvLiveObjectCount();

class CKuvObject {
  public:
    CKuvObject();
    CKuvObject(const CKuvObject&);
    CKuvObject& operator=(const CKuvObject&) = default;
    virtual ~CKuvObject();

    // A new object of the same class and content, owned by the caller; the root's gives null.
    virtual CKuvObject* Clone() const;
    virtual void Clear();

    virtual std::uint32_t PackedSize();
    virtual std::uint32_t WriteTo(CKuvPacket& packet);
    virtual int ReadFrom(CKuvPacket& packet);
    virtual std::uint32_t PackedSize2();
    virtual std::uint32_t WriteTo2(CKuvPacket& packet);
    virtual int ReadFrom2(CKuvPacket& packet);

    static void* operator new(std::size_t size);
    static void operator delete(void* pointer);
};
