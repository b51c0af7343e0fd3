// The program against the host model: pixtrel's main runs on the test's thread behind the link,
// served by a host session whose answers come from the model (drawing, variables, prompts,
// commands). The settings commands by argument and by prompt, and the import commands end to
// end: the image block's SOLIDs, rasterised again, must give each source pixel (as netpbm
// decodes it) its nearest host colour.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <signal.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "hostlink/qlk_area.h"
#include "hostlink/tests/program_host.h"
#include "programs/pixtrel/pxt_engine.h"
#include "programs/pixtrel/pxt_program.h"
#include "programs/pixtrel/tests/image_fixture.h"
#include "standins/host/link/link_host.h"

namespace pixtrel::testing {
namespace {

using quillhost::HostAction;
using quillhost::HostList;
using quillhost::HostReply;
using quillhost::HostRequest;
using quillhost::HostSession;
using quillhost::HostValue;
using quillhost::model::EntityRef;
using quillhost::model::GroupList;
using quillhost::model::PromptAnswer;

// The codes by which the tests call the commands. The second name of a command has a code 9
// higher, as the load test checks for GIFIN (9) and TIFFIN (17).
constexpr int kGifin = 0, kPcxin = 1, kRiaspect = 2, kRibackg = 3, kRiedge = 4, kRigamut = 5,
              kRigrey = 6, kRithresh = 7, kTiffin = 8;

// The host colour nearest to a source colour under the settings, the lowest on a tie, with the
// background and colour 0 exchanged; computed here from the host colour table alone.
int nearest(PxtRgb colour, const PxtSettings& settings) {
    int r = colour.red, g = colour.green, b = colour.blue;
    const auto luminance = [](int x, int y, int z) { return int(0.30 * x + 0.59 * y + 0.11 * z); };
    // Grey comes before the threshold, so the threshold then sees the greyed value. The weights
    // are cut to an integer: pure red gives 76, not 76.5.
    if (settings.grey) r = g = b = luminance(r, g, b);
    if (settings.threshold > 0 && luminance(r, g, b) < settings.threshold) r = g = b = 0;
    const int gamut = std::min(settings.gamut, 256);
    // The start value lies above the largest possible distance, 3 * 255 * 255 = 195075, so the
    // first candidate is always taken.
    int best = 0, best_distance = 1 << 30;
    for (int j = 0; j < gamut; ++j) {
        int compared = j;
        // With gamut 8 and background 7, candidate 0 is compared as colour 7 and candidate 7 as
        // colour 0, so white gives 0 and black gives 7. The minimum keeps a background outside the
        // gamut from bringing in a colour beyond it.
        if (settings.background > 0 && j == 0) compared = std::min(gamut - 1, settings.background);
        if (settings.background > 0 && j == settings.background) compared = 0;
        const PxtRgb& host = kPxtHostColours[compared];
        const int distance = (r - host.red) * (r - host.red) + (g - host.green) * (g - host.green) +
                             (b - host.blue) * (b - host.blue);
        // The strict comparison keeps the first of equals: white is as near to 8, 9 and 255 as to
        // 7, and 7 is met first.
        if (distance < best_distance) best = j, best_distance = distance;
    }
    return best;
}

// A test queues host actions on session_ and prompt answers on model_, then calls run_program, and
// only after that looks at the results, the printed text and the drawing. The two queues are
// separate: an answer waits until some command prompts for it.
class ProgramTest : public ImageTest, public qlk::testing::ProgramHost {
  protected:
    ProgramTest() : ProgramHost(pxt_main, "pixtrel") {}

    void SetUp() override {
        ImageTest::SetUp();
        answer_file_lookups(session_);
    }

    // Request 57 answered from the test directory, as from the host's search path.
    void answer_file_lookups(HostSession& session) {
        // The handler looks in the directory at the time of the request, so files made after SetUp
        // are found. It replies 5 without a value when the file does not exist, and 4 with the
        // full path when it does.
        session.set_answer(57, [this](const HostRequest& request) {
            const auto name = qlk::read_string(request.area, qlk::value_offset(1));
            const std::string file = dir_.path(name ? std::string(*name) : std::string());
            if (!std::filesystem::exists(file)) return HostReply{5, {}};
            return HostReply{4, {HostValue::make_string(file)}};
        });
    }

    const GroupList& data(EntityRef entity) { return model_.drawing().entity(entity)->data; }

