// Reading request scripts: fields into packet bytes, and the faults a line can have.
#include "standins/host/display/request_script.h"

#include <gtest/gtest.h>

namespace quillhost {
namespace {

TEST(RequestScript, FieldsLandLittleEndianAtTheirOffsets) {
    RequestScript script;
    std::string failure;
    ASSERT_TRUE(parse_request_script(
        "# a comment\n"
        "\n"
        "31 s2=-2 u4=65535 i6=-16909061 b10=200 t11=\"A B\" x14=0a0B  # the rest\n"
        "resize 320 200\n"
        "2013 d4=0.5\n",
        script, failure))
        << failure;
    // The comment line and the blank line make no step, so five lines of text give three.
    ASSERT_EQ(script.steps.size(), 3u);

    const auto& request = std::get<ScriptRequest>(script.steps[0]);
    // Traced by offset: code 31 at +0, -2 as fe ff at +2, 65535 as ff ff at +4, -16909061
    // (0xfefdfcfb) from its low byte at +6, 200 at +10, the quoted text at +11 and the hex bytes
    // at +14.
    const std::vector<std::uint8_t> expected = {31,   0,    0xfe, 0xff, 0xff, 0xff, 0xfb, 0xfc,
                                                0xfd, 0xfe, 200,  'A',  ' ',  'B',  0x0a, 0x0b};
    EXPECT_EQ(request.bytes, expected);
    auto packet = std::make_unique<OrbelPacket>();
    // A value beyond the request's 16 bytes, to show that fill() clears the rest of the packet and
    // does not just overwrite its start.
    packet->set_short(100, 7);
    request.fill(*packet);
    EXPECT_EQ(packet->code(), 31);
    EXPECT_EQ(packet->int_at(6), -16909061);
    EXPECT_EQ(packet->short_at(100), 0);  // the rest of the packet is zeros

    const auto& resize = std::get<ScriptResize>(script.steps[1]);
    EXPECT_EQ(resize.width, 320);
    EXPECT_EQ(resize.height, 200);

    // 0.5 has an exact binary form, so the doubles can be compared with ==.
    std::get<ScriptRequest>(script.steps[2]).fill(*packet);
    EXPECT_EQ(packet->double_at(4), 0.5);
}

TEST(RequestScript, FaultsNameTheLine) {
    const struct {
        const char* text;
        const char* fault;
    } kCases[] = {
        {"5 s2=40000", "line 1: bad short s2=40000"},
        {"5\nfoo", "line 2: not a request code: foo"},
        {"5 q2=1", "line 1: unknown field kind in q2=1"},
        {"5 s70000=1", "line 1: bad short s70000=1"},
        {"5 i65545=1", "line 1: bad int i65545=1"},
        {"5 x2=abc", "line 1: bad bytes x2=abc"},
        {"5 x2=zz", "line 1: bad bytes x2=zz"},
        {"5 s2", "line 1: not a field: s2"},
        {"5 sx=1", "line 1: bad offset in sx=1"},
        {"resize 10", "line 1: resize needs a width and a height"},
    };
    for (const auto& c : kCases) {
        RequestScript script;
        std::string failure;
        EXPECT_FALSE(parse_request_script(c.text, script, failure)) << c.text;
        // The whole text is compared, so a change to the wording of a fault has to be made here
        // too.
        EXPECT_EQ(failure, c.fault);
    }
}

}  // namespace
}  // namespace quillhost
