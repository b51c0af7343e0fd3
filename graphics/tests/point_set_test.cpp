// Point, vertex and segment sets (borrowed and owned arrays) and images (row bytes, row tables,
// owned and borrowed pixels).
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/image.h"
#include "graphics/point_set.h"

namespace zt_test {
namespace {

// Pins down who owns the arrays behind sets and images. In the sets, an owned field holds the
// number of elements the set allocated itself and 0 for a borrowed array; a null array makes the
// set allocate its own even when the copy flag is 0. The last argument of an image has the
// opposite sense: 1 borrows the pixels and 0 copies them. Most checks change the caller's array
// afterwards or compare pointers to tell a copy from a loan.
TEST(PointSet, BorrowsOrCopiesTheCallersPoints) {
    ZT_Point3D points[2] = {{1, 2, 3}, {4, 5, 6}};
    {
        ZT_Point_Set borrowed(2, points, 0);
        EXPECT_EQ(borrowed.points, points);
        EXPECT_EQ(borrowed.owned, 0);
    }  // the destructor leaves the caller's array alone (the sanitizer would see a bad free)
    ZT_Point_Set copied(2, points, 1);
    EXPECT_NE(copied.points, points);
    EXPECT_EQ(copied.owned, 2);
    // Changing the caller's array after the copy shows that the set no longer depends on it: its x
    // stays 4.
    points[1].x = 40;
    EXPECT_EQ(copied.points[1].x, 4.0f);
    ZT_Point_Set fresh(3, nullptr, 0);
    EXPECT_EQ(fresh.owned, 3);
    EXPECT_NE(fresh.points, nullptr);
}

TEST(VertexSet, ReplacingAnArrayFreesTheOwnedOne) {
    ZT_Vertex_Set set(2, nullptr, 0);
    ZT_Vector3D normals[2] = {{0, 0, 1}, {0, 1, 0}};
    // The set already holds two vertices, so the call passes no count and the array must have one
    // normal per vertex.
    set.vertex_normals(normals, 1);
    EXPECT_EQ(set.normals_owned, 2);
    EXPECT_EQ(set.normals[1].y, 1.0f);
    set.vertex_normals(normals, 0);  // frees the copy, borrows
    EXPECT_EQ(set.normals, normals);
    EXPECT_EQ(set.normals_owned, 0);
    ZT_Parameter parameters[2] = {{1, 2, 3}, {4, 5, 6}};
    set.vertex_parameters(parameters, 1);
    EXPECT_EQ(set.parameters[0].w, 3.0f);
}

TEST(SegmentSet, ConnectivityWithoutAListOwnsZeros) {
    ZT_Segment_Set set(4, nullptr, 0);
    // The copy flag is 0, yet with no list to borrow the set allocates five entries and clears
    // them.
    set.connectivity(5, nullptr, 0);
    EXPECT_EQ(set.connectivity_count, 5);
    EXPECT_EQ(set.connectivity_owned, 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(set.connectivity_list[i], 0);
    const int list[3] = {0, 1, 2};
    // Replaces the five owned entries by a borrowed list of another length, so the count drops to
    // 3 and the owned count to 0.
    set.connectivity(3, list, 0);
    EXPECT_EQ(set.connectivity_list, list);
    EXPECT_EQ(set.connectivity_owned, 0);
}

TEST(SegmentSet, GrowingOnePerSegmentArrayGrowsTheOwnedOther) {
    ZT_Segment_Set set(4, nullptr, 0);
    const ZT_Vertex_Value values[2] = {{{1, 1, 1}}, {{2, 2, 2}}};
    set.set_segment_values(2, values, 1);
    EXPECT_EQ(set.segment_capacity, 2);
    // Both per-segment arrays share segment_capacity. Raising it from 2 to 3 for the normals must
    // also lengthen the owned values, or index 2 would lie past their end.
    set.set_segment_normals(3, nullptr, 1);
    EXPECT_EQ(set.segment_capacity, 3);
    EXPECT_EQ(set.segment_values_owned, 3);
    EXPECT_EQ(set.segment_values[1].values[0], 2.0f);  // kept
    EXPECT_EQ(set.segment_values[2].values[0], 0.0f);  // new, zero
    EXPECT_EQ(set.segment_normals[2].z, 0.0f);
}

// One image width and format with the row length expected when the constructor is given 0 row
// bytes.
struct RowBytesCase {
    int width;
    ZT_Image::Format format;
    int row_bytes;
};

TEST(Image, RowBytesDefaultToWholeEightByteGroups) {
    // Pixel bytes are rounded up to a multiple of 8: 9 one-byte indexes take 16, 5 four-byte
    // pixels take 20 and so 24, while 8 indexes stay at 8.
    const RowBytesCase cases[] = {
        {3, ZT_Image::FORMAT_INDEX8, 8},  {3, ZT_Image::FORMAT_RGB32, 16},
        {2, ZT_Image::FORMAT_16, 8},      {8, ZT_Image::FORMAT_INDEX8, 8},
        {9, ZT_Image::FORMAT_INDEX8, 16}, {5, ZT_Image::FORMAT_32, 24},
    };
    for (const RowBytesCase& c : cases) {
        ZT_Image image(ZT_Point3D(0, 0, 0), c.width, 1, c.format, 0, nullptr, 0);
        EXPECT_EQ(image.row_bytes, c.row_bytes) << c.width << " " << c.format;
        EXPECT_EQ(image.bytes_per_pixel, ZT_Image::bytes_per_pixel_of(c.format));
    }
    // A row length given by the caller is kept as it is, even 12, which is no multiple of 8.
    ZT_Image given(ZT_Point3D(0, 0, 0), 3, 1, ZT_Image::FORMAT_INDEX8, 12, nullptr, 0);
    EXPECT_EQ(given.row_bytes, 12);
}

TEST(Image, RowTablesRunFromTheTopAndByDeviceY) {
    ZT_Image image(ZT_Point3D(5, 9, 0), 4, 4, ZT_Image::FORMAT_INDEX8, 0, nullptr, 0);
    for (int i = 0; i < 4; ++i) {
        // Four one-byte pixels are padded to 8 bytes, hence the step of 8. y_rows runs the other
        // way and starts at 0, not at the image's y of 9: y_rows[0] is the last row.
        EXPECT_EQ(image.rows[i], image.pixels + i * 8);
        EXPECT_EQ(image.y_rows[i], image.rows[3 - i]);
    }
}

TEST(Image, CopiesOrBorrowsTheCallersPixels) {
    std::uint8_t pixels[16];
    std::memset(pixels, 7, sizeof pixels);
    ZT_Image copy(ZT_Point3D(0, 0, 0), 8, 2, ZT_Image::FORMAT_INDEX8, 8, pixels, 0);
    ZT_Image borrowed(ZT_Point3D(0, 0, 0), 8, 2, ZT_Image::FORMAT_INDEX8, 8, pixels, 1);
    // With 8 bytes per row, byte 9 is column 1 of row 1, the pixel read below.
    pixels[9] = 1;
    EXPECT_EQ(copy.rows[1][1], 7);
    EXPECT_EQ(borrowed.rows[1][1], 1);
    EXPECT_EQ(borrowed.pixels_borrowed, 1);
    EXPECT_EQ(copy.pixels_borrowed, 0);
}

TEST(Image, UnknownFormatOrEmptySizeHoldsNoPixels) {
    // The height falls to 0 along with the null pixels, so a loop over the rows ends at once and
    // does not follow a null pointer.
    ZT_Image bad(ZT_Point3D(0, 0, 0), 4, 4, static_cast<ZT_Image::Format>(9), 0, nullptr, 0);
    EXPECT_EQ(bad.pixels, nullptr);
    EXPECT_EQ(bad.height, 0);
    ZT_Image empty(ZT_Point3D(0, 0, 0), 4, 0, ZT_Image::FORMAT_RGB32, 0, nullptr, 0);
    EXPECT_EQ(empty.pixels, nullptr);
}

}  // namespace
}  // namespace zt_test
