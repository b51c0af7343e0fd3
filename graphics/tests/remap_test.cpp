// The remap layer: every member calls its entry's routine once, with the entry's data, a
// remapped copy of the rendition and the primitive's arguments as the routine takes them.
#include "graphics/remap.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "graphics/tests/recording_device.h"
#include "graphics/zt.h"

namespace zt_test {
namespace {

// What the last routine call received: its data, the four remapped colour indexes, the text
// colour index and its further arguments in words (known addresses by name).
struct Received {
    // Counts up instead of being a flag, so a routine called twice shows as well as one not
    // called.
    int calls = 0;
    const ZT_Renderer* user_data = nullptr;
    int face = 0, contrast = 0, line = 0, marker = 0, text = 0;
    std::string arguments;
};

// The routines are static functions and reach their results through this global. It outlives a
// test, so it has to be reset before each use.
Received received;
// Filled anew by SetUp, because the fixture's members may have other addresses in the next test.
std::map<const void*, std::string> names;

// An address that isn't in the map gives "?", so a member that hands on a copy of a primitive
// instead of the caller's object fails the comparison.
std::string word(const void* address) {
    const auto named = names.find(address);
    return named != names.end() ? named->second : "?";
}
std::string word(int value) {
    return std::to_string(value);
}
std::string word(float value) {
    return std::to_string(static_cast<int>(value * 10)) + "/10";
}

// Declared without a body, so a routine type that doesn't fit the specialization below fails to
// compile.
template <class Routine>
struct Recorder;
// Takes the argument types after the renderer and rendition from the routine's type, so one
// template yields a matching recorder for every entry used here.
template <class... Arguments>
struct Recorder<void (*)(const ZT_Renderer*, const ZT_Rendition*, Arguments...)> {
    static void routine(const ZT_Renderer* data, const ZT_Rendition* rendition,
                        Arguments... arguments) {
        // Added to, not assigned, so the count holds until received is reset; the fields below
        // keep the last call's values.
        received.calls++;
        received.user_data = data;
        received.face = rendition->face().color.index;
        received.contrast = rendition->face().contrast_color.index;
        received.line = rendition->line().color.index;
        received.marker = rendition->marker().stroke->color.index;
        received.text = rendition->text().color.index;
        // The fold below appends the words from left to right, with a space before all but the
        // first: "2", then "2 points". A routine with no further arguments, such as Window's,
        // leaves the string empty.
        received.arguments.clear();
        ((received.arguments += (received.arguments.empty() ? "" : " ") + word(arguments)), ...);
    }
};

class RemapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Clears what the previous test left in the global.
        received = {};
        // These are the addresses the tests pass on. The words are the ones the expected argument
        // strings are made of.
        names = {{&polyline, "object"}, {&image, "image"}, {&points, "points"}, {&colors, "colors"},
                 {&point, "point"},     {&radii, "radii"}, {&pixels, "pixels"}, {&rgb, "rgb"},
                 {&text, "text"},       {nullptr, "null"}};
        establish_window(device, 0, 0, 64, 64);
        // Every index starts out mapped to itself; then 7, 8 and 9 get targets that differ from
        // one another and from all the indexes used, so a mixed-up colour can be told by its
        // value.
        for (int i = 0; i < 256; ++i) mapper.map[i] = i;
        mapper.map[7] = 200;
        mapper.map[8] = 201;
        mapper.map[9] = 202;
        // Face and line share 7 and both should arrive as 200. Marker and text share 9, which
        // shows that one is mapped, to 202, and the other is left at 9.
        rendition.set_face_color_index(7);
        rendition.set_face_contrast_color_index(8);
        rendition.set_line_color_index(7);
        rendition.set_marker_color_index(9);
        rendition.set_text_color_index(9);
    }

    // Entry `Index` of the device with the recording routine of its type.
    template <int Index>
    const ZT_Action_Entry& entry() {
        // The routine type comes from the index, so an entry and its recorder can't disagree. The
        // device is given as the entry's data, which the test looks for in user_data. Setting the
        // entry again, as the cases sharing an entry do, is harmless.
        device.actions[Index].set<Index>(&device, &Recorder<ZT_Action_Routine<Index>>::routine);
        return device.actions[Index];
    }

