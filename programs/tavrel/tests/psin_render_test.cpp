// C:PSIN in quillhost with the PostScript application qmrkps, on EPS files that ghostscript and
// epstool make: the figure written back, its PostScript reassembled and rendered by ghostscript
// as the original is, the renderer's other answers, and the renderer loaded only for the call.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace {

using nlohmann::json;

// A small PostScript program of many short lines: its EPS spreads over several ATTDEFs.
constexpr const char* kProgram =
    "%!PS\n0 1 299 { dup 7 mul 200 mod exch 11 mul 100 mod moveto 3 3 rlineto stroke } for\n"
    "showpage\n";

// Layer 0 carries flag 4, locked, so each placement meets a locked layer; the script's last query
// expects the same flags back after all imports, the failed ones included.
constexpr const char* kDrawing = R"({ "format": "quill-drawing", "version": 1,
  "variables": { "CLAYER": "0", "FILEDIA": 0 },
  "tables": { "LAYER": [ [[2, "0"], [70, 4], [62, 7], [6, "CONTINUOUS"]] ] },
  "entities": [] })";

// The import of each file with arguments, then the renderer's other answers.
constexpr const char* kScript = R"((appload "tavrel")
(c:psin "figure" '(0.0 0.0 0.0) 1.0)
(c:psdrag 1)
(c:psin "preview" '(0.0 0.0 0.0) 1.0)
(applist)
(setq QMRKPS_REPLY "cancel")
(c:psin "box" '(0.0 0.0 0.0) 1.0)
(setq QMRKPS_REPLY 3)
(c:psin "box" '(0.0 0.0 0.0) 1.0)
(setq QMRKPS_REPLY "shape")
(c:psin "box" '(0.0 0.0 0.0) 1.0)
(c:psdrag 0)
(tblsearch "LAYER" "0")
= ((0 . "LAYER") (2 . "0") (70 . 4) (62 . 7) (6 . "CONTINUOUS"))
(appunload "tavrel")
)";

// The output of the script's statement `statement`: the transcript's lines after it up to the
// next statement.
std::string output_of(const std::string& transcript, const std::string& statement) {
    // Only the first occurrence is found, so a statement the script repeats, such as the import of
    // "box", gives the output of its first run.
    const std::size_t at = transcript.find("Command: " + statement + "\n");
    if (at == std::string::npos) return {};
    // The 10 is the nine characters of "Command: " and the newline: for "(applist)", also nine
    // long, the output starts 19 characters after the match.
    const std::size_t from = at + statement.size() + 10;
    const std::size_t to = transcript.find("Command: ", from);
    return transcript.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// Error output is merged into the result so that a failure shows it. A non-zero status fails the
// test without stopping it, and the caller still gets the text.
std::string shell(const std::string& command) {
    const auto result = quill::testing::run_command(command + " 2>&1");
    EXPECT_EQ(result.status, 0) << command << "\n" << result.output;
    return result.output;
}

// Binary mode keeps the image bytes exact for the comparison; a file that cannot be opened reads
// as an empty string.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// At 36 dots an inch a PostScript unit is half a pixel, which keeps the images small. Cropping to
// the bounding box makes the result independent of the page size.
std::string render(const std::string& eps, const std::string& ppm) {
    shell("gs -q -dBATCH -dNOPAUSE -dSAFER -dEPSCrop -r36 -sDEVICE=ppmraw -sOutputFile=" + ppm +
          " " + eps);
    return read_file(ppm);
}

// The pointer leads into the caller's JSON and lives only as long as that; a code that occurs
// twice gives its first group.
const json* find_group(const json& groups, int code) {
    for (const json& group : groups) {
        if (group[0] == code) return &group[1];
    }
    return nullptr;
}

TEST(PsinRender, FiguresOfGhostscriptKeepTheirPostScriptAndTheRendererAnswersAreHandled) {
    quill::testing::TempDir dir;
    dir.write("figure.ps", kProgram);
    shell("cd " + dir.path() +
          " && gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=eps2write -sOutputFile=figure.eps "
          "figure.ps");
    // With a TIFF preview the file gets the binary DOS header, so this import must find the
    // section through it. The PostScript inside is still that of figure.eps, and one original
    // image serves for both.
    shell("cd " + dir.path() +
          " && epstool --quiet --add-tiff-preview --device tiffg3 figure.eps preview.eps");
    dir.write("box.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 200 100\n");
    dir.write("drawing.json", kDrawing);
    dir.write("psin.script", kScript);
    const std::string transcript = shell(std::string(QUILLHOST) + " --programs " + TAVREL_DIR +
                                         ":" + QMRKPS_DIR + " --out " + dir.path("out.json") + " " +
                                         dir.path("drawing.json") + " " + dir.path("psin.script"));
    // The renderer's other answers: each import fails with its message and tavrel goes on.
    const std::size_t cancel = transcript.find("Rendering cancelled.");
    // The search starts at the cancellation, so this message must come from a later import. If the
    // cancellation was not found, this search fails as well.
    const std::size_t failed = transcript.find("The PostScript figure could not be drawn.", cancel);
    const std::size_t shape = transcript.find("The renderer's answer is malformed ( ex psin 172).");
    EXPECT_NE(cancel, std::string::npos) << transcript;
    EXPECT_NE(failed, std::string::npos);
    EXPECT_NE(shape, std::string::npos);
    // The answer is the previous mode, the 1 that (c:psdrag 1) set earlier in the script.
    EXPECT_NE(output_of(transcript, "(c:psdrag 0)").find("1\n"), std::string::npos)
        << "tavrel still answers after the malformed reply";
    EXPECT_EQ(output_of(transcript, "(applist)"), "(\"tavrel\")\n")
        << "qmrkps unloaded after the call";

    const json drawing = json::parse(read_file(dir.path("out.json")));
    std::vector<json> inserts;
    for (const json& entity : drawing["entities"]) {
        if (entity["groups"][0][1] == "INSERT") inserts.push_back(entity);
    }
    // Five imports run and three get a bad reply, which leaves the figure and the preview.
    ASSERT_EQ(inserts.size(), 2u) << "the failed imports were undone:\n" << transcript;
    const std::string original = render(dir.path("figure.eps"), dir.path("original.ppm"));
    for (const json& insert : inserts) {
        const std::string block = *find_group(insert["groups"], 2);
        std::string program;
        int lines = 0;
        int attdefs = 0;
        for (const json& member : drawing["blocks"]) {
            if (member["name"] != block) continue;
            for (const json& entity : member["entities"]) {
                const std::string type = entity["groups"][0][1];
                lines += type == "LINE";
                if (type != "ATTDEF") continue;
                ++attdefs;
                const json& data = entity["xdata"]["QUILLMARK_POSTSCRIPT_FIGURE"];
                // Two groups before the program lines and two after them are skipped: with six
                // groups k takes 2 and 3. Writing k + 2 < size avoids an unsigned underflow when
                // there are fewer than two.
                for (std::size_t k = 2; k + 2 < data.size(); ++k) {
                    // The groups hold lines without their ends, so the newline is put back.
                    program += data[k][1].get<std::string>() + "\n";
                }
            }
        }
        EXPECT_EQ(lines, 4) << "the inserted block is the rendered one";
        EXPECT_GT(attdefs, 10);
        // Without its first character the block name gives plain file names such as U1.eps.
        dir.write(block.substr(1) + ".eps", program);
        // The images are compared, not the texts: the reassembled program has to draw the same,
        // even if its line ends differ from the file's.
        EXPECT_EQ(render(dir.path(block.substr(1) + ".eps"), dir.path(block.substr(1) + ".ppm")),
                  original)
            << block;
    }
    dir.leave("original.ppm");
    for (const char* name : {"U1.ppm", "U2.ppm", "U3.ppm"}) dir.leave(name);
    for (const char* name :
         {"U1.eps", "U2.eps", "U3.eps", "out.json", "figure.eps", "preview.eps"}) {
        dir.leave(name);
    }
}

}  // namespace
