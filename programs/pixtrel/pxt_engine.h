// The raster conversion engine: the settings, the state of the one image being imported (pixel
// matrix, palette, mapping to host colours), the edge filter and the cutting of the mapped
// matrix into rectangles of one colour. Decoders fill the state through pxt_matrix_alloc,
// pxt_set_pixel, pxt_set_aspect and pxt_map_palette; pxt_blocks.h turns it into drawing
// entities. Everything here is process-global and single-threaded.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The six settings that steer the conversion, reset to these defaults on every load.
struct PxtSettings {
    int threshold = 0;    // RITHRESH 0..255: palette colours darker than it become black; 0 off
    int grey = 0;         // RIGREY 0..1: 1 turns the palette grey before the colour search
    int gamut = 256;      // RIGAMUT 8..256: host colours 0..gamut-1 are searched
    int edge = 0;         // RIEDGE 0..255: edge detection with this threshold; 0 off
    int background = 0;   // RIBACKG 0..255: host colour taken as background (never drawn)
    double aspect = 0.0;  // RIASPECT: pixel width relative to its height; 0 the image's own
};

PxtSettings& pxt_settings();

struct PxtRgb {
    std::uint8_t red, green, blue;
};

// The host's indexed colours (pxt_host_colours.cpp).
extern const std::array<PxtRgb, 256> kPxtHostColours;

// The image being imported. Row 0 of the matrix is the top row; one palette index a pixel.
struct PxtImage {
    int cols = 0;
    int rows = 0;
    std::vector<std::uint8_t> pixels;         // the rows reached so far (all once finished)
    bool valid = false;                       // a decoder filled the matrix without failing
    double aspect = 1.0;                      // the image's own pixel width relative to its height
    std::array<PxtRgb, 256> palette{};        // as the decoder gave it; unset entries black
    std::array<std::uint8_t, 256> mapping{};  // host colour of each palette index

    std::uint8_t& at(int row, int col) {
        return pixels[static_cast<std::size_t>(row) * cols + col];
    }
};

PxtImage& pxt_image();

// Forgets the previous image: no matrix, aspect 1.0, palette and mapping all zero.
void pxt_reset_image();

// The largest matrix a decoder may ask for, in pixels.
inline constexpr std::int64_t kPxtMaxPixels = std::int64_t{1} << 28;

// Sizes the zeroed matrix: 1, or 0 when a dimension is not positive or the matrix would exceed
// kPxtMaxPixels. Rows take memory as pxt_set_pixel reaches them, so a file that declares more
// than it holds costs no more than it holds; pxt_matrix_finish allocates the rest.
int pxt_matrix_alloc(std::int64_t cols, std::int64_t rows);

// Gives every row of the matrix its memory (rows no pixel reached stay zero): 1, or 0 when
// memory runs out (the matrix is then empty).
int pxt_matrix_finish();

// Sets one pixel; positions outside the matrix are ignored, and so is a pixel whose row cannot
// get its memory (pxt_matrix_finish reports that).
void pxt_set_pixel(int row, int col, int index);

void pxt_set_aspect(double aspect);

// Records palette entries 0..n-1 (n is clamped to 0..256) and maps each to its host colour:
// grey conversion (RIGREY), threshold (RITHRESH), then the nearest host colour among the first
// RIGAMUT (at least 8), where RIBACKG and colour 0 exchange places, the lowest number on a tie.
void pxt_map_palette(int n, const std::uint8_t* red, const std::uint8_t* green,
                     const std::uint8_t* blue);

// trunc(0.30 r + 0.59 g + 0.11 b).
int pxt_luminance(int red, int green, int blue);

// The pixel width used for geometry: RIASPECT when not 0, else the image's aspect.
double pxt_pixel_width();

// Replaces every pixel by the grey of its palette entry, then by its 3x3 Sobel magnitude x 5/9
// (at most 255), shifted up one row (row i-1 holds the edges of row i; the ends of each row are
// 0; the last two rows keep their grey values). The mapping becomes 7 above RIEDGE, else 0.
void pxt_edge_filter();

// Replaces every pixel by its mapping.
void pxt_apply_mapping();

// One filled rectangle: columns first_col..last_col of rows top_row..end_row-1.
struct PxtSolid {
    int colour;
    int first_col;
    int last_col;
    int top_row;
    int end_row;
};

// Cuts the mapped matrix into rectangles, row by row from the top: each maximal run of one
// colour above 0 grows down over the rows whose pixels under it are the same, and those pixels
// are cleared. Consumes the matrix.
std::vector<PxtSolid> pxt_collect_solids();
