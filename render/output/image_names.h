// What the replay and save-image requests share: image kinds by their three letters, and the
// name buffers that hold a name with room for its extension.
#pragma once

#include <cstddef>

#include "hostlink/qel_types.h"

// 1 Targa, 2 TIFF, 3 GIF by the first three letters ("tga", "tif", "gif") in any case; 0 else.
int image_kind_of(const char* text);

enum class ImageNameFault { none, only_extension, empty };
// A name whose last "." is its first character is only an extension; "" is empty.
ImageNameFault image_name_fault(const char* name);

// Replaces *buffer (freed when set) by a fresh one holding at most kImageNameLimit characters
// of `name`, with room for ".tga" and the terminator.
void image_name_take(char** buffer, const char* name);

// The number of items of a LISP argument list.
int image_argument_count(const QelItem* item);

// The first three characters of `text` lowered, as a terminated text.
void image_lower3(const char* text, char* lowered);