    // The block that the last INSERT of the drawing refers to.
    std::string inserted_block() {
        // Each INSERT overwrites the one before, so the last remains; without any, the name stays
        // empty and the callers' checks fail on it.
        std::string block;
        for (EntityRef entity : model_.drawing().main_list()) {
            if (model_.drawing().entity(entity)->type() == "INSERT")
                block = quillhost::model::group_text(data(entity), 2);
        }
        return block;
    }

    // The block's SOLIDs drawn into a matrix of cols x rows host colours (0 where none is);
    // a cell covered twice fails.
    std::vector<int> rasterise(const std::string& block, int cols, int rows, double width) {
        // Rows count down from the top while y grows upwards, hence rows - y. Points 10 and 13 are
        // the top left and bottom right corners. With 9 rows and width 2, a SOLID from (4, 9) to
        // (10, 7) fills rows 0 and 1 and columns 2 to 4. Rounding puts coordinates that are
        // slightly off back on whole cells.
        std::vector<int> cells(static_cast<std::size_t>(cols) * rows, 0);
        for (EntityRef entity : model_.drawing().block_members(block)) {
            const GroupList& groups = data(entity);
            // A block's members include its BLOCK and ENDBLK records, which have no corners to
            // read.
            if (quillhost::model::group_text(groups, 0) != "SOLID") continue;
            int colour = 0;
            for (const auto& group : groups) {
                if (group.code == 62) colour = group.integer();
            }
            const auto p10 = quillhost::model::group_point(groups, 10);
            const auto p13 = quillhost::model::group_point(groups, 13);
            for (int r = static_cast<int>(std::lround(rows - p10[1]));
                 r < std::lround(rows - p13[1]); ++r) {
                for (int c = static_cast<int>(std::lround(p10[0] / width));
                     c < std::lround(p13[0] / width); ++c) {
                    int& cell = cells[static_cast<std::size_t>(r) * cols + c];
                    EXPECT_EQ(cell, 0) << "covered twice: " << r << "," << c;
                    cell = colour;
                }
            }
        }
        return cells;
    }

