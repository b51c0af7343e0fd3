// The file-output device's state, shared by its source files: the image buffer with its store
// and fetch, the device palette, and the output file.
#pragma once

#include <cstdio>
#include <string>

#include "render/output/file_output.h"
#include "render/output/image_output.h"

// The depths and grey flag the image is made and written with: those of the options, except
// that FITS always writes grey levels and fax the 1-bit image (neither takes a colour keyword).
struct FileDepths {
    int render = 32, file = 32;
    bool grey = false;
};
FileDepths fout_depths(const ImageFileOptions& options);

struct FileOutput {
    // The image buffer: height + 4 rows of `stride` bytes, row 0 the image's bottom row.
    unsigned char* buffer = nullptr;
    std::size_t size = 0;
    std::size_t stride = 0;
    int width = 0, height = 0;
    FileDepths depths;
    bool opened = false;  // DRQ_OPEN seen since the last DRQ_RELEASE

    unsigned char red[256] = {}, green[256] = {}, blue[256] = {};
    int palette_entries = 0;  // set since the last reset

    std::FILE* file = nullptr;
    std::string path;       // the file created, extension included
    std::string base_name;  // without directory, for the writers' headers
    int file_state = -1;    // -1 no file wanted, 0 a name asked, 1 the file open
};
FileOutput& fout_state();

// Sets up the image buffer for the options' size and depths (the defaults first when the
// options hold none): false when the size is outside 1..32767, the depths do not go together,
// or the host has not the memory.
bool fout_setup_image();
void fout_free_image();
// DRQ_WRITE_LINE's run at x, y, stored `repeat` times side by side.
void fout_store_run(const unsigned char* request);
void fout_reset_palette();
PixelFetch fout_fetch();
// With QUILL_FILE_OUTPUT_DUMP set, the image as the device held it beside the file just written,
// for tests (file_output_dump.cpp).
void fout_dump_for_tests();
// The extension of the current format ("." included).
const char* fout_extension();
