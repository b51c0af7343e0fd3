// The graphics library's root classes and copy-on-write machinery, and its exported globals:
// the serial counter ZEPHANE and the constant object SHARED with the ordered-dither matrix.
//
// Most state of the library lives in counted bodies (ZT_Counted) shared by one-pointer handles
// through ZT_Counted_Pointer. A handle reads its body directly and writes through write_access:
//   - body held once:  the body's serial is renewed (ZEPHANE.count + 1) and it is returned;
//   - body shared:     a copy is made (fresh serial from its copy constructor), the handle
//                      moves to it and releases the shared one; the copy is returned.
// So a write never reaches another holder, and every write changes the serial of what the
// writer then changes; devices use serials as cache keys. Serials only grow while loaded.
//
// Allocation goes to the plain heap; operator new yields null when the heap is exhausted, and a
// write access that cannot allocate its copy returns null and leaves the handle on its old body
// (the caller then drops the write). A new handle's first body is assumed to be allocated.
// The library is single-threaded: counts and serials are plain integers.
#pragma once

#include <cstddef>
#include <cstdint>

// The plain-heap allocation of the library's objects: null when the heap is exhausted.
void* ZD_Allocate(std::size_t size) noexcept;

// Test hook for the allocation-failure paths: while positive, each ZD_Allocate counts it down
// and the one that brings it to zero fails. 0 (the default) never fails.
extern int ZD_Allocation_Countdown;

// The root of every class of the library: a virtual destructor, and allocation on the plain
// heap that yields null instead of throwing.
class ZT_Object {
  public:
    ZT_Object() = default;
    ZT_Object(const ZT_Object&) = default;
    ZT_Object& operator=(const ZT_Object&) = default;
    virtual ~ZT_Object() = default;

    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* pointer) noexcept;
};

// The serial counter: the last serial handed out. Exported as ZEPHANE; the built-in modules
// stamp their counted objects through it too, so serials are unique across them.
class Zephane_Global {
  public:
    constexpr Zephane_Global() = default;
    std::int32_t next_serial() { return ++count; }

    std::int32_t count = 0;
};

extern constinit Zephane_Global ZEPHANE;

// The exported constant object: an 8 by 8 ordered-dither threshold matrix, row r and column c
// at element 8r + c; every value is (4k + 2) x 256 for a distinct k from 0 to 63.
struct Zephane_Shared {
    std::uint16_t dither[64];

    std::uint16_t threshold(int row, int column) const { return dither[8 * row + column]; }
};

extern const Zephane_Shared SHARED;

// The counted base: a holder count and a serial. A new object has refcount 0 (its first holder
// adds the first reference) and a fresh serial; a copy gets refcount 0 and a fresh serial, and
// copies nothing else (derived classes copy their own members).
class ZT_Counted : public ZT_Object {
  public:
    ZT_Counted() : serial(ZEPHANE.next_serial()) {}
    ZT_Counted(const ZT_Counted&) : ZT_Object(), serial(ZEPHANE.next_serial()) {}
    ZT_Counted& operator=(const ZT_Counted&) = delete;

    // Drops one reference; deletes the object when none is left. The object is not null.
    void release() {
        if (--refcount == 0) delete this;
    }
    void renew_serial() { serial = ZEPHANE.next_serial(); }

    std::int32_t refcount = 0;
    std::int32_t serial;
};

// A counted pointer to a body of type Body (a ZT_Counted, or any class with the same refcount,
// serial, release and renew_serial members), or null. Copying adds a reference; assignment takes
// the new reference before releasing the old one, so self-assignment is safe; reset and the
// destructor release.
template <class Body>
class ZT_Counted_Pointer {
  public:
    ZT_Counted_Pointer() = default;
    explicit ZT_Counted_Pointer(Body* body) { *this = body; }
    ZT_Counted_Pointer(const ZT_Counted_Pointer& other) : body_(other.body_) {
        if (body_ != nullptr) ++body_->refcount;
    }
    ZT_Counted_Pointer& operator=(const ZT_Counted_Pointer& other) { return *this = other.body_; }
    ZT_Counted_Pointer& operator=(Body* body) {
        if (body != nullptr) ++body->refcount;
        if (body_ != nullptr) body_->release();
        body_ = body;
        return *this;
    }
    ~ZT_Counted_Pointer() { reset(); }

    void reset() {
        if (body_ != nullptr) {
            Body* old = body_;
            body_ = nullptr;
            old->release();
        }
    }

    Body* get() const { return body_; }
    Body* operator->() const { return body_; }
    Body& operator*() const { return *body_; }
    explicit operator bool() const { return body_ != nullptr; }

    // The copy-on-write step (see the top of this file). The pointer is not null. Returns the
    // body only this pointer holds, or null when its copy cannot be allocated (nothing changed).
    Body* write_access() {
        if (body_->refcount <= 1) {
            body_->renew_serial();
            return body_;
        }
        Body* copy = clone(*body_);
        if (copy == nullptr) return nullptr;
        *this = copy;
        return copy;
    }

  private:
    // Bodies with a virtual copy operation (the camera) copy through it; others are copied by
    // their copy constructor.
    static Body* clone(const Body& body) {
        if constexpr (requires { body.copy(); }) {
            return static_cast<Body*>(body.copy());
        } else {
            return new Body(body);
        }
    }

    Body* body_ = nullptr;
};
