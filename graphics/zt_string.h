// ZT_String: the library's owned, zero-terminated text with its length.
#pragma once

#include <cstdint>

#include "graphics/counted.h"

// A new string is empty: no text, length 0. Copies own a copy of the characters and the
// terminator. When a copy cannot be allocated the string stays empty.
class ZT_String : public ZT_Object {
  public:
    ZT_String() = default;
    explicit ZT_String(const char* text);  // a copy of the zero-terminated text; null is empty
    ZT_String(const char* characters, int length);
    ZT_String(const ZT_String& other);
    ZT_String& operator=(const ZT_String& other);
    ~ZT_String() override;

    // Same length and the same bytes (exact, case-sensitive).
    bool equals(const ZT_String& other) const;

    char* text = nullptr;     // heap copy with terminator, or null when empty and never set
    std::int32_t length = 0;  // characters without the terminator

  private:
    void assign(const char* characters, int length);
};
