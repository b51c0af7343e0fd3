// OrbelHostServices: the table of host callbacks that the host hands to a driver's `Vexdi`.
//
// The table is a row of 4-byte slots in the original; the drivers use three of them, at the
// byte offsets 0x70, 0x9c and 0x100 (slots 28, 39 and 64). The record keeps that slot order
// with natural function pointers; every slot the drivers do not use is a trap that the host
// fills with a function that must never be called.
#pragma once

using OrbelTrapSlot = void (*)();

struct OrbelHostServices {
    OrbelTrapSlot unused_0[28];  // slots 0-27 (0x00-0x6c)
    // 0x70: shows a zero-terminated text (the display-list driver's settings report).
    void (*text_output)(const char* text);
    OrbelTrapSlot unused_29[10];  // slots 29-38 (0x74-0x98)
    // 0x9c: asks the user a yes/no question; non-zero is yes. The drivers pass flags 0.
    int (*ask_yes_no)(const char* question, int flags);
    OrbelTrapSlot unused_40[24];  // slots 40-63 (0xa0-0xfc)
    // 0x100: the full path of the host's ini file, zero-terminated.
    const char* (*ini_path)();
};
