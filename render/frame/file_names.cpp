// File names the user chose.
#include <cstring>

#include "render/frame/rnd.h"

// Cuts the name in place at its last dot after the last separator, so "a.b/c" stays whole.
void rnd_drop_extension(char* name) {
    char* last_separator = nullptr;
    for (char* at = name; *at != '\0'; ++at) {
        if (*at == '/' || *at == '\\' || *at == ':') last_separator = at;
    }
    char* dot = std::strrchr(last_separator != nullptr ? last_separator : name, '.');
    if (dot != nullptr) *dot = '\0';
}
