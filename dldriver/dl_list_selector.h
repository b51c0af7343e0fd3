// Which of a viewport's eight lists a primitive goes to, from the host's flags and colour:
// flag 0x2 clear is long-term drawing (list 0); colour -1 is exclusive-or (7 for the overlay's
// flags 0x8002, 5 dotted with flag 0x1, else 6); other colours are temporary (3 dotted with
// flag 0x1, else 4, which also carries the host's 0x1000 and 0x200 marks).
#pragma once

#include <cstdint>

struct DL_List_Selector {
    static DL_List_Selector select(int flags, int colour);

    std::int32_t list;
    std::int16_t colour;
    std::uint8_t mark_1000;  // 255 for list 4 with flag 0x1000, else 0
    std::uint8_t mark_200;   // 255 for list 4 with flag 0x200, else 0
};
