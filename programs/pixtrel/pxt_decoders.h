// The image decoders. Each reads the first image of a file into the conversion state
// (pxt_engine.h: matrix, palette and mapping, pixel aspect), prints what went wrong from its
// message module (39 GIF, 40 PCX, 41 TIFF) and returns 0 on success, 1 on failure. Every
// dimension and count of the file is checked before it sizes anything, so a truncated or
// corrupted file gives a message and 1.
#pragma once

#include <cstdio>

// GIF 87a and 89a: the global or local colour map (entries beyond it black), the aspect byte,
// interlaced or not; later images are skipped. Needs the trailer.
int pxt_gif_read(std::FILE* stream);

// PCX (manufacturer 10, run-length encoded): 1 bit with 1 to 4 planes, or 2, 4 or 8 bits with
// one plane (8 bits with the 256-colour palette after the data).
int pxt_pcx_read(std::FILE* stream);

// TIFF through libtiff, by path: grey (1 to 8 bits, the ramp scaled to the largest value,
// min-is-white turned around) or palette (up to 8 bits) images.
int pxt_tiff_read(const char* path);
