// The standard DC Index8 and DC RGB32 image routines.
#include "graphics/image_conversion.h"

#include "graphics/action_call.h"
#include "graphics/renderer.h"
#include "graphics/scratch_array.h"

namespace {

struct Area {
    int width, height;
};

Area area_of(const ZT_Point3D& top_left, const ZT_Point3D& bottom_right) {
    return {static_cast<int>(bottom_right.x) - static_cast<int>(top_left.x) + 1,
            static_cast<int>(top_left.y) - static_cast<int>(bottom_right.y) + 1};
}

// The converted rows: packed for one row, each row padded to a multiple of 8 bytes for more;
// on the stack up to 16 pixels, else on the heap. pixels() is null when the heap block cannot
// be had (or the rows would not fit an int).
template <class Pixel>
class Converted_Rows {
  public:
    explicit Converted_Rows(Area area)
        : row_bytes_(row_bytes_of(area)),
          storage_(row_bytes_ == 0
                       ? -1
                       : static_cast<long long>(row_bytes_ / sizeof(Pixel)) * area.height) {}

    int row_bytes() const { return row_bytes_; }
    Pixel* pixels() const { return storage_.data(); }
    Pixel* row(int i) const {
        return reinterpret_cast<Pixel*>(reinterpret_cast<std::uint8_t*>(pixels()) +
                                        static_cast<std::ptrdiff_t>(i) * row_bytes_);
    }

  private:
    static int row_bytes_of(Area area) {
        const long long packed = static_cast<long long>(area.width) * sizeof(Pixel);
        const long long bytes = area.height == 1 ? packed : (packed + 7) / 8 * 8;
        return bytes * area.height > 0x7FFFFFFF ? 0 : static_cast<int>(bytes);
    }

    int row_bytes_;
    ZT_Scratch_Array<Pixel, 16> storage_;
};

template <class Pixel>
const Pixel* source_row(const Pixel* pixels, int row_bytes, int i) {
    return reinterpret_cast<const Pixel*>(reinterpret_cast<const std::uint8_t*>(pixels) +
                                          static_cast<std::ptrdiff_t>(i) * row_bytes);
}

// True when converting into `entry` would come straight back to the standard routine of
// `back_index` on the same kind of call: the two standard routines would call each other
// without end.
template <int Index, int BackIndex>
bool converts_straight_back(const ZT_Action_Entry& entry, ZT_Action_Routine<Index> other_standard,
                            ZT_Action_Routine<BackIndex> this_standard) {
    return entry.routine<Index>() == other_standard &&
           entry.user_data->actions[BackIndex].template routine<BackIndex>() == this_standard;
}

// The cube level of one channel byte under a dither threshold.
int dithered_level(std::uint8_t value, int levels_less_one, int threshold) {
    return (value * levels_less_one * 257 + threshold) >> 16;
}

}  // namespace

void ZD_Standard_Draw_DC_Index8_Image(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                      const ZT_Point3D* top_left, const ZT_Point3D* bottom_right,
                                      int row_bytes, const std::uint8_t* pixels) {
    const ZT_Action_Entry& target = renderer->actions[ZT_ACTION_DC_RGB32_IMAGE];
    if (converts_straight_back<ZT_ACTION_DC_RGB32_IMAGE, ZT_ACTION_DC_INDEX8_IMAGE>(
            target, &ZD_Standard_Draw_DC_RGB32_Image, &ZD_Standard_Draw_DC_Index8_Image)) {
        return;
    }
    const Area area = area_of(*top_left, *bottom_right);
    if (area.width < 1 || area.height < 1) return;
    Converted_Rows<ZT_RGB32> out(area);
    if (out.pixels() == nullptr) return;

    const ZT_Palette palette = renderer->current.palette();  // held while converting
    const ZT_Palette_Entry* entries = palette.data()->entries;
    for (int y = 0; y < area.height; ++y) {
        const std::uint8_t* in = source_row(pixels, row_bytes, y);
        ZT_RGB32* converted = out.row(y);
        for (int x = 0; x < area.width; ++x) converted[x] = entries[in[x]].color;
    }
    ZD_Draw<ZT_ACTION_DC_RGB32_IMAGE>(target, *rendition, top_left, bottom_right, out.row_bytes(),
                                      static_cast<const ZT_RGB32*>(out.pixels()));
}

void ZD_Standard_Draw_DC_RGB32_Image(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                     const ZT_Point3D* top_left, const ZT_Point3D* bottom_right,
                                     int row_bytes, const ZT_RGB32* pixels) {
    const ZT_Action_Entry& target = renderer->actions[ZT_ACTION_DC_INDEX8_IMAGE];
    if (converts_straight_back<ZT_ACTION_DC_INDEX8_IMAGE, ZT_ACTION_DC_RGB32_IMAGE>(
            target, &ZD_Standard_Draw_DC_Index8_Image, &ZD_Standard_Draw_DC_RGB32_Image)) {
        return;
    }
    const ZT_Palette palette = renderer->current.palette();  // held while converting
    const ZT_Color_Cube* cube = palette.cube();
    const Area area = area_of(*top_left, *bottom_right);
    if (cube == nullptr || area.width < 1 || area.height < 1) return;
    Converted_Rows<std::uint8_t> out(area);
    if (out.pixels() == nullptr) return;

    int row_phase = static_cast<int>(top_left->y) & 7;
    const int first_column_phase = static_cast<int>(top_left->x) & 7;
    for (int y = 0; y < area.height; ++y) {
        const ZT_RGB32* in = source_row(pixels, row_bytes, y);
        std::uint8_t* converted = out.row(y);
        int column_phase = first_column_phase;
        for (int x = 0; x < area.width; ++x) {
            const int t = SHARED.threshold(row_phase, column_phase);
            converted[x] = static_cast<std::uint8_t>(
                cube->first + dithered_level(in[x].red, cube->red_max, t) * cube->red_stride +
                dithered_level(in[x].green, cube->green_max, t) * cube->green_stride +
                dithered_level(in[x].blue, cube->blue_max, t) * cube->blue_stride);
            column_phase = (column_phase + 1) & 7;
        }
        row_phase = (row_phase - 1) & 7;  // the next row lies one pixel lower
    }
    ZD_Draw<ZT_ACTION_DC_INDEX8_IMAGE>(target, *rendition, top_left, bottom_right, out.row_bytes(),
                                       static_cast<const std::uint8_t*>(out.pixels()));
}
