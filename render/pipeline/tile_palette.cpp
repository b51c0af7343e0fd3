#include "render/pipeline/tile_palette.h"

int tilepal_reserve(int* flags, int* next_entry, int count, int* entry) {
    int free_entries = count;
    int first_free = 0;
    tilepal_query(&free_entries, &first_free);
    *flags = 0;
    tilepal_fill_table();
    tilepal_handle();
    *entry = *next_entry;
    *next_entry += count;
    return 1;
}
