// rfileopt from LISP: the 80-byte image file options record it leaves, compared byte for byte,
// its messages, and the record and the drawing's copy kept on every refusal.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/endian.h"
#include "render/data/render_records.h"
#include "render/output/file_output.h"
#include "render/frame/tests/forms_fixture.h"

namespace {

using Bytes = std::array<unsigned char, 80>;

// The record in its 80-byte layout, field by field, little-endian.
Bytes record_bytes(const ImageFileOptions& o) {
    // The fields tile the 80 bytes with no gap: shorts at 0 and 2, seven 32-bit words from 4 to
    // 31, six shorts from 32 to 43, the name from 44 to 75 and the tag at 76. Writing each field
    // at a fixed offset keeps the comparison independent of the struct's padding and of the
    // machine's byte order.
    Bytes b{};
    platform::store_le16(&b[0], static_cast<std::uint16_t>(o.format));
    platform::store_le16(&b[2], static_cast<std::uint16_t>(o.reserved));
    // The array order is the layout order, so a field moved here lands at another offset: aspect
    // is index 2 and goes to byte 4 + 4 * 2 = 12.
    const std::int32_t words[] = {o.width, o.height, o.aspect, o.stored, o.render_depth,
                                  o.file_depth, o.grey};
    for (int k = 0; k < 7; ++k) platform::store_le32(&b[4 + 4 * k], static_cast<std::uint32_t>(words[k]));
    const std::int16_t shorts[] = {o.pnm_variant, o.stored16, o.compression, o.layout, o.numeric,
                                   o.ps_scale};
    for (int k = 0; k < 6; ++k) platform::store_le16(&b[32 + 2 * k], static_cast<std::uint16_t>(shorts[k]));
    // All 32 bytes are copied, so whatever follows the name's terminator takes part in the
    // comparison too.
    std::memcpy(&b[44], o.name, 32);
    platform::store_le32(&b[76], o.tag);
    return b;
}

// Takes two hex digits a byte, so the string must hold at least 160 digits; the loop runs to the
// array's size and does not look for the string's end.
Bytes from_hex(const char* hex) {
    Bytes b{};
    for (std::size_t i = 0; i < b.size(); ++i) {
        b[i] = static_cast<unsigned char>(std::stoi(std::string(hex + 2 * i, 2), nullptr, 16));
    }
    return b;
}

class FileOptionsTest : public FormsHostTest {
  protected:
    // The application name is registered and the block defined before the default records are
    // created. The last call discards what this printed, because the tests compare the printed
    // text exactly.
    void SetUp() override {
        FormsHostTest::SetUp();
        ASSERT_EQ(qel_registerapp("LUC_RENDER"), RTNORM);
        blk_define("LUC_RENDER");
        rrec_create_defaults();
        output();
    }
    // The drawing's "RFile Opt" values, items 5 to 18.
    std::vector<int> stored_values() {
        // The set may come back empty, so it is released just when its first word is nonzero; the
        // entity name is a separate copy and stays in use afterwards. The values are copied out
        // before the list is freed. Item 5 becomes index 0 and item 18 index 13.
        HostName entity[2] = {}, set[2] = {};
        EXPECT_EQ(rrec_select(kRecordFileOptions, entity, set), RTNORM);
        if (set[0] != 0) qel_ssrelease(set);
        QelItem* list = qel_entgetx(entity, rnd_app_names());
        std::vector<int> values;
        for (int item = 5; item <= 18; ++item) values.push_back(rrec_item(list, item)->value.int16);
        qel_freelist(list);
        return values;
    }
};

// Frees the list after the command returns, so a caller passes a freshly built one and must not
// touch it again.
int rfileopt(QelItem* arguments) {
    const int answer = cmd_rfileopt_args(arguments);
    qel_freelist(arguments);
    return answer;
}

// Mixed-case keywords must give the same record as upper-case ones. The numeric argument 2 is
// expected as 1 in the record, and an aspect of 1 as 10000.
TEST_F(FileOptionsTest, TargaOptionsInAnyCaseFillTheRecordByteForByte) {
    ASSERT_EQ(rfileopt(qel_buildlist(RV_STRING, "tga", RV_SHORT, 640, RV_SHORT, 480, RV_SHORT, 1,
                                     RV_STRING, "c24", RV_SHORT, 2, RV_STRING, "Uncomp",
                                     RV_STRING, "down", RTEMPTY)),
              RV_TRUE);
    // The groups follow record_bytes: 80020000 is 0x280, the width 640, and 10270000 is 0x2710,
    // the aspect 10000. The sixth short, at byte 40, holds the numeric option 1.
    EXPECT_EQ(record_bytes(image_file_options()),
              from_hex("05000000" "80020000" "e0010000" "10270000" "03000000" "20000000"
                       "18000000" "00000000" "0000" "0000" "0000" "0000" "0100" "0000"
                       "0000000000000000000000000000000000000000000000000000000000000000"
                       "c371c371"));
    EXPECT_EQ(output(), "");
    EXPECT_EQ(stored_values(), (std::vector<int>{5, 640, 480, 10000, 3, 32, 24, 0, 0, 0, 0, 0, 1, 0}));
}

// Each row turns its words into an argument list, runs rfileopt and checks the answer and the
// exact messages. An accepted row then checks the record's fields, a refused one that nothing
// changed.
TEST_F(FileOptionsTest, EachFormatsOptionsAndRefusals) {
    struct Case {
        const char* name;
        std::vector<std::string> words;  // "s:" string, "i:" short, "r:" real
        int answer;
        const char* printed;
        // format, width, height, aspect, render depth, file depth, grey, PNM variant,
        // compression, layout, numeric, scale (unchecked on refusals)
        std::vector<int> fields;
    };
    // The rows share one record and run in order, so moving one can change what another sees: the
    // interlaced GIF row expects PNM variant 4, the same value the raw PGM row before it ends
    // with. Reals are cut, not rounded, where whole numbers are wanted (320.7 gives 320, 300.9
    // gives 300), while an aspect of 1.25 becomes 12500. PostScript without a scale argument
    // expects -1.
    const Case cases[] = {
        {"a real aspect", {"s:TGA", "i:640", "i:480", "r:1.25", "s:C24"}, RV_TRUE, "",
         {5, 640, 480, 12500, 32, 24, 0, 0, 1, 0, 0, 0}},
        {"a colour the format does not take",
         {"s:BMP", "r:320.7", "i:200", "i:1", "s:C24"}, RV_TRUE,
         "The colour kind does not suit the image format.\nThe further arguments are ignored.\n",
         {4, 320, 200, 10000, 32, 24, 0, 0, 1, 0, 0, 0}},
        {"FITS with more arguments", {"s:FITS", "i:100", "i:100", "i:1", "s:C24", "i:3"}, RV_TRUE,
         "The further arguments are ignored.\n", {8, 100, 100, 10000, 32, 8, 1, 0, 1, 0, 0, 0}},
        {"fax", {"s:FAX", "i:1728", "i:1100", "i:1", "s:REV"}, RV_TRUE, "",
         {11, 1728, 1100, 10000, 1, 1, 1, 0, 1, 1, 0, 0}},
        {"portrait PostScript", {"s:PS", "i:640", "i:480", "i:1", "s:C24", "s:P"}, RV_TRUE, "",
         {9, 640, 480, 10000, 32, 24, 0, 0, 1, 0, 0, -1}},
        {"PostScript scaled", {"s:PS", "i:640", "i:480", "i:1", "s:G8", "s:L", "s:C", "r:300.9"},
         RV_TRUE, "", {9, 640, 480, 10000, 32, 8, 1, 0, 1, 1, 0, 300}},
        {"raw PGM", {"s:PGM", "i:64", "i:48", "i:1", "s:G8", "s:B"}, RV_TRUE, "",
         {3, 64, 48, 10000, 32, 8, 1, 4, 1, 0, 0, 0}},
        {"interlaced GIF", {"s:GIF", "i:64", "i:48", "i:1", "s:C8", "i:2"}, RV_TRUE, "",
         {1, 64, 48, 10000, 8, 8, 0, 4, 1, 0, 1, 0}},
        {"PBM with C8", {"s:PBM", "i:64", "i:48", "i:1", "s:C8"}, RV_NIL,
         "The colour kind does not suit the image format.\nThe PNM mode must be A or B.\n", {}},
        {"an unknown format", {"s:JPEG", "i:64", "i:48", "i:1", "s:C8"}, RV_NIL,
         "A value is of the wrong type.\nThe image format is not known.\n", {}},
        {"width 0", {"s:TGA", "i:0", "i:48", "i:1", "s:C8"}, RV_NIL,
         "The image resolution is not valid.\n", {}},
        {"width 40000", {"s:TGA", "r:40000.0", "i:48", "i:1", "s:C8"}, RV_NIL,
         "The image resolution is not valid.\n", {}},
        {"a negative height", {"s:TGA", "i:64", "i:-48", "i:1", "s:C8"}, RV_NIL,
         "The image resolution is not valid.\n", {}},
        {"no aspect", {"s:TGA", "i:64", "i:48"}, RV_NIL,
         "A value is missing.\nThe image resolution is not valid.\n", {}},
        {"an unknown colour", {"s:TGA", "i:64", "i:48", "i:1", "s:C12"}, RV_NIL,
         "The colour keyword is not known.\nThe colour kind does not suit the image format.\n", {}},
        {"a bad Targa interleave", {"s:TGA", "i:64", "i:48", "i:1", "s:C8", "i:3"}, RV_NIL,
         "The numeric option is not valid.\n", {}},
        {"a bad orientation", {"s:TGA", "i:64", "i:48", "i:1", "s:C8", "i:1", "s:COMP", "s:LEFT"},
         RV_NIL, "The orientation must be UP or DOWN.\n", {}},
        {"a bad compression", {"s:TIFF", "i:64", "i:48", "i:1", "s:C8", "i:1"}, RV_NIL,
         "A value is of the wrong type.\nThe compression must be COMP or UNCOMP.\n", {}},
        {"a bad fax option", {"s:FAX", "i:64", "i:48", "i:1", "s:C8"}, RV_NIL,
         "The fax option must be REV.\n", {}},
        {"no arguments", {}, RV_NIL, "rfileopt needs the image file options.\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QelItem* arguments = nullptr;
        QelItem** tail = &arguments;
        // Appends one node a word: the letter before the colon picks the type, and tail then moves
        // to the new node's next link. A row without words leaves the list null.
        for (const std::string& word : c.words) {
            const std::string value = word.substr(2);
            *tail = word[0] == 's' ? qel_buildlist(RV_STRING, value.c_str(), RTEMPTY)
                    : word[0] == 'i' ? qel_buildlist(RV_SHORT, std::stoi(value), RTEMPTY)
                                     : qel_buildlist(RV_REAL, std::stod(value), RTEMPTY);
            tail = &(*tail)->next;
        }
        // Both copies are captured before the call, since a refusal is judged against the state
        // the preceding row left, not against the defaults.
        const Bytes before = record_bytes(image_file_options());
        const std::vector<int> stored_before = stored_values();
        EXPECT_EQ(rfileopt(arguments), c.answer);
        EXPECT_EQ(output(), c.printed);
        const ImageFileOptions& o = image_file_options();
        // A refused row has no fields to compare, so it ends here once the 80 bytes and the
        // drawing's 14 values prove unchanged.
        if (c.answer == RV_NIL) {
            EXPECT_EQ(record_bytes(o), before) << "the record is kept";
            EXPECT_EQ(stored_values(), stored_before) << "the drawing's copy is kept";
            continue;
        }
        EXPECT_EQ((std::vector<int>{o.format, o.width, o.height, o.aspect, o.render_depth,
                                    o.file_depth, o.grey, o.pnm_variant, o.compression, o.layout,
                                    o.numeric, o.ps_scale}),
                  c.fields);
        EXPECT_EQ(o.tag, kImageFileOptionsTag);
        // Checking the first and last stored values ties both ends of the drawing's list to the
        // record, so a list shifted by an item would show up when the two ends differ.
        const std::vector<int> stored = stored_values();
        EXPECT_EQ(stored[0], o.format);
        EXPECT_EQ(stored[13], o.ps_scale);
    }
}

}  // namespace
