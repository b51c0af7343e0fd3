// Texture and background maps: the map search path, the reader contexts, the table of six
// readers asked in turn (redirect file, BMP, FLI/FLC/CEL, GIF, TIFF, Targa) and the conversion
// of a map that the model export cannot use as it is into a Targa file beside it. Only the
// FLI/FLC/CEL reader delivers rows; the others recognise their maps, which stay unconverted.
//
// Failures are raised through the exchange's error frames (xch.h) with the codes below;
// imgr_convert_map reports them and passes every code but 50 on to the caller's frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

inline constexpr int kMapNotValid = 48;     // not valid for the reader
inline constexpr int kMapNotMine = 49;      // not the reader's (by extension)
inline constexpr int kMapNothingToDo = 50;  // nothing to convert
inline constexpr int kMapUnsupported = 51;  // a variant not taken, or a decoder's failure
inline constexpr int kMapCompression = 52;  // a compression not taken
inline constexpr std::size_t kMapPathSize = 512;
inline constexpr std::size_t kMapFileBuffer = 10240;

struct MapImageInfo {
    std::uint16_t width, height;
    std::int16_t x_origin, y_origin;  // written into the converted Targa's header
    std::uint8_t bottom_up;           // the first stored row is the bottom row
    std::int32_t true_colour;         // 1 RGB pixels, 0 palette indices
    std::int32_t bits_per_pixel;
    std::int32_t samples_per_pixel;  // 3 RGB, 1 indices
    std::int32_t bits_per_sample;
    std::int16_t palette_size;  // 1 << bits for palette images, 0 for RGB
    unsigned char* palette;     // palette_size entries of 8 bytes: blue, green, red
    std::int32_t row_bytes;     // one row as the reader delivers it
};

struct MapReader;
struct MapReaderOps {
    int (*probe)(MapReader& reader);  // 0 accepted (info filled), 49 not its own, or a code
    void (*start)(MapReader& reader);
    void (*read_row)(MapReader& reader, unsigned char* row);
    void (*write_row)(MapReader& reader, const unsigned char* row);
    void (*finish)(MapReader& reader);
};

struct MapReader {
    char path[kMapPathSize];  // directory followed by the file name
    char* name;               // the file name inside `path`
    char* extension;          // behind the name's last "." (unless a "\" follows), else its end
    std::FILE* file;
    char* buffer;  // the file's buffer, kMapFileBuffer bytes
    MapReaderOps ops;
    MapImageInfo info;
    void* data;  // the reader's or writer's own (its row buffer or tables)
};

// ---- Search path and conversion ---------------------------------------------------------------

// The name (without directory) of the file the export should use for map `name`: a Targa
// converted beside an FLI/FLC/CEL map, or the map's own name; null when the map cannot be used.
// Valid until the next call.
const char* imgr_convert_map(const char* name);
// The next directory of the map search path; the first call passes "LUCMAPS" and starts it.
// Null when no entry is left.
const char* map_path_next(const char* first_name);
// Opens `name` read-only along the search path; `directory` (kMapPathSize bytes) receives the
// directory it was found in. Null when none holds it.
std::FILE* map_open_on_path(char* directory, const char* name);
void imgr_probe(MapReader& source, const char* directory, const char* name);
void imgr_open_writer(MapReader& source, MapReader& output);
void imgr_copy_rows(MapReader& source, MapReader& output);

// ---- Readers of the table, in its order -----------------------------------------------------

void redir_init(MapReaderOps& ops);
void bmp_init(MapReaderOps& ops);
void fli_init(MapReaderOps& ops);
void gif_init(MapReaderOps& ops);
void tiff_init(MapReaderOps& ops);
void tga_init(MapReaderOps& ops);
// The Targa writer of converted maps, for a source of 8-bit palette indices (else 48).
void tga_writer_init(MapReader& source, MapReader& output);

// ---- What the readers share -------------------------------------------------------------------

// True when the reader's extension is that of message (group, number), without regard to case.
bool map_extension_is(const MapReader& reader, int group, int number);
// A block of the host heap, zeroed; raises 1 when the heap refuses.
void* map_alloc(std::size_t size);
// Points `name` and `extension` into the path text.
void map_set_names(MapReader& reader, std::size_t name_at);
// Installs a file buffer on the reader's open file (22 when it cannot be had).
void map_install_buffer(MapReader& reader);
