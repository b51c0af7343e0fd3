/*
 * Sorts a text into an image kind by its lowered first three letters, checks names and stores
 * copies of them. The checks only read their input. Storing replaces the caller's buffer through
 * its pointer, so the caller holds the new one.
 */
#include "render/output/image_names.h"

#include <cstring>

#include "render/frame/rnd.h"
#include "render/output/rout.h"

namespace {
constexpr std::size_t kNameBufferSize = kImageNameLimit + 5;  // name, ".tga", terminator
}  // namespace

void image_lower3(const char* text, char* lowered) {
    std::memset(lowered, 0, 4);
    for (int i = 0; i < 3 && text[i] != '\0'; ++i) {
        lowered[i] = static_cast<char>(text[i] >= 'A' && text[i] <= 'Z' ? text[i] + 32 : text[i]);
    }
}

int image_argument_count(const QelItem* item) {
    int count = 0;
    for (; item != nullptr; item = item->next) ++count;
    return count;
}

int image_kind_of(const char* text) {
    char lowered[4];
    image_lower3(text, lowered);
    if (std::strcmp(lowered, "tga") == 0) return 1;
    if (std::strcmp(lowered, "tif") == 0) return 2;
    if (std::strcmp(lowered, "gif") == 0) return 3;
    return 0;
}

ImageNameFault image_name_fault(const char* name) {
    // For "" strrchr answers null, not `name`, so the empty name passes on to the next test.
    if (std::strrchr(name, '.') == name) return ImageNameFault::only_extension;
    if (name[0] == '\0') return ImageNameFault::empty;
    return ImageNameFault::none;
}

void image_name_take(char** buffer, const char* name) {
    // `name` must not point into the old buffer, which goes before the copy is made.
    rnd_free_ptr(reinterpret_cast<void**>(buffer));
    char* fresh = static_cast<char*>(rnd_alloc(kNameBufferSize));
    std::memset(fresh, 0, kNameBufferSize);
    std::memcpy(fresh, name, strnlen(name, kImageNameLimit));
    *buffer = fresh;
}
