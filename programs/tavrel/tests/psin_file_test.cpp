// The EPS reader: where the PostScript section lies (binary header or none), which lines it
// yields, the "%!" and bounding-box facts, and damaged files read without harm.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "programs/tavrel/psin_file.h"
#include "testing/temp_dir.h"

namespace {

// A DOS EPS: the header, `before` bytes, the section, then a trailer; offset and length as
// given (by default those of the section).
std::string dos_eps(const std::string& section, std::int64_t offset = -1,
                    std::int64_t length = -1) {
    // These 12 bytes follow the 30-byte header, so the section starts at 42 by default and a
    // reader that ignored the declared offset would meet junk first.
    const std::string before = "junk before\n";
    const std::uint32_t at = static_cast<std::uint32_t>(offset < 0 ? 30 + before.size() : offset);
    const std::uint32_t size = static_cast<std::uint32_t>(length < 0 ? section.size() : length);
    std::string bytes = "\xC5\xD0\xD3\xC6";
    // Both numbers go in least significant byte first, whatever the machine's own order: the
    // default offset 42 becomes 2A 00 00 00.
    for (std::uint32_t value : {at, size}) {
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<char>((value >> (8 * k)) & 0xFF));
    }
    // Signature and two numbers take 12 bytes; the padding to exactly 30 is what makes the default
    // offset of 42 true.
    bytes.resize(30, '\0');  // the rest of the header: preview offsets and checksum
    return bytes + before + section + "trailer after\n";
}

// When the section does not open, facts keep their defaults and lines stays empty.
struct Read {
    bool opened = false;
    PsFigureFacts facts;
    std::vector<std::string> lines;
};

// The caller's folder is used so that a long series of figures can overwrite one file. The scan
// runs before the lines are read, and the tests still expect the "%!" line first, so the scan has
// to leave the reader at the section's start.
Read read_figure(quill::testing::TempDir& dir, const std::string& bytes) {
    std::FILE* file = std::fopen(dir.write("figure.eps", bytes).c_str(), "rb");
    Read read;
    PsReader reader{file, 0, 0};
    read.opened = ps_open_section(reader);
    if (read.opened) {
        read.facts = ps_scan_figure(reader);
        char line[kPsLineSize];
        while (ps_read_line(reader, line, sizeof line) != nullptr) read.lines.push_back(line);
    }
    std::fclose(file);
    return read;
}

Read read_figure(const std::string& bytes) {
    quill::testing::TempDir dir;
    return read_figure(dir, bytes);
}

const std::string kSection = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 200 100\nshowpage\n";

TEST(PsinFile, TheSectionIsTheWholeFileOrWhatTheHeaderDeclares) {
    const Read plain = read_figure(kSection);
    ASSERT_TRUE(plain.opened);
    EXPECT_EQ(plain.lines, (std::vector<std::string>{"%!PS-Adobe-3.0 EPSF-3.0",
                                                     "%%BoundingBox: 0 0 200 100", "showpage"}));

    const Read dos = read_figure(dos_eps(kSection));
    ASSERT_TRUE(dos.opened);
    EXPECT_EQ(dos.lines, plain.lines) << "neither the bytes before nor those after are read";
    EXPECT_TRUE(dos.facts.postscript);
    ASSERT_TRUE(dos.facts.box_found);
    EXPECT_EQ(dos.facts.box[2], 200);
    EXPECT_EQ(dos.facts.box[3], 100);

    // The offset 42 added to this length gives 0x8000001A, just past the largest signed 32-bit
    // number, so the sum has to be formed in a wider or unsigned type.
    const Read long_length = read_figure(dos_eps(kSection, -1, 0x7FFFFFF0));
    ASSERT_TRUE(long_length.opened);
    EXPECT_EQ(long_length.lines.back(), "trailer after") << "a length past the end reads to it";

    // In 32 bits 42 + 0xFFFFFFFF would wrap to 41, an end that lies before the start.
    const Read huge = read_figure(dos_eps(kSection, -1, 0xFFFFFFFF));
    EXPECT_TRUE(huge.opened) << "offset + length beyond 32 bits";

    // The whole file is only 116 bytes: 42 before the section, 60 in it and 14 after.
    EXPECT_FALSE(read_figure(dos_eps(kSection, 100000)).opened) << "an offset past the end";
}

