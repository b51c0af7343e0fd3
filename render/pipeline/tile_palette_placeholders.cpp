// Placeholders of the dialogs' palette routines: no settable palette, the colour table as it is.
#include "render/pipeline/tile_palette.h"

int tilepal_query(int* count, int* first_entry) {
    *count = 0;
    *first_entry = 0;
    return 0;
}
void tilepal_fill_table() {}
int tilepal_handle() {
    return 0;
}
