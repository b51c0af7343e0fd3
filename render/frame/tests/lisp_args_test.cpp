// The argument readers of the LISP forms: the type report's texts within their buffers, the
// range tests of the twelve kinds, colours, matrices, and a map sub-list of rmat.
#include <cstring>
#include <string>

#include "render/data/material.h"
#include "render/frame/lisp_args.h"
#include "render/frame/lisp_forms.h"
#include "render/frame/tests/forms_fixture.h"

namespace {

using LispArgsTest = FormsHostTest;

// Walks one list item of each result type through lsp_type_text twice, first with ample buffers
// for the full texts, then with a size of 4 to see where the texts are cut. A null item is a valid
// input and gets texts of its own.
TEST_F(LispArgsTest, TypeTextsNameEveryItemWithinTheirBuffers) {
    const double point[3] = {1.0, 2.0, 3.0};
    const std::string long_text(100, 'x');
    // Of the 100 characters 62 come through, and both quotes are kept. That makes 64 characters,
    // fewer than the 79 that value can hold, so this cut does not come from the size passed in.
    const std::string long_shown = "\"" + std::string(62, 'x') + "\"";
    struct Case {
        QelItem* item;
        const char* type;
        const char* value;
    };
    // Each row owns its list until the end of its turn in the loop. The null row goes through
    // qel_freelist as well.
    const Case cases[] = {
        {nullptr, "nothing", "(no argument)"},
        {qel_buildlist(RV_REAL, 1.5, RTEMPTY), "real", "1.500000"},
        {qel_buildlist(RV_POINT2D, point, RTEMPTY), "2D point", "1.000000, 2.000000"},
        {qel_buildlist(RV_SHORT, 7, RTEMPTY), "short", "7"},
        {qel_buildlist(RV_STRING, "abc", RTEMPTY), "string", "\"abc\""},
        {qel_buildlist(RV_STRING, long_text.c_str(), RTEMPTY), "string",
         long_shown.c_str()},
        {qel_buildlist(RV_POINT3D, point, RTEMPTY), "3D point", "1.000000, 2.000000, 3.000000"},
        {qel_buildlist(RV_LONG, 70000, RTEMPTY), "long", "70000"},
        {qel_buildlist(RV_LISTBEGIN, RTEMPTY), "list begin", ""},
        {qel_buildlist(RV_NIL, RTEMPTY), "nil", "nil"},
        {qel_buildlist(RV_TRUE, RTEMPTY), "T", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        char type[32];
        char value[80];
        lsp_type_text(c.item, type, sizeof type, value, sizeof value);
        EXPECT_STREQ(type, c.type);
        EXPECT_STREQ(value, c.value);
        // Small buffers take what fits and stay terminated; the guard bytes stay as they were.
        char small[6] = {0, 0, 0, 0, '#', '#'};
        char tiny[6] = {0, 0, 0, 0, '#', '#'};
        lsp_type_text(c.item, small, 4, tiny, 4);
        // Three characters and the terminator fit into a size of 4, so "real" becomes "rea", while
        // "T" is shorter than the cut and stays whole.
        EXPECT_EQ(std::string(small), std::string(c.type).substr(0, 3));
        EXPECT_EQ(small[4], '#');
        EXPECT_EQ(tiny[4], '#');
        // A length of at most 3 means that the terminator lies inside the four bytes offered. The
        // cut value itself is not compared.
        EXPECT_LE(std::strlen(tiny), 3u);
        qel_freelist(c.item);
    }
}

// Rows are picked mostly at the bounds, where the kinds differ: kind 7 takes 0 and refuses 10,
// kind 8 does the reverse. Kind 4 is inverted and refuses 5 because it lies between the bounds.
// Kinds 13 and 0 are outside the twelve and let even 99 and -99 pass.
TEST_F(LispArgsTest, RangeTestsPassAndReportByKind) {
    struct Case {
        int kind;
        int value;
        bool passes;
    };
    // Bounds 0 and 10.
    const Case cases[] = {{1, 0, true},   {1, -1, false}, {2, 10, true},  {2, 11, false},
                          {3, 5, true},   {3, 11, false}, {4, 0, true},   {4, 5, false},
                          {5, 0, false},  {5, 1, true},   {6, 10, false}, {7, 0, true},
                          {7, 10, false}, {8, 0, false},  {8, 10, true},  {9, 10, false},
                          {10, 10, false}, {10, 11, true}, {11, 0, false}, {11, 10, true},
                          {12, 0, false}, {12, -1, true}, {13, 99, true}, {0, -99, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // One row drives both readers, so the short and the real test must agree on every kind
        // listed.
        EXPECT_EQ(lsp_range_short(static_cast<short>(c.value), 0, 10, c.kind), c.passes ? 1 : 0);
        EXPECT_EQ(lsp_range_real(c.value, 0.0, 10.0, c.kind), c.passes ? 1 : 0);
        // Drains the messages of refused rows; otherwise they would stand in front of the exact
        // texts compared after the loop.
        output();
    }
    lsp_range_short(11, 0, 10, 3);
    EXPECT_EQ(output(), "Argument error.\nThe value 11 is not in [0, 10].\n");
    // Kind 1 has only a lower bound, so the message shows the largest short, 32767, as the upper
    // end instead of the 10 passed in.
    lsp_range_short(-1, 0, 10, 1);
    EXPECT_EQ(output(), "Argument error.\nThe value -1 is not in [0, 32767].\n");
    // The inverted kind words its message as "is in", since the value is refused for lying inside
    // the interval.
    lsp_range_real(5.0, 0.0, 10.0, 4);
    EXPECT_EQ(output(), "Argument error.\nThe value 5 is in (0, 10).\n");
    // With no lower bound in kind 6, the real message prints the most negative double as the lower
    // end, and the round bracket marks 10 itself as excluded.
    lsp_range_real(10.0, 0.0, 10.0, 6);
    EXPECT_EQ(output(), "Argument error.\nThe value 10 is not in [-1.79769e+308, 10).\n");
}

TEST_F(LispArgsTest, ColoursTakeNoneOnlyWhereAllowed) {
    const double none[3] = {-1.0, 0.5, 0.5};
    const double bright[3] = {1.5, 0.5, 0.5};
    OwnedList none_item(qel_buildlist(RV_POINT3D, none, RTEMPTY));
    OwnedList bright_item(qel_buildlist(RV_POINT3D, bright, RTEMPTY));
    OwnedList nil_item(qel_buildlist(RV_NIL, RTEMPTY));
    double colour[3] = {0.1, 0.2, 0.3};
    EXPECT_EQ(lsp_arg_colour(nil_item.get(), colour, true), 1);
    EXPECT_EQ(colour[0], 0.1) << "nil leaves the colour";
    EXPECT_EQ(lsp_arg_colour(none_item.get(), colour, true), 1);
    // The list held 0.5 here, so a leading -1 is not copied component by component: the second
    // component comes back as -1 too.
    EXPECT_EQ(colour[1], -1.0);
    // The same point that passed above is now held to the range 0 to 1, and its -1 fails.
    EXPECT_EQ(lsp_arg_colour(none_item.get(), colour, false), 0);
    EXPECT_EQ(output(), "Bad argument: Colour components must lie between 0 and 1: -1.000000, "
                        "0.500000, 0.500000\n");
    // Allowing "none" does not widen the range, so 1.5 is still refused.
    EXPECT_EQ(lsp_arg_colour(bright_item.get(), colour, true), 0);
    output();
}

TEST_F(LispArgsTest, AMatrixIsFourRowsOfFourNumbers) {
    double matrix[4][4] = {};
    // The rows show the accepted spellings: four numbers with a short among the reals, nil, and an
    // empty list. The string behind the matrix is there to show where reading stops.
    OwnedList good(qel_buildlist(RV_LISTBEGIN, RV_LISTBEGIN, RV_REAL, 1.0, RV_REAL, 2.0, RV_REAL,
                                 3.0, RV_SHORT, 4, RV_LISTEND, RV_NIL, RV_LISTBEGIN, RV_LISTEND,
                                 RV_LISTBEGIN, RV_REAL, 5.0, RV_REAL, 6.0, RV_REAL, 7.0, RV_REAL,
                                 8.0, RV_LISTEND, RV_LISTEND, RV_STRING, "after", RTEMPTY));
    // A borrowed cursor: the reader moves it forward through its address, while the OwnedList
    // keeps the items.
    const QelItem* item = good.get();
    ASSERT_EQ(lsp_arg_matrix(&item, matrix), 1);
    EXPECT_EQ(matrix[0][3], 4.0);
    EXPECT_EQ(matrix[1][0], 0.0);
    EXPECT_EQ(matrix[3][2], 7.0);
    ASSERT_NE(item, nullptr);
    // On success the cursor stands on the first item behind the closing list end, so a caller can
    // go on reading its next argument there.
    EXPECT_STREQ(item->value.string, "after");

    OwnedList three_rows(qel_buildlist(RV_LISTBEGIN, RV_NIL, RV_NIL, RV_NIL, RV_LISTEND, RTEMPTY));
    item = three_rows.get();
    EXPECT_EQ(lsp_arg_matrix(&item, matrix), 0);
    // The three nil rows bring the count to four, which leaves the row with a single number as the
    // reason for the refusal.
    OwnedList short_row(qel_buildlist(RV_LISTBEGIN, RV_LISTBEGIN, RV_REAL, 1.0, RV_LISTEND, RV_NIL,
                                      RV_NIL, RV_NIL, RV_LISTEND, RTEMPTY));
    item = short_row.get();
    EXPECT_EQ(lsp_arg_matrix(&item, matrix), 0);
    // The second number is missing, so the reader meets the end of the row and calls it "nothing".
    // The text is searched, not compared whole, because output from the three-row refusal has not
    // been drained.
    EXPECT_NE(output().find("Expected real, got nothing"), std::string::npos);
}

TEST_F(LispArgsTest, AMapSubListSetsTheFileScalesOffsetsAndTiling) {
    // Both arrays are passed as 2D points, so the third value is not read; a zero there does not
    // count as a zero scale.
    const double scales[3] = {2.0, 4.0, 0.0};
    const double offsets[3] = {0.25, 0.5, 0.0};
    OwnedList map(qel_buildlist(RV_LISTBEGIN, RV_STRING, "tiles.tga", RV_REAL, 0.5, RV_SHORT, 1,
                                RV_POINT2D, scales, RV_POINT2D, offsets, RV_REAL, 0.0, RV_LISTEND,
                                RTEMPTY));
    MapSlot* slot = nullptr;
    float amount = 0.0f;
    ASSERT_EQ(mat_lsp_map(map.get(), &slot, &amount), 1);
    ASSERT_NE(slot, nullptr);
    ASSERT_EQ(slot->map.kind, kMapFile);
    EXPECT_STREQ(slot->map.file.file_name, "tiles.tga");
    const MapTransform& t = slot->map.file.transform;
    EXPECT_EQ(amount, 0.5f);
    // Scales are stored as reciprocals: 2 becomes 0.5 and 4 becomes 0.25. Offsets are stored as
    // given. These values are exact in a float, so plain equality works.
    EXPECT_EQ(t.u_scale, 0.5f);
    EXPECT_EQ(t.v_scale, 0.25f);
    EXPECT_EQ(t.u_offset, 0.25f);
    EXPECT_EQ(t.v_offset, 0.5f);
    // The single tiling number of the list, 1, sets both directions.
    EXPECT_EQ(t.u_tiling, 1u);
    EXPECT_EQ(t.v_tiling, 1u);
    EXPECT_EQ(slot->map.file.filter, 0);

    // The first six elements follow the pattern accepted above, so only the extra real can cause
    // the refusal.
    OwnedList seven(qel_buildlist(RV_LISTBEGIN, RV_STRING, "a.tga", RV_REAL, 0.5, RV_SHORT, 0,
                                  RV_POINT2D, scales, RV_POINT2D, offsets, RV_REAL, 0.0, RV_REAL,
                                  1.0, RV_LISTEND, RTEMPTY));
    output();
    EXPECT_EQ(mat_lsp_map(seven.get(), &slot, &amount), 0);
    EXPECT_EQ(output(), "") << "a seventh element is refused without a message";
    EXPECT_STREQ(slot->map.file.file_name, "tiles.tga") << "and changes nothing";
    const double zero[3] = {0.0, 1.0, 0.0};
    // A u scale of 0 has no reciprocal, and the valid v scale of 1 does not rescue the list.
    OwnedList zero_scale(qel_buildlist(RV_LISTBEGIN, RV_NIL, RV_NIL, RV_NIL, RV_POINT2D, zero,
                                       RV_LISTEND, RTEMPTY));
    EXPECT_EQ(mat_lsp_map(zero_scale.get(), &slot, &amount), 0);
    output();
    // The slot filled by the first call outlived both refusals and still belongs to the test.
    map_free_ptr(&slot);
}

}  // namespace
