// The file-output device: the rendered image collected in memory and written, at the end of the
// image, to a file in one of the formats below by its writer (image_writers.h). Its settings
// are the library-wide ImageFileOptions, which the drawing keeps in its "RFile Opt" record.
#pragma once

#include <cstdint>

#include "hostlink/qel_types.h"

// The image file options (80 bytes in the original's memory; only ever read and written field by
// field here). Valid once `tag` holds kImageFileOptionsTag; the device uses its defaults before.
inline constexpr std::uint32_t kImageFileOptionsTag = 0x71C371C3;
struct ImageFileOptions {
    std::int16_t format = 0;  // kFileFormat... below
    std::int16_t reserved = 0;
    std::int32_t width = 0, height = 0;
    std::int32_t aspect = 0;        // pixel aspect x 10000
    std::int32_t stored = 0;        // carried with the record, not interpreted
    std::int32_t render_depth = 0;  // bits asked of the renderer: 1, 8, 16 or 32
    std::int32_t file_depth = 0;    // bits written: 1, 8, 16, 24 or 32
    std::int32_t grey = 0;          // 1 for "MONO" and "G8"
    std::int16_t pnm_variant = 0;   // 1, 2 PBM; 3, 4 PGM; 5, 6 PPM; even ones raw
    std::int16_t stored16 = 0;      // carried with the record, not interpreted
    std::int16_t compression = 0;   // 1 compressed
    std::int16_t layout = 0;        // Targa 1 "UP"; PostScript 1 landscape; fax 1 "REV"
    std::int16_t numeric = 0;       // GIF 1 interlaced; Targa interleave 0, 1, 2
    std::int16_t ps_scale = 0;      // -1 fitted, 0 a point a pixel, else the width in points
    char name[32] = {};
    std::uint32_t tag = 0;
};
ImageFileOptions& image_file_options();

enum FileFormat {
    kFileFormatNone = 0,
    kFileFormatGif = 1,
    kFileFormatX11 = 2,
    kFileFormatPnm = 3,
    kFileFormatBmp = 4,
    kFileFormatTga = 5,
    kFileFormatPcx = 6,
    kFileFormatSun = 7,
    kFileFormatFits = 8,
    kFileFormatEps = 9,
    kFileFormatTiff = 10,
    kFileFormatFax = 11,
    kFileFormatIff = 12,
};

// The device entry (rout.h's DeviceEntry) and its installation in the file slot.
int fout_request(unsigned char* request);
void fout_select_entry();
// The display name of the current format (the output file dialog's text).
const char* fout_format_label();
// The options from the "RFile Opt" record's item list (values from item 5 on), and back into
// the drawing's record: RTNORM, or RV_NIL when the record cannot be read or written.
void fout_load_options(const QelItem* list);
int fout_save_options();