    // The inserted block's SOLIDs, rasterised, give each source pixel its nearest host colour, and
    // the image reaches more than a few host colours.
    void expect_nearest_colours(const RgbImage& source, const PxtSettings& settings) {
        const std::string block = inserted_block();
        ASSERT_EQ(block.substr(0, 2), "*U") << "the reference was switched to the image block";
        // An aspect of 0, the value after loading, stands for cells one unit wide.
        const double width = settings.aspect != 0 ? settings.aspect : 1.0;
        const std::vector<int> drawn = rasterise(block, source.cols, source.rows, width);
        std::vector<bool> seen(256, false);
        int colours_seen = 0;
        for (int i = 0; i < source.cols * source.rows; ++i) {
            const int expected = nearest(source.pixels[i], settings);
            EXPECT_EQ(drawn[i], expected) << "pixel " << i;
            if (!seen[expected]) seen[expected] = true, ++colours_seen;
        }
        // Counts distinct expected colours, at least five. This also catches an empty source, for
        // which the loop above compares nothing.
        EXPECT_GT(colours_seen, 4) << "the image must reach many host colours";
    }
};

TEST_F(ProgramTest, LoadDefinesTheEnglishAndLocalisedNames) {
    session_.add_action(HostAction::load());
    run_program();
    // Nine commands with two names each, defined in pairs: the name at an even index is followed
    // by its second name.
    ASSERT_EQ(session_.functions().size(), 18u);
    EXPECT_EQ(session_.functions()[0].name, "C:GIFIN");
    EXPECT_EQ(session_.functions()[1].name, "C:IMPGIF");
    EXPECT_EQ(session_.functions()[1].code, 9);
    EXPECT_EQ(session_.functions()[16].name, "C:TIFFIN");
    EXPECT_EQ(session_.functions()[17].code, 17);
}

TEST_F(ProgramTest, SettingsByArgumentAndByPrompt) {
    session_.add_action(HostAction::load());
    // A setting answers the value it had before the call. 300 is out of range and gives nil,
    // leaving 256; 16 then answers 256; nil as the argument only reads, and answers 16; the string
    // is refused with nil.
    call(kRigamut, {HostValue::make_short(300)});
    call(kRigamut, {HostValue::make_short(16)});
    call(kRigamut, {HostValue::make_marker(RV_NIL)});
    call(kRigamut, {HostValue::make_string("x")});
    call(kRiaspect, {HostValue::make_real(2.5)});
    // An integer is accepted for this real setting: the call answers the old 2.5 and not nil.
    call(kRiaspect, {HostValue::make_short(3)});
    call(kRigamut);  // answered 0: out of range
    call(kRigamut);  // answered 32
    call(kRiedge, {HostValue::make_short(40)});
    session_.add_action(HostAction::unload());
    session_.add_action(HostAction::load());  // resets every setting
    call(kRigamut, {HostValue::make_marker(RV_NIL)});
    call(kRiedge, {HostValue::make_marker(RV_NIL)});
    // These serve the two calls of kRigamut without an argument, in order. Calls that carry an
    // argument use up no answer.
    model_.add_answer(PromptAnswer::of(std::int32_t{0}));
    model_.add_answer(PromptAnswer::of(std::int32_t{32}));
    run_program();

    const std::vector<HostList>& results = session_.results();
    const HostList kNil;  // nil arrives as an empty answer
    // Every answer the program sends is recorded; the host takes the last one of a call. A
    // prompted setting answers its value, then "quiet" so that the command line echoes nothing.
    ASSERT_EQ(results.size(), 13u);
    EXPECT_EQ(results[0], kNil);
    EXPECT_EQ(results[1], HostList{HostValue::make_short(256)});
    EXPECT_EQ(results[2], HostList{HostValue::make_short(16)});
    EXPECT_EQ(results[3], kNil);
    EXPECT_EQ(results[4], HostList{HostValue::make_real(0.0)});
    // The first prompted call was given 0 and yields nil, then quiet; the second was given 32 and
    // yields the old 16, then quiet. That makes 13 results from 11 calls.
    EXPECT_EQ(results[5], HostList{HostValue::make_real(2.5)});
    EXPECT_EQ(results[6], kNil);
    EXPECT_EQ(results[7], HostList{HostValue::make_marker(RV_QUIET)});
    EXPECT_EQ(results[8], HostList{HostValue::make_short(16)});
    EXPECT_EQ(results[9], HostList{HostValue::make_marker(RV_QUIET)});
    // The edge setting was 0 before it became 40. After the second load the gamut reads 256 and
    // not 32, and the edge reads 0 and not 40.
    EXPECT_EQ(results[10], HostList{HostValue::make_short(0)});
    EXPECT_EQ(results[11], HostList{HostValue::make_short(256)});
    EXPECT_EQ(results[12], HostList{HostValue::make_short(0)});
    EXPECT_TRUE(printed("out of range"));
    EXPECT_TRUE(printed("needs an integer"));
    EXPECT_TRUE(printed("from 8 to 256"));
    EXPECT_EQ(session_.functions().size(), 36u) << "both loads defined the names";
}

// The settings serve twice: they are sent to the program by its own commands and given to
// nearest() to work out the expected colours.
struct ImportCase {
    const char* name;
    int command;
    const char* encode;  // in.ppm to the typed name's file
    const char* typed;
    const char* decode;
    PxtSettings settings;
};

// "pic" is typed without an extension for GIF and TIFF, so the program has to find pic.gif and
// pic.tif; the PCX name is typed in full. Settings not named here keep their defaults.
const ImportCase kImports[] = {
    {"gif", kGifin, "ppmtogif in.ppm > pic.gif", "pic", "giftopnm pic.gif", {}},
    {"pcx_gamut_background_aspect",
     kPcxin,
     "ppmtopcx -8bit in.ppm > pic.pcx",
     "pic.pcx",
     "pcxtoppm pic.pcx",
     {.gamut = 8, .background = 7, .aspect = 2.0}},
    {"tiff_grey_threshold",
     kTiffin,
     "pnmtotiff in.ppm > pic.tif",
     "pic",
     "tifftopnm pic.tif",
     {.threshold = 100, .grey = 1}},
};

class ImportTest : public ProgramTest, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(ImportTest, SolidsGiveTheNearestHostColourOfEachPixel) {
    const ImportCase& c = GetParam();
    const int cols = 12, rows = 9;
    // The step 5 is odd, so the 108 pixels get 108 different indices modulo 256, and a swapped or
    // shifted pixel shows.
    write_ppm("in.ppm", cols, rows,
              [](int row, int col) { return test_colour((row * cols + col) * 5 % 256); });
    ASSERT_TRUE(run(c.encode));
    const RgbImage source = netpbm_image(c.decode);

