// What the exchange asks of the host: its ERRNO, free names of symbol tables, and names made
// valid for them. Names are written into buffers the caller sizes, never past them.
#include <cstdio>
#include <cstring>

#include "render/modelx/xch.h"

int xch_get_errno() {
    QelItem value{};
    const int status = qel_getvar("ERRNO", &value);
    if (status != RTNORM) {
        return status;
    }
    return value.value.int16;
}

void xch_reset_errno() {
    QelItem value{};
    value.type = RV_SHORT;
    value.value.int16 = 0;
    qel_setvar("ERRNO", &value);
}

const char* xch_unique_name(const char* table, const char* base, char* name, std::size_t size) {
    const char* stem = base != nullptr ? base : table;
    for (unsigned number = 1; number != 0; ++number) {
        const int length = std::snprintf(name, size, "%s%u", stem, number);
        if (length < 0 || static_cast<std::size_t>(length) >= size) {
            break;  // a cut name could be any record's: none of this form fits
        }
        QelItem* record = qel_tablefind(table, name, 0);
        if (record == nullptr) {
            return name;
        }
        qel_freelist(record);
    }
    if (size > 0) {
        name[0] = '\0';
    }
    return nullptr;
}

void xch_valid_name(const char* source, char* target, std::size_t size) {
    if (size == 0) {
        return;
    }
    std::size_t length = std::strlen(source);
    while (length > 0 && source[length - 1] == ' ') {
        --length;
    }
    if (length > size - 1) {
        length = size - 1;
    }
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(source[i]);
        const bool alphanumeric =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (alphanumeric) {
            target[i] = static_cast<char>(qel_toupper(c));
        } else if (c == '$' || c == '-' || c == '_') {
            target[i] = static_cast<char>(c);
        } else {
            target[i] = '_';
        }
    }
    target[length] = '\0';
}
