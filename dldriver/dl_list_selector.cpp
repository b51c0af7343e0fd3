// The list selector.
#include "dldriver/dl_list_selector.h"

// Tests flag 0x2, then colour -1, then flag 0x1. The value 0x8002 must match exactly: with colour
// -1, flags 0x8003 give list 5 and 0x9002 give list 6.
DL_List_Selector DL_List_Selector::select(int flags, int colour) {
    DL_List_Selector s{0, static_cast<std::int16_t>(colour), 0, 0};
    if ((flags & 0x2) == 0) return s;
    if (colour == -1) {
        s.list = flags == 0x8002 ? 7 : (flags & 0x1) != 0 ? 5 : 6;
    } else if ((flags & 0x1) != 0) {
        s.list = 3;
    } else {
        s.list = 4;
        s.mark_1000 = (flags & 0x1000) != 0 ? 255 : 0;
        s.mark_200 = (flags & 0x200) != 0 ? 255 : 0;
    }
    return s;
}