    // The order of these members matters: the device refers to the recording and the rendition is
    // given the device's address, so each is built after what it depends on and destroyed before
    // it.
    Recording recording;
    RecordingDevice device{recording};
    ZT_Color_Mapper mapper;
    ZT_Rendition rendition{&device};

    // No points are needed, since the recorder looks at the object's address and doesn't read its
    // contents. The same goes for the image below.
    ZT_Polyline polyline{0, nullptr, 0};
    ZT_Image image{ZT_Point3D(0, 0, 0), 1, 1, ZT_Image::FORMAT_INDEX8, 0, nullptr, 0};
    ZT_Point3D points[2] = {{0, 0, 0}, {1, 1, 0}};
    ZT_RGB32 colors[2] = {};
    ZT_Point3D point{1, 2, 3};
    ZT_Point3D radii{4, 5, 0};
    std::uint8_t pixels[4] = {};
    ZT_RGB32 rgb[4] = {};
    ZT_String text{"x"};
};

TEST_F(RemapTest, EveryMemberCallsItsRoutineOnceWithTheArgumentsAsItTakesThem) {
    // The point-set members take any object of their kind; one object stands for all of them.
    const auto& object = polyline;
    // The casts keep the address, so whichever type a member takes, the recorder finds "object" in
    // names. The recorder doesn't read through these references.
    const auto& tristrip = reinterpret_cast<const ZT_Tristrip&>(object);
    const auto& linestrip = reinterpret_cast<const ZT_Linestrip&>(object);
    const auto& markerstrip = reinterpret_cast<const ZT_Markerstrip&>(object);
    const auto& polytriangle = reinterpret_cast<const ZT_Polytriangle&>(object);
    const auto& polymarker = reinterpret_cast<const ZT_Polymarker&>(object);
    const auto& polygon = reinterpret_cast<const ZT_Polygon&>(object);
    const auto& ellipse = reinterpret_cast<const ZT_Ellipse&>(object);
    const ZT_Color_Mapper& m = mapper;
    const ZT_Rendition& r = rendition;

    // The call is kept as a function so that it runs inside the loop, after received has been
    // reset. Setting the entry is part of the call too.
    struct Case {
        const char* member;
        std::function<void()> call;
        const char* arguments;
    };
    // The number given to entry is the action index the member is expected to use. The 2D and DC
    // image members share entries 22, 44 and 45, so those appear twice.
    const Case cases[] = {
        {"3D Tristrip", [&] { ZD_Remap_3D_Tristrip(entry<0>(), m, r, tristrip); }, "object"},
        {"3D Linestrip", [&] { ZD_Remap_3D_Linestrip(entry<1>(), m, r, linestrip); }, "object"},
        {"3D Markerstrip", [&] { ZD_Remap_3D_Markerstrip(entry<2>(), m, r, markerstrip); },
         "object"},
        {"3D Polytriangle", [&] { ZD_Remap_3D_Polytriangle(entry<3>(), m, r, polytriangle); },
         "object"},
        {"3D Polyline", [&] { ZD_Remap_3D_Polyline(entry<4>(), m, r, polyline); }, "object"},
        {"3D Polymarker", [&] { ZD_Remap_3D_Polymarker(entry<5>(), m, r, polymarker); }, "object"},
        {"3D Polygon", [&] { ZD_Remap_3D_Polygon(entry<6>(), m, r, polygon); }, "object"},
        {"2D Tristrip", [&] { ZD_Remap_2D_Tristrip(entry<7>(), m, r, tristrip); }, "object"},
        {"2D Linestrip", [&] { ZD_Remap_2D_Linestrip(entry<8>(), m, r, linestrip); }, "object"},
        {"2D Markerstrip", [&] { ZD_Remap_2D_Markerstrip(entry<9>(), m, r, markerstrip); },
         "object"},
        {"2D Polytriangle", [&] { ZD_Remap_2D_Polytriangle(entry<10>(), m, r, polytriangle); },
         "object"},
        {"2D Polyline", [&] { ZD_Remap_2D_Polyline(entry<11>(), m, r, polyline); }, "object"},
        {"2D Polymarker", [&] { ZD_Remap_2D_Polymarker(entry<12>(), m, r, polymarker); }, "object"},
        {"2D Polygon", [&] { ZD_Remap_2D_Polygon(entry<13>(), m, r, polygon); }, "object"},
        {"2D Colorized Polygon",
         [&] { ZD_Remap_2D_Colorized_Polygon(entry<14>(), m, r, polygon, colors); },
         "object colors"},
        {"2D Ellipse", [&] { ZD_Remap_2D_Ellipse(entry<15>(), m, r, ellipse); }, "object"},
        {"2D Elliptical Arc", [&] { ZD_Remap_2D_Elliptical_Arc(entry<16>(), m, r, ellipse); },
         "object"},
        {"2D Rectangle", [&] { ZD_Remap_2D_Rectangle(entry<17>(), m, r, 1, 2, 3, 4); }, "1 2 3 4"},
        {"2D Colorized Rectangle",
         [&] { ZD_Remap_2D_Colorized_Rectangle(entry<18>(), m, r, 1, 2, 3, 4, colors); },
         "1 2 3 4 colors"},
        {"2D Dot", [&] { ZD_Remap_2D_Dot(entry<19>(), m, r, point); }, "point"},
        {"2D Colorized Dot", [&] { ZD_Remap_2D_Colorized_Dot(entry<20>(), m, r, point, colors); },
         "point colors"},
        {"2D Image", [&] { ZD_Remap_2D_Image(entry<22>(), m, r, image); }, "image"},
        {"2D Index8 Image",
         [&] { ZD_Remap_2D_Index8_Image(entry<44>(), m, r, point, radii, 8, pixels); },
         "point radii 8 pixels"},
        {"2D RGB32 Image",
         [&] { ZD_Remap_2D_RGB32_Image(entry<45>(), m, r, point, radii, 16, rgb); },
         "point radii 16 rgb"},
        {"DC Polyline", [&] { ZD_Remap_DC_Polyline(entry<23>(), m, r, 2, points); }, "2 points"},
        {"DC Colorized Polyline",
         [&] { ZD_Remap_DC_Colorized_Polyline(entry<24>(), m, r, 2, points, colors, -1); },
         "2 points colors -1"},
        {"DC Gouraud Polyline",
         [&] { ZD_Remap_DC_Gouraud_Polyline(entry<25>(), m, r, 2, points, colors); },
         "2 points colors"},
        {"DC Polytriangle", [&] { ZD_Remap_DC_Polytriangle(entry<26>(), m, r, 2, points); },
         "2 points"},
        {"DC Colorized Polytriangle",
         [&] { ZD_Remap_DC_Colorized_Polytriangle(entry<27>(), m, r, 2, points, colors, 0); },
         "2 points colors 0"},
        {"DC Gouraud Polytriangle",
         [&] { ZD_Remap_DC_Gouraud_Polytriangle(entry<28>(), m, r, 2, points, colors); },
         "2 points colors"},
        {"DC Polymarker", [&] { ZD_Remap_DC_Polymarker(entry<29>(), m, r, 2, points); },
         "2 points"},
        {"DC Colorized Polymarker",
         [&] { ZD_Remap_DC_Colorized_Polymarker(entry<30>(), m, r, 2, points, colors, 1); },
         "2 points colors 1"},
        {"DC Polygon", [&] { ZD_Remap_DC_Polygon(entry<31>(), m, r, 2, points); }, "2 points"},
        {"DC Colorized Polygon",
         [&] { ZD_Remap_DC_Colorized_Polygon(entry<32>(), m, r, 2, points, colors); },
         "2 points colors"},
        {"DC Ellipse", [&] { ZD_Remap_DC_Ellipse(entry<33>(), m, r, point, radii, 1.5f, 90); },
         "point radii 15/10 900/10"},
        {"DC Colorized Ellipse",
         [&] { ZD_Remap_DC_Colorized_Ellipse(entry<34>(), m, r, point, radii, 0, 45, colors); },
         "point radii 0/10 450/10 colors"},
        {"DC Elliptical Arc",
         [&] { ZD_Remap_DC_Elliptical_Arc(entry<35>(), m, r, point, radii, 10, 20); },
         "point radii 100/10 200/10"},
        {"DC Colorized Elliptical Arc",
         [&] {
             // The angles are written as ints but must reach the routine as floats: the expected
             // "100/10 200/10" comes from the float form of word, whereas ints would give "10 20".
             ZD_Remap_DC_Colorized_Elliptical_Arc(entry<36>(), m, r, point, radii, 10, 20, colors);
         },
         "point radii 100/10 200/10 colors"},
        {"DC Rectangle", [&] { ZD_Remap_DC_Rectangle(entry<37>(), m, r, 5, 6, 7, 8); }, "5 6 7 8"},
        {"DC Colorized Rectangle",
         [&] { ZD_Remap_DC_Colorized_Rectangle(entry<38>(), m, r, 5, 6, 7, 8, colors); },
         "5 6 7 8 colors"},
        {"DC Dot", [&] { ZD_Remap_DC_Dot(entry<39>(), m, r, point); }, "point"},
        {"DC Colorized Dot", [&] { ZD_Remap_DC_Colorized_Dot(entry<40>(), m, r, point, colors); },
         "point colors"},
        {"DC Text", [&] { ZD_Remap_DC_Text(entry<41>(), m, r, point, text); }, "point text"},
        {"DC Image", [&] { ZD_Remap_DC_Image(entry<22>(), m, r, image); }, "image"},
        {"DC Index8 Image",
         [&] { ZD_Remap_DC_Index8_Image(entry<44>(), m, r, point, radii, 8, pixels); },
         "point radii 8 pixels"},
        {"DC RGB32 Image",
         [&] { ZD_Remap_DC_RGB32_Image(entry<45>(), m, r, point, radii, 16, rgb); },
         "point radii 16 rgb"},
        {"Window", [&] { ZD_Remap_Window(entry<21>(), m, r); }, ""},
    };
    // Guards against a case being dropped from the table: entries 0 to 41 plus 44 and 45 make 44,
    // and the three image entries used twice bring it to 47.
    EXPECT_EQ(std::size(cases), 47u);
    for (const Case& c : cases) {
        // Without this reset the count would reach 2 at the second case, and values left by an
        // earlier call could hide a routine that wasn't called.
        received = {};
        c.call();
        EXPECT_EQ(received.calls, 1) << c.member;
        // The data must be the pointer that entry() stored with the routine.
        EXPECT_EQ(received.user_data, &device) << c.member;
        EXPECT_EQ(received.arguments, c.arguments) << c.member;
        // Face 7, contrast 8, line 7 and marker 9 arrive mapped; the text colour does not.
        EXPECT_EQ(received.face, 200) << c.member;
        // Contrast has an index of its own, so a member that mapped the face colour twice would
        // give 200 here.
        EXPECT_EQ(received.contrast, 201) << c.member;
        EXPECT_EQ(received.line, 200) << c.member;
        EXPECT_EQ(received.marker, 202) << c.member;
        // Were the text colour mapped like the marker's, this would be 202.
        EXPECT_EQ(received.text, 9) << c.member;
    }
    // The caller's rendition is untouched.
    EXPECT_EQ(rendition.face().color.index, 7);
    // The loop can't notice a change to the shared rendition: once 7 had become 200, the mapper
    // would keep it at 200 and the later cases would still pass. That is why the indexes are
    // checked again here.
    EXPECT_EQ(rendition.face().contrast_color.index, 8);
    EXPECT_EQ(rendition.line().color.index, 7);
    EXPECT_EQ(rendition.marker().stroke->color.index, 9);
}

// Two mappers are in play, one passed as an argument and one stored in the entry, and they give
// different results, so the indexes received tell which was used.
TEST_F(RemapTest, IdentityMapperKeepsTheIndexesAndTheEntrysOwnMapperIsNotUsed) {
    ZT_Color_Mapper identity;
    for (int i = 0; i < 256; ++i) identity.map[i] = i;
    const ZT_Action_Entry& dot = entry<ZT_ACTION_DC_DOT>();
    // This mapper would turn 7, 8 and 9 into 200, 201 and 202. The reference dot refers to this
    // same entry, so the call below sees the mapper although it is set after dot was taken.
    device.actions[ZT_ACTION_DC_DOT].mapper = new ZT_Color_Mapper(mapper);
    ZD_Remap_DC_Dot(dot, identity, rendition, point);
    // SetUp left these fields at 0, so the unmapped indexes also prove that the routine ran.
    EXPECT_EQ(received.face, 7);
    EXPECT_EQ(received.contrast, 8);
    EXPECT_EQ(received.line, 7);
    EXPECT_EQ(received.marker, 9);
}

}  // namespace
}  // namespace zt_test
