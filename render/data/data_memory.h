// Zeroed records from the host's heap for the render data.
#pragma once

#include <cstring>

#include "render/frame/rnd.h"

// A zeroed record from rnd_alloc (null only while quiet allocation is on).
template <class Record>
Record* data_new() {
    auto* record = static_cast<Record*>(rnd_alloc(sizeof(Record)));
    if (record != nullptr) std::memset(static_cast<void*>(record), 0, sizeof(Record));
    return record;
}

// Frees a record of the host's heap and sets the pointer null.
template <class Record>
void data_free(Record** record) {
    if (*record != nullptr) {
        rnd_free(*record);
        *record = nullptr;
    }
}

// Frees a text of the host's heap and sets it to a copy of `text` (null stays null).
inline void data_set_text(char** field, const char* text) {
    char* copy = rnd_strdup(text);
    data_free(field);
    *field = copy;
}
