// A list of 10^4 short vectors of several colours, compacted and drawn through the built-in
// renderer, sets exactly the pixels of the same vectors drawn one by one through the renderer's
// polyline entry with their end pixel, before and after a run of erasures. Both pictures are
// written as PNG files under the build tree (DL_PICTURE_OUTPUT_DIR) and compared after netpbm's
// pngtopnm has read them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dldriver/dl_polyline.h"
#include "graphics/tests/png_file.h"
#include "graphics/tests/recording_device.h"
#include "testing/run_command.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;
constexpr int kVectors = 10000;
constexpr int kColours = 5;

struct Vector {
    int colour;
    DL_Point a, b;
    bool erased = false;
};

// Starts on a grid, one per cell, so no two vectors are alike, all inside the window; a tenth
// have length zero; the colour changes every eight vectors, so compaction finds runs.
std::vector<Vector> short_vectors() {
    std::vector<Vector> vectors;
    std::uint32_t seed = 12345;
    const auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(n));
    };
    for (int i = 0; i < kVectors; ++i) {
        const DL_Point a{(i % 100) * 31 + 35, (i / 100) * 23 + 35};
        const bool zero = next(10) == 0;
        const DL_Point b = zero ? a : DL_Point{a.x + next(61) - 30, a.y + next(61) - 30};
        vectors.push_back({1 + (i / 8) % kColours, a, b});
    }
    return vectors;
}

class DlListPicture : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int c = 1; c <= kColours; ++c) {
            palette.set_color(c, {static_cast<std::uint8_t>(40 * c), 255,
                                  static_cast<std::uint8_t>(255 - 40 * c), 255});
        }
        palette.set_color(0, {0, 0, 0, 255});
        device.requested.set_palette(palette);
        zt_test::establish_window(device, 0, 0, kWidth, kHeight);
        renderer.reset(ZD_Renderer(&device));
        ASSERT_NE(renderer, nullptr);
        renderer->requested.set_window_size({kWidth, kHeight});
        renderer->establish();
        ASSERT_TRUE(buffer().frame_buffer);
        graphics.target = renderer.get();
        graphics.background.emplace(renderer.get());
        graphics.erase.emplace(*graphics.background);
        for (int c = 0; c < 256; ++c) graphics.colour_map[c - DL_Graphics::kFirstColour] = c;
        list = std::make_unique<DL_Drawable_List>(0, graphics, true);
        list->set_window_rect({0, 0, 3199, 2399});
        list->set_screen_rect({0, 0, kWidth - 1, kHeight - 1});
    }
    void TearDown() override {
        list.reset();
        graphics.background.reset();
        graphics.erase.reset();
        renderer.reset();
    }

    ZT_Buffer_Renderer& buffer() const { return static_cast<ZT_Buffer_Renderer&>(*renderer); }

    void clear() const {
        ZT_Rendition background(renderer.get());
        background.set_face_color_index(0);
        ZD_Draw<ZT_ACTION_DC_RECTANGLE>(renderer->actions[ZT_ACTION_DC_RECTANGLE], background, 0,
                                        kWidth - 1, 0, kHeight - 1);
    }

    // Each vector not erased by itself: a dot when both ends fall on one pixel, else the two
    // ends and the end pixel beside the last.
    void draw_one_by_one(const std::vector<Vector>& vectors) const {
        for (const Vector& v : vectors) {
            if (v.erased) continue;
            ZT_Rendition r(renderer.get());
            r.set_line_color_index(v.colour);
            const ZT_Point3D a = list->to_screen(v.a), b = list->to_screen(v.b);
            const ZT_Action_Entry* actions = renderer->actions;
            if (std::nearbyint(a.x) == std::nearbyint(b.x) &&
                std::nearbyint(a.y) == std::nearbyint(b.y)) {
                ZD_Draw<ZT_ACTION_DC_DOT>(actions[ZT_ACTION_DC_DOT], r, &a);
                continue;
            }
            const float end_x = b.x < kWidth - 2 ? b.x + 1 : b.x - 1;
            const ZT_Point3D line[3] = {a, b, {end_x, b.y, 0}};
            ZD_Draw<ZT_ACTION_DC_POLYLINE>(actions[ZT_ACTION_DC_POLYLINE], r, 3, line);
        }
    }

    // The buffer written as a PNG and read back by pngtopnm.
    std::string picture(const std::string& name) const {
        const std::string path = std::string(DL_PICTURE_OUTPUT_DIR) + "/" + name + ".png";
        EXPECT_EQ(
            zt_test::write_palette_png(path, *buffer().frame_buffer, renderer->current.palette()),
            "");
        const auto result = quill::testing::run_command("pngtopnm '" + path + "'");
        EXPECT_EQ(result.status, 0) << path;
        return result.output;
    }

    // How many pixels are not the background.
    int drawn_pixels() const {
        const ZT_Frame_Buffer& fb = *buffer().frame_buffer;
        int n = 0;
        for (int y = 0; y < kHeight; ++y) {
            const auto* row = static_cast<const std::uint8_t*>(fb.pixels) + y * fb.row_bytes;
            for (int x = 0; x < kWidth; ++x) n += row[x] != 0;
        }
        return n;
    }

    void expect_same_pictures(const std::vector<Vector>& vectors, const std::string& name) {
        clear();
        list->draw_all();
        const std::string from_list = picture(name + "_list");
        const int pixels = drawn_pixels();
        clear();
        draw_one_by_one(vectors);
        const std::string one_by_one = picture(name + "_vectors");
        EXPECT_GT(pixels, kWidth * kHeight / 4);
        EXPECT_EQ(drawn_pixels(), pixels);
        EXPECT_EQ(from_list.size(), one_by_one.size());
        EXPECT_TRUE(from_list == one_by_one) << "see " << DL_PICTURE_OUTPUT_DIR << "/" << name;
    }

    ZT_Palette palette;
    zt_test::Recording recording;
    zt_test::RecordingDevice device{recording};
    std::unique_ptr<ZT_Renderer> renderer;
    DL_Graphics graphics;
    std::unique_ptr<DL_Drawable_List> list;
};

TEST_F(DlListPicture, ACompactedListDrawsThePixelsOfItsVectors) {
    std::vector<Vector> vectors = short_vectors();
    for (const Vector& v : vectors) {
        const DL_Point ends[2] = {v.a, v.b};
        DL_Drawable* d = DL_New_Polyline(v.colour, 2, ends);
        DL_Extent extent;
        list->add(d, d->get_extent(extent));
    }
    list->compact();
    EXPECT_LT(list->count(), kVectors / 2);  // the runs became groups
    expect_same_pictures(vectors, "dl_picture_compacted");

    int erased = 0;
    for (std::size_t i = 0; i < vectors.size(); i += 7) {
        Vector& v = vectors[i];
        const DL_Point ends[2] = {v.a, v.b};
        DL_Drawable* erasing = DL_New_Polyline(0, 2, ends);
        DL_Match_Record record = DL_Match_Record_For(*erasing);
        EXPECT_EQ(list->erase_matching(record), -1) << i;
        EXPECT_EQ(record.remainder, nullptr);
        delete erasing;
        v.erased = true;
        ++erased;
    }
    EXPECT_GT(erased, 1000);
    expect_same_pictures(vectors, "dl_picture_erased");
}

}  // namespace