    // Loading resets the settings, so it must come first, and the import must come after all the
    // settings it is to use.
    session_.add_action(HostAction::load());
    call(kRigamut, {HostValue::make_short(c.settings.gamut)});
    call(kRibackg, {HostValue::make_short(c.settings.background)});
    call(kRiaspect, {HostValue::make_real(c.settings.aspect)});
    call(kRigrey, {HostValue::make_short(c.settings.grey)});
    call(kRithresh, {HostValue::make_short(c.settings.threshold)});
    call(c.command);
    // The answers are used in the order of the prompts: file name, position, scale.
    model_.add_answer(PromptAnswer::of(std::string(c.typed)));
    model_.add_answer(PromptAnswer::of(quillhost::model::Point{5, 5, 0}));  // MOVE's pause
    model_.add_answer(PromptAnswer::of(2.0));                               // SCALE's pause
    run_program();

    // The scale of 2 and the move act on the reference and not on the block's own members, so the
    // SOLIDs can still be read in unscaled cells.
    expect_nearest_colours(source, c.settings);
    ASSERT_GE(model_.commands().size(), 2u);
    EXPECT_EQ(model_.commands()[0].words[0], "\"_.MOVE\"");
    EXPECT_EQ(model_.commands()[1].words[0], "\"_.SCALE\"");
    // No answer left over shows that the name, the position and the scale were all asked for.
    EXPECT_EQ(model_.answers_left(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Imports, ImportTest, ::testing::ValuesIn(kImports),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramTest, EdgeDetectionDrawsOnlyColourSeven) {
    // A white square on black: its outline is the edge.
    write_ppm("in.ppm", 10, 10, [](int row, int col) {
        // A 4 x 4 square in rows and columns 3 to 6. It ends well above rows 8 and 9, which the
        // filter leaves as plain grey; they are black here and map to 0.
        const bool inside = row >= 3 && row <= 6 && col >= 3 && col <= 6;
        return inside ? PxtRgb{255, 255, 255} : PxtRgb{0, 0, 0};
    });
    ASSERT_TRUE(run("ppmtogif in.ppm > edge.gif"));
    session_.add_action(HostAction::load());
    call(kRiedge, {HostValue::make_short(100)});
    call(kGifin);
    model_.add_answer(PromptAnswer::of(std::string("edge")));
    model_.add_answer(PromptAnswer::of(quillhost::model::Point{0, 0, 0}));
    model_.add_answer(PromptAnswer::of(1.0));
    run_program();
    const std::vector<int> drawn = rasterise(inserted_block(), 10, 10, 1.0);
    int edges = 0;
    for (int cell : drawn) {
        EXPECT_TRUE(cell == 0 || cell == 7);
        edges += cell == 7;
    }
    EXPECT_GT(edges, 8);
    // Row 4, column 4 has white on all eight sides, so there is no step in brightness around it.
    EXPECT_EQ(drawn[4 * 10 + 4], 0) << "the inside of the square has no edge";
}

TEST_F(ProgramTest, TheFrameCarriesTheTypedNameAndIsPlacedByTheUser) {
    write_ppm("in.ppm", 5, 1, [](int, int col) { return test_colour(col * 40); });
    ASSERT_TRUE(run("ppmtogif in.ppm > row.gif"));
    session_.add_action(HostAction::load());
    call(kGifin);
    model_.add_answer(PromptAnswer::of(std::string("row.gif")));
    model_.add_answer(PromptAnswer::of(quillhost::model::Point{0, 0, 0}));
    model_.add_answer(PromptAnswer::of(1.0));
    run_program();

    const std::string image_block = inserted_block();
    std::string frame_block;
    // An import leaves two blocks, the image and its frame, so the one that the reference does not
    // name is the frame.
    for (const std::string& name : model_.drawing().block_names()) {
        if (name != image_block) frame_block = name;
    }
    std::vector<std::string> types;
    std::string label;
    for (EntityRef entity : model_.drawing().block_members(frame_block)) {
        types.push_back(model_.drawing().entity(entity)->type());
        if (types.back() == "TEXT") label = quillhost::model::group_text(data(entity), 1);
    }
    // The frame is a polyline of four corners followed by the label, and it holds no SOLID: the
    // picture is in the other block only.
    EXPECT_EQ(types, (std::vector<std::string>{"BLOCK", "POLYLINE", "VERTEX", "VERTEX", "VERTEX",
                                               "VERTEX", "SEQEND", "TEXT", "ENDBLK"}));
    EXPECT_EQ(label, "row.gif");
    ASSERT_EQ(model_.commands().size(), 2u);
    const std::vector<std::string>& scale = model_.commands()[1].words;
    ASSERT_EQ(scale.size(), 7u);
    // "_R" picks the reference option of SCALE, and the 1 after it is the reference length.
    EXPECT_EQ(scale[4], "\"_R\"");
    EXPECT_EQ(scale[5], "1");
}

TEST_F(ProgramTest, ATiledTiffIsRefusedAsTiled) {
    // The file is written with the TIFF library itself. The two tile tags make it tiled: 32 x 32
    // pixels in four tiles of 16 x 16.
    TIFF* tiff = TIFFOpen(dir_.path("tiled.tif").c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    dir_.leave("tiled.tif");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 32);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 32);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 16);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, 16);
    std::uint8_t tile[16 * 16] = {};
    for (std::uint32_t y = 0; y < 32; y += 16) {
        for (std::uint32_t x = 0; x < 32; x += 16) TIFFWriteTile(tiff, tile, x, y, 0, 0);
    }
    // Closing writes the directory of the file, so it must be done before the program opens it.
    TIFFClose(tiff);
    session_.add_action(HostAction::load());
    call(kTiffin);
    model_.add_answer(PromptAnswer::of(std::string("tiled")));
    run_program();
    EXPECT_TRUE(printed("TIFF: tiled images are not supported."));
    // The library complains about scanlines when a tiled file is read line by line, so this word
    // would show that the reader had gone on instead of refusing at once.
    EXPECT_FALSE(printed("scanline"));
    EXPECT_TRUE(model_.drawing().main_list().empty());
}

TEST_F(ProgramTest, MissingAndBadFilesMakeNothing) {
    // Seven bytes: the signature and one byte of the screen descriptor, so the header itself is
    // cut short.
    dir_.write("bad.gif", "GIF89a\x01");
    session_.add_action(HostAction::load());
    call(kGifin);
    call(kGifin);
    // One answer per call is enough, because a failed import never gets as far as asking for
    // position and scale.
    model_.add_answer(PromptAnswer::of(std::string("nosuch")));
    model_.add_answer(PromptAnswer::of(std::string("bad")));
    run_program();
    EXPECT_TRUE(printed("nosuch.gif not found"));
    EXPECT_TRUE(printed("Cannot import"));
    EXPECT_TRUE(model_.drawing().main_list().empty());
}

// The program in its own process, started by the host side of the link: a GIF imported.
TEST_F(ProgramTest, TheProgramStartedByTheHostImportsAGif) {
    const int cols = 16, rows = 10;
    // The step 3 is odd, so all 160 pixels differ; rows left in their interlaced order would not
    // match.
    write_ppm("in.ppm", cols, rows,
              [](int row, int col) { return test_colour((row * cols + col) * 3 % 256); });
    ASSERT_TRUE(run("ppmtogif -interlace in.ppm > logo.gif"));
    const RgbImage source = netpbm_image("giftopnm logo.gif");

    HostSession::Options options;
    options.program_path = PIXTREL_PROGRAM;
    // A session of its own in place of session_, so the prompt answers and the file lookup have to
    // be installed again. The model behind them is the same, and the drawing is read from it as in
    // the other tests.
    HostSession remote(options);
    answers_.install(remote);
    answer_file_lookups(remote);
    remote.add_action(HostAction::load());
    remote.add_action(HostAction::call(kGifin, {}));
    remote.add_action(HostAction::terminate());
    model_.add_answer(PromptAnswer::of(std::string("logo")));
    model_.add_answer(PromptAnswer::of(quillhost::model::Point{1, 1, 0}));
    model_.add_answer(PromptAnswer::of(3.0));

    auto host = quillhost::LinkHost::start(PIXTREL_PROGRAM, remote, {});
    ASSERT_TRUE(host.ok());
    const bool left = (*host)->serve_until_left();
    // A program that has not left is killed before the assertion, because the assertion returns at
    // once and would leave the process running.
    if (!left && (*host)->program().alive()) {
        ::kill(static_cast<pid_t>((*host)->program().id()), SIGKILL);
    }
    ASSERT_TRUE(left);
    EXPECT_TRUE((*host)->wait_for_end());
    EXPECT_EQ(remote.functions().size(), 18u);
    expect_nearest_colours(source, PxtSettings{});
}

}  // namespace
}  // namespace pixtrel::testing
