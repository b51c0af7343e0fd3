// The library's string.
#include "graphics/zt_string.h"

#include <cstdlib>

#include "dldriver/dl_strings.h"

// Keeps a malloc'd copy of the characters, filled through assign, which overwrites text without
// freeing it, so operator= has to free the old buffer first.
ZT_String::ZT_String(const char* characters) {
    if (characters != nullptr) assign(characters, DL_String_Length(characters));
}

ZT_String::ZT_String(const char* characters, int count) {
    assign(characters, count);
}

ZT_String::ZT_String(const ZT_String& other) : ZT_Object() {
    if (other.text != nullptr) assign(other.text, other.length);
}

ZT_String& ZT_String::operator=(const ZT_String& other) {
    // Comparing buffers catches self-assignment, where the free would destroy the source.
    if (other.text != text) {
        std::free(text);
        text = nullptr;
        length = 0;
        if (other.text != nullptr) assign(other.text, other.length);
    }
    return *this;
}

ZT_String::~ZT_String() {
    std::free(text);
}

bool ZT_String::equals(const ZT_String& other) const {
    if (length != other.length) return false;
    for (int i = 0; i < length; ++i) {
        if (text[i] != other.text[i]) return false;
    }
    return true;
}

void ZT_String::assign(const char* characters, int count) {
    if (count < 0) return;
    // The extra byte holds the terminator, so a count of 0 still gives non-null text; length is
    // set only once the copy exists.
    text = static_cast<char*>(std::malloc(static_cast<std::size_t>(count) + 1));
    if (text == nullptr) return;
    DL_Copy_Bytes(count, characters, text);
    text[count] = '\0';
    length = count;
}