TEST(PsinFile, FactsOfTheSection) {
    // The ury column counts only in rows where box_found is true.
    struct Case {
        const char* text;
        bool postscript;
        bool box_found;
        double ury;
    };
    const std::string long_line(512, 'x');
    // The first usable box after "%!" wins, so 1 2 3 4 followed by 5 6 7 8 gives 4. An "(atend)"
    // or out-of-range box does not end the search: after 1e300 the next line still gives 20.
    const Case cases[] = {
        {"%%BoundingBox: 0 0 1 1\nshowpage\n", false, false, 0},  // no "%!"
        {"junk\n%!PS\n%%BoundingBox: (atend)\nx\n%%BoundingBox: 1 2 3 4\n", true, true, 4},
        {"%%BoundingBox: 1 2 3 4\n%!PS\n", true, false, 0},  // a box before "%!" is not one
        {"%!PS\n%%BoundingBox: 0 0 nan 5\n", true, false, 0},
        {"%!PS\n%%BoundingBox: 0 0 1e300 5\n", true, false, 0},
        {"%!PS\n%%BoundingBox: 0 0 10 1e300\n%%BoundingBox: 0 0 10 20\n", true, true, 20},
        {"%!PS\n%%BoundingBox: 1 2 3 4\n%%BoundingBox: 5 6 7 8\n", true, true, 4},
        {"%!PS\r\n%%BoundingBox: 0 0 4 9\r\n", true, true, 9},
    };
    for (const Case& c : cases) {
        const Read read = read_figure(c.text);
        EXPECT_EQ(read.facts.postscript, c.postscript) << c.text;
        EXPECT_EQ(read.facts.box_found, c.box_found) << c.text;
        if (c.box_found) {
            EXPECT_EQ(read.facts.box[3], c.ury) << c.text;
        }
    }
    // The "%!" line is there, yet one line of 512 characters is enough to refuse the whole figure.
    const Read too_long = read_figure("%!PS\n" + long_line + "\n");
    EXPECT_FALSE(too_long.facts.postscript) << "a line the figure cannot store whole";
    const Read longest = read_figure("%!PS\n" + long_line.substr(1) + "\n");
    EXPECT_TRUE(longest.facts.postscript) << "511 characters fit";
}

TEST(PsinFile, TruncatedAndCorruptedFilesAreReadWithoutHarm) {
    const std::string good = dos_eps(kSection);
    std::vector<std::string> corpus;
    // Sizes run from 0 to one less than the full length, so the empty file is in the corpus and
    // the undamaged one is not.
    for (std::size_t size = 0; size < good.size(); ++size) corpus.push_back(good.substr(0, size));
    for (std::size_t at = 0; at < good.size(); ++at) {
        // Four values at each of 116 positions give 464 files beside the 116 truncated ones. 0x0A
        // splits a line, and 0x80 and 0xFF are negative where char is signed.
        for (unsigned char value : {0x00, 0xFF, 0x0A, 0x80}) {
            std::string bad = good;
            bad[at] = static_cast<char>(value);
            corpus.push_back(bad);
        }
    }
    quill::testing::TempDir dir;
    for (const std::string& bytes : corpus) {
        const Read read = read_figure(dir, bytes);
        // Whether a damaged file opens is left free, since damage to the text alone leaves a
        // usable header; only the line limit must hold.
        for (const std::string& line : read.lines) EXPECT_LT(line.size(), 512u);
    }
}

}  // namespace
