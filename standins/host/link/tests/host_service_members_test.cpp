// Members of output, system variables, conversions and host texts against the scripted host:
// what each request carries, and each answer's status and result.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "hostlink/qel.h"
#include "hostlink/qlk_area.h"
#include "standins/host/link/tests/in_process_host.h"

namespace quillhost {
namespace {

using ServiceTest = testing::InProcessLinkTest;

// Covers text output. The host joins chunks again before they are compared, so a text of 1100
// characters must appear as one value, the same as a short one.
TEST_F(ServiceTest, ShownTextsGoWholeAndLongOnesInChunks) {
    start_link();
    const std::string text(1100, 't');
    answer(7, {4, {}});
    EXPECT_EQ(qel_showtext(text.c_str()), RTNORM);
    EXPECT_EQ(sent_values_, HostList{HostValue::make_string(text)});
    answer(79, {5, {}});
    EXPECT_EQ(qel_alertbox("Careful"), RTREJECT);
    EXPECT_EQ(sent_values_, HostList{HostValue::make_string("Careful")});
    // Request numbers can be negative and are answered in the same way.
    answer(-61, {4, {}});
    EXPECT_EQ(qel_textscreen(), RTNORM);
}

TEST_F(ServiceTest, HelpRedrawAndVectors) {
    start_link();
    // Here 0 means success and 1 failure, the reverse of the truth values that other requests
    // return.
    answer(90, {4, {HostValue::make_short(0)}});
    // The number travels as text in slot 2. The missing keyword still fills slot 1 with a string,
    // so the number keeps its position.
    EXPECT_EQ(qel_help("quill.hlp", nullptr, 42), RTNORM);
    EXPECT_EQ(qlk::read_string(sent_, qlk::value_offset(2)).value_or(""), "42");
    EXPECT_EQ(qlk::slot_type(sent_, 1), qlk::kSlotString);
    answer(90, {4, {HostValue::make_short(1)}});
    EXPECT_EQ(qel_help("quill.hlp", "LINE", 1), RTFAULT);

    const std::int32_t entity[2] = {3, 4};
    answer(17, {4, {}});
    EXPECT_EQ(qel_redraw(entity, 3), RTNORM);
    EXPECT_EQ(qlk::slot_type(sent_, 0), qlk::kSlotEntity);
    EXPECT_EQ(qlk::load_i16(sent_, qlk::value_offset(1)), 3);
    // Without an entity both slots go out empty, the mode included.
    EXPECT_EQ(qel_redraw(nullptr, 0), RTNORM);
    EXPECT_EQ(qlk::slot_type(sent_, 0), qlk::kSlotEnd);
    EXPECT_EQ(qlk::slot_type(sent_, 1), qlk::kSlotEnd);

    // The matrix is stored in rows with the translation in its last column, which makes it easy to
    // tell whether columns or rows are sent.
    const double matrix[4][4] = {{1, 0, 0, 10}, {0, 1, 0, 20}, {0, 0, 1, 30}, {0, 0, 0, 1}};
    QelItem* vectors = nullptr;
    for (int i = 0; i < 30; ++i) {  // more than one batch
        const double p[3] = {double(i), 0, 0};
        QelItem* item = qel_buildlist(RV_POINT3D, p, 0);
        item->next = vectors;
        vectors = item;
    }
    answer(87, {4, {}});
    EXPECT_EQ(qel_grvecs(vectors, matrix), RTNORM);
    // Four columns come first, each sent as a 3D point, then the 30 vectors. The value at index 3
    // is therefore the translation (10,20,30).
    ASSERT_EQ(sent_values_.size(), 34u);
    EXPECT_EQ(sent_values_[3], HostValue::make_point(10, 20, 30));  // the matrix's last column
    // Without a matrix a short 0 takes the place of the four columns.
    EXPECT_EQ(qel_grvecs(vectors, nullptr), RTNORM);
    EXPECT_EQ(sent_values_[0], HostValue::make_short(0));
    qel_freelist(vectors);

    const double from[3] = {0, 0, 0};
    answer(41, {4, {}});
    EXPECT_EQ(qel_drawvector(from, from, 2, 1), RTNORM);
    EXPECT_EQ(qlk::load_i16(sent_, qlk::value_offset(2)), 2);
    // A missing end point fails with a printed message, although request 41 still has a good
    // answer set.
    EXPECT_EQ(qel_drawvector(from, nullptr, 2, 1), RTFAULT);
    EXPECT_TRUE(printed("bad point argument"));
}

TEST_F(ServiceTest, SystemVariablesSetAndGet) {
    start_link();
    answer(5, {4, {}});
    QelItem value{nullptr, static_cast<std::int16_t>(RV_STRING), {}};
    // The longest text a variable accepts: 465 characters pass, and one more is refused below.
    std::string text(465, 'v');
    value.value.string = text.data();
    EXPECT_EQ(qel_setvar("QUILLNOTE", &value), RTNORM);
    // The value is sent ahead of the name, so the name's slot depends on how many slots the text
    // needs.
    const int name_slot = qlk::slots_for_bytes(465);
    EXPECT_EQ(qlk::read_string(sent_, qlk::value_offset(name_slot)).value_or(""), "QUILLNOTE");
    text += 'v';
    // Appending may move the string's buffer, so the pointer in the item has to be taken again.
    value.value.string = text.data();
    EXPECT_EQ(qel_setvar("QUILLNOTE", &value), RTFAULT);
    EXPECT_TRUE(printed("string too long"));
    answer(5, {5, {}});
    QelItem number{nullptr, static_cast<std::int16_t>(RV_SHORT), {}};
    EXPECT_EQ(qel_setvar("DATESTAMP", &number), RTREJECT);  // a read-only variable

    answer(6, {4, {HostValue::make_string("STANDARD")}});
    QelItem got{};
    EXPECT_EQ(qel_getvar("TEXTSTYLE", &got), RTNORM);
    EXPECT_STREQ(got.value.string, "STANDARD");
    // A marker is no variable value, so the call fails in spite of the good status.
    answer(6, {4, {HostValue::make_marker(RV_TRUE)}});
    EXPECT_EQ(qel_getvar("TEXTSTYLE", &got), RTFAULT);
    const std::string path(700, 'p');
    // 700 characters do not fit inline, so this answer takes the long string route and must still
    // come back whole.
    answer(6, {4, {HostValue::make_string(path)}});
    EXPECT_EQ(qel_getvar("DWGPREFIX", &got), RTNORM);
    EXPECT_EQ(std::string(got.value.string), path);
    answer(6, {4, {HostValue::make_short(2)}});  // the link is in step after the long answer
    EXPECT_EQ(qel_getvar("LUNITS", &got), RTNORM);
    EXPECT_EQ(got.value.int16, 2);
}

TEST_F(ServiceTest, ConversionsSendModesAndReadTheirResult) {
    start_link();
    char buffer[8];
    answer(23, {4, {HostValue::make_string("12.3456789")}});
    // The buffer has room for seven characters and the closing zero, so "12.3456789" ends after
    // "12.3456". The call still succeeds.
    EXPECT_EQ(qel_realtostr(12.3456789, -1, 4, buffer, sizeof buffer), RTNORM);
    EXPECT_STREQ(buffer, "12.3456");                     // cut to the buffer
    EXPECT_EQ(qlk::slot_type(sent_, 1), qlk::kSlotEnd);  // -1: the current mode
    // The precision stays in slot 2 even when the mode before it is left empty.
    EXPECT_EQ(qlk::load_i16(sent_, qlk::value_offset(2)), 4);
    answer(23, {4, {}});
    EXPECT_EQ(qel_realtostr(1, 2, 2, buffer, sizeof buffer), RTFAULT);

    double value = 0;
    answer(71, {4, {HostValue::make_real(12)}});
    EXPECT_EQ(qel_strtodist("1'", 4, &value), RTNORM);
    EXPECT_EQ(value, 12.0);
    // Request 71 still has the answer 12 set, so this failure comes from the mode argument. The
    // null text below fails in the same way.
    EXPECT_EQ(qel_strtodist("1", 0, &value), RTFAULT);  // distance modes are 1-5
    EXPECT_EQ(qel_strtodist(nullptr, 2, &value), RTFAULT);
    answer(72, {4, {HostValue::make_short(1)}});
    EXPECT_EQ(qel_strtoangle("90", 0, &value), RTFAULT);  // not a real

    answer(62, {4, {HostValue::make_real(25.4)}});
    EXPECT_EQ(qel_cvunit(1, "inch", "mm", &value), RTNORM);
    EXPECT_EQ(value, 25.4);
    // The target unit comes last, after the value and the source unit.
    EXPECT_EQ(qlk::read_string(sent_, qlk::value_offset(2)).value_or(""), "mm");

    const double point[3] = {1, 2, 3};
    double result[3] = {};
    QelItem world{nullptr, static_cast<std::int16_t>(RV_SHORT), {}};
    QelItem extrusion{nullptr, static_cast<std::int16_t>(RV_POINT3D), {}};
    // Only z is set, which gives the direction (0,0,1). A coordinate system can be named by a
    // short or by a 3D point like this one.
    extrusion.value.point[2] = 1;
    answer(54, {4, {HostValue::make_point(3, 2, 1)}});
    EXPECT_EQ(qel_transform(point, &world, &extrusion, 1, result), RTNORM);
    EXPECT_EQ(result[0], 3.0);
    EXPECT_EQ(qlk::slot_type(sent_, 3), qlk::kSlotPoint3D);
    // A string names no coordinate system and is turned down with a message.
    QelItem text{nullptr, static_cast<std::int16_t>(RV_STRING), {}};
    EXPECT_EQ(qel_transform(point, &world, &text, 0, result), RTFAULT);
    EXPECT_TRUE(printed("bad conversion code"));
}

// These functions are plain arithmetic and run without a host. Angles lie in the range from 0 to a
// full turn, so straight down is three quarters of a turn and not a negative quarter.
TEST(LocalGeometry, DistanceAndAngle) {
    const double origin[3] = {0, 0, 0};
    const double down[3] = {0, -1, 0};
    const double left_down[3] = {-1, -1, 5};
    const double far[3] = {2, 3, 6};
    EXPECT_DOUBLE_EQ(qel_angle(origin, down), 3 * std::numbers::pi / 2);
    EXPECT_EQ(qel_angle(origin, origin), 0.0);
    // The z of 5 plays no part: angles are measured in the xy plane.
    EXPECT_DOUBLE_EQ(qel_angle(origin, left_down), 5 * std::numbers::pi / 4);
    // Distance does use z: 4 + 9 + 36 is 49, whose root is 7.
    EXPECT_DOUBLE_EQ(qel_distance(origin, far), 7.0);
    EXPECT_DOUBLE_EQ(qlk_atan2(1, -1), 3 * std::numbers::pi / 4);
}

TEST_F(ServiceTest, HostMessagesStayInARingOfFifteen) {
    start_link();
    int calls = 0;
    // Counts the requests and builds each text from its number, so the test can tell which text a
    // pointer shows.
    session_.set_answer(91, [&calls](const HostRequest& request) {
        ++calls;
        const int number = qlk::load_i16(request.area, 4);
        return HostReply{4, {HostValue::make_string("text " + std::to_string(number))}};
    });
    int length = -1;
    // The numbers -1 and 0 are settled without asking the host: the first gives an empty text and
    // the second null. The count of 0 below confirms it.
    EXPECT_STREQ(qel_hostmessage(0, -1, &length), "");
    EXPECT_EQ(qel_hostmessage(0, 0, &length), nullptr);
    EXPECT_EQ(calls, 0);
    const char* first = qel_hostmessage(2, 7, &length);
    EXPECT_STREQ(first, "text 7");
    EXPECT_EQ(length, 6);
    // With the first text these 13 use 14 of the fifteen places, so the earlier pointer must still
    // be good. A null length is accepted.
    for (int i = 0; i < 13; ++i) qel_hostmessage(2, 100 + i, nullptr);
    EXPECT_STREQ(first, "text 7");  // 14 texts later it is still there
    session_.set_answer(91, [](const HostRequest&) { return HostReply{4, {}}; });
    // An answer without a text gives null and sets the length to 0 instead of leaving the 6 from
    // before.
    EXPECT_EQ(qel_hostmessage(2, 8, &length), nullptr);
    EXPECT_EQ(length, 0);
}

TEST_F(ServiceTest, NamesFilesAndDialogs) {
    start_link();
    answer(114, {4, {HostValue::make_short(1)}});
    EXPECT_EQ(qel_namecheck("LAYER1", 0), RTNORM);
    answer(114, {4, {HostValue::make_short(0)}});
    EXPECT_EQ(qel_namecheck("BAD NAME", 0), RTFAULT);

    // The buffer holds 15 characters and the closing zero, and the host's longer answer is cut to
    // that.
    char name[16] = "layer";
    answer(121, {4, {HostValue::make_string("LAYER_WITH_A_LONG_SUFFIX")}});
    EXPECT_EQ(qel_strupper(name, sizeof name), RTNORM);
    EXPECT_STREQ(name, "LAYER_WITH_A_LO");  // never past the buffer
    std::string long_name(900, 'n');
    answer(121, {11, {HostValue::make_string(std::string(900, 'N'))}});
    // The size counts the closing zero that std::string keeps behind its 900 characters. The text
    // is too long for one slot, so it goes out and comes back as a long string, here with status
    // 11.
    EXPECT_EQ(qel_strupper(long_name.data(), static_cast<int>(long_name.size()) + 1), RTNORM);
    EXPECT_EQ(long_name, std::string(900, 'N'));
    EXPECT_EQ(sent_values_, HostList{HostValue::make_string(std::string(900, 'n'))});

    char path[64];
    answer(57, {4, {HostValue::make_string("/srv/support/quill.pat")}});
    EXPECT_EQ(qel_locatefile("quill.pat", path, sizeof path), RTNORM);
    EXPECT_STREQ(path, "/srv/support/quill.pat");
    answer(57, {4, {}});
    EXPECT_EQ(qel_locatefile("none.pat", path, sizeof path), RTFAULT);
    // The buffer held a path from the call before, and a failed search must empty it.
    EXPECT_STREQ(path, "");

    QelItem chosen{};
    answer(200, {4, {HostValue::make_string("/tmp/a.dxf")}});
    EXPECT_EQ(qel_filedialog("Open", nullptr, "dxf", 8, &chosen), RTNORM);
    // The host does not get the caller's flags as they are: 8 arrives as 64 here, and 0 arrives as
    // 0x940 in the next call, which also gives a default name.
    EXPECT_EQ(qlk::load_i16(sent_, qlk::value_offset(0)), 64);
    EXPECT_STREQ(chosen.value.string, "/tmp/a.dxf");
    EXPECT_EQ(qel_filedialog("Open", "a", "dxf", 0, &chosen), RTNORM);
    EXPECT_EQ(qlk::load_i16(sent_, qlk::value_offset(0)), 0x140 | 0x800);
    // No file name in the answer means that nothing was chosen.
    answer(200, {4, {}});
    EXPECT_EQ(qel_filedialog("Open", nullptr, nullptr, 0, &chosen), RTFAULT);
}

TEST_F(ServiceTest, CharacterClassesComeFromTheHostsTable) {
    start_link();
    EXPECT_TRUE(qel_isupper('Q'));
    EXPECT_FALSE(qel_isupper('q'));
    EXPECT_TRUE(qel_islower('q'));
    EXPECT_TRUE(qel_isdigit('7'));
    EXPECT_TRUE(qel_isspace(' '));
    EXPECT_EQ(qel_toupper('q'), 'Q');
    EXPECT_EQ(qel_toupper('Q'), 'Q');
    EXPECT_EQ(qel_tolower('Q'), 'q');
    // 0x100 + 'Q' is 0x151, and its low byte 0x51 is 'Q' again, so the table is never indexed
    // beyond 255.
    EXPECT_EQ(qel_tolower(0x100 + 'Q'), 'q');  // c & 0xFF
}

}  // namespace
}  // namespace quillhost
