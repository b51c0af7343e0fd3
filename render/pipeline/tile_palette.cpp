/*
 * Hands out a run of palette entries: a counter of 10 and a count of 16 give entry 10 and leave
 * 26.
 */
#include "render/pipeline/tile_palette.h"

#include "render/dialogs/rdlg.h"

int tilepal_reserve(int* flags, int* next_entry, int count, int* entry, std::int32_t* handle) {
    int first = 0;
    int last = 0;
    tilepal_query(&first, &last);
    *flags = 0;
    tilepal_fill_table();
    tilepal_handle(handle);
    *entry = *next_entry;
    *next_entry += count;
    return 1;
}
