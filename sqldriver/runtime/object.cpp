// The root object's defaults, the live-object count and the program-wide allocation.
#include "sqldriver/runtime/object.h"

#include <limits>
#include <new>

#include "platform/atomic_counter.h"
#include "sqldriver/runtime/heap.h"
#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/raise.h"

namespace {
std::int32_t g_live_objects = 0;
}

void* KuvNew(std::size_t size) {
    if (size > std::numeric_limits<std::uint32_t>::max()) {
        KuvRaise(kKuvErrInsufficientMemory);
        return nullptr;
    }
    return KuvMemAlloc(static_cast<std::uint32_t>(size));
}

void KuvDelete(void* pointer) {
    KuvMemFree(pointer);
}

std::int32_t KuvLiveObjectCount() {
    return platform::atomic_load(g_live_objects);
}

CKuvObject::CKuvObject() {
    platform::atomic_increment(g_live_objects);
}
CKuvObject::CKuvObject(const CKuvObject&) {
    platform::atomic_increment(g_live_objects);
}
CKuvObject::~CKuvObject() {
    platform::atomic_decrement(g_live_objects);
}

CKuvObject* CKuvObject::Clone() const {
    return nullptr;
}
void CKuvObject::Clear() {}
std::uint32_t CKuvObject::PackedSize() {
    CKuvPacket sizing;
    return WriteTo(sizing);
}
std::uint32_t CKuvObject::WriteTo(CKuvPacket&) {
    return 0;
}
int CKuvObject::ReadFrom(CKuvPacket&) {
    return 1;
}
std::uint32_t CKuvObject::PackedSize2() {
    CKuvPacket sizing;
    return WriteTo2(sizing);
}
std::uint32_t CKuvObject::WriteTo2(CKuvPacket&) {
    return 0;
}
int CKuvObject::ReadFrom2(CKuvPacket&) {
    return 1;
}

// A class-specific operator new may not return null without being declared noexcept; the
// heap's raise returning outside any frame is reported as std::bad_alloc instead.
void* CKuvObject::operator new(std::size_t size) {
    void* storage = KuvNew(size);
    if (!storage) throw std::bad_alloc();
    return storage;
}

void CKuvObject::operator delete(void* pointer) {
    KuvDelete(pointer);
}
