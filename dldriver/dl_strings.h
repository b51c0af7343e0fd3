// The display-list driver's two small text routines, kept in a library of their own that
// depends on nothing, so that the graphics library can build its option names with them
// without depending on the driver.
#pragma once

// The number of characters of `text` before its terminating zero byte.
int DL_String_Length(const char* text);

// Copies `count` bytes from `source` to `destination`, first byte first (so an overlapping
// copy to a lower address is sound); a count of 0 or less copies nothing. Returns -1.
int DL_Copy_Bytes(int count, const void* source, void* destination);
