// The display-list driver's text routines.
#include "dldriver/dl_strings.h"

// Both routines are plain byte loops; the length loop has no limit of its own, so the text must
// end in a zero byte.
int DL_String_Length(const char* text) {
    int length = 0;
    while (text[length] != '\0') ++length;
    return length;
}

int DL_Copy_Bytes(int count, const void* source, void* destination) {
    const auto* from = static_cast<const unsigned char*>(source);
    auto* to = static_cast<unsigned char*>(destination);
    for (int i = 0; i < count; ++i) to[i] = from[i];
    return -1;
}
