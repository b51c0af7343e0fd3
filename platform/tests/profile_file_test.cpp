// Profile files: values, defaults and key lists cut to the caller's buffer, numbers, writing
// that makes files and sections and deletes keys and sections, and Python's configparser
// reading what we write and the reverse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/profile_file.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace platform {
namespace {

// Runs the profile functions against real files in a directory of the test's own. SetUp points
// QUILL_PROFILE_DIR at that directory, so the bare name "test.ini" is looked up there, and the
// read helper sends string lookups through a buffer with a guard byte behind it. A test puts
// content in through dir_ or through write_private_profile_string and then checks it from the
// other side, by lookup, by the raw file text or through Python.
class ProfileFile : public ::testing::Test {
  protected:
    // The variable belongs to the whole process, so TearDown has to remove it; otherwise later
    // tests would resolve names in a directory of this one.
    void SetUp() override { setenv("QUILL_PROFILE_DIR", dir_.path().c_str(), 1); }
    void TearDown() override { unsetenv("QUILL_PROFILE_DIR"); }

    // Returns just the bytes that were reported as copied, so a wrong count shows up as a wrong
    // string as well.
    std::string read(const char* section, const char* key, std::uint32_t size = 64,
                     std::uint32_t* copied = nullptr) {
        // One byte more than the callee is told about: the last 'X' must still be there
        // afterwards.
        std::vector<char> buffer(size + 1, 'X');
        const std::uint32_t n =
            get_private_profile_string(section, key, "dflt  ", buffer.data(), size, "test.ini");
        if (copied != nullptr) *copied = n;
        EXPECT_EQ(buffer[size], 'X') << "written past the size";
        // The count of a key list leaves out the last closing zero, so one byte more is taken:
        // keys ab and cd give a count of 6 and a string of 7 bytes.
        return std::string(buffer.data(), key == nullptr ? n + 1 : n);
    }

    quill::testing::TempDir dir_;
};

TEST_F(ProfileFile, ReadsValuesCaseBlindAndCutsThemToTheBuffer) {
    dir_.write("test.ini",
               "; a comment\n[Render]\n  Driver = vexlist \nQuoted=\"a b\"\nDepth=-24x\n"
               "Word=abc\n[other]\ndriver=no\n");
    struct Case {
        const char* section;
        const char* key;
        std::uint32_t size;
        std::string value;
        std::uint32_t copied;
    };
    // The count leaves out the closing zero: size 4 cuts vexlist to vex with a count of 3, and
    // size 3 cuts the default to df with a count of 2.
    const std::vector<Case> cases = {
        {"render", "DRIVER", 64, "vexlist", 7}, {"Render", "Quoted", 64, "a b", 3},
        {"Render", "Driver", 4, "vex", 3},     // cut, with its zero
        {"Render", "Missing", 64, "dflt", 4},  // the default without trailing blanks
        {"Missing", "Driver", 3, "df", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        std::uint32_t copied = 0;
        EXPECT_EQ(read(c.section, c.key, c.size, &copied), c.value);
        EXPECT_EQ(copied, c.copied);
    }
    // Reading a number stops at the first character that does not fit, so -24x gives -24. Text
    // without digits gives 0; the default of 7 is for a missing key only.
    EXPECT_EQ(get_private_profile_int("Render", "Depth", 7, "test.ini"), -24);
    EXPECT_EQ(get_private_profile_int("Render", "Word", 7, "test.ini"), 0);
    EXPECT_EQ(get_private_profile_int("Render", "None", 7, "test.ini"), 7);
}

TEST_F(ProfileFile, ListsTheKeysOfASectionCutWithTwoZeros) {
    dir_.write("test.ini", "[s]\nab=1\ncd=2\n");
    std::uint32_t copied = 0;
    // The length is given because the expected bytes contain zeros, which would end an ordinary
    // string early.
    EXPECT_EQ(read("S", nullptr, 64, &copied), std::string("ab\0cd\0\0", 7));
    EXPECT_EQ(copied, 6u);
    // The count of 3 takes in the zero after ab; read adds one byte more, the first of the two
    // closing zeros.
    EXPECT_EQ(read("S", nullptr, 5, &copied), std::string("ab\0\0", 4));  // 3 bytes, 2 zeros
    EXPECT_EQ(copied, 3u);
}

TEST_F(ProfileFile, WritesMakeTheFileAndSectionAndDeleteKeysAndSections) {
    ASSERT_EQ(write_private_profile_string("Qmrk", "Path", "C:\\qmrk", "test.ini"),
              Win32Error::kSuccess);
    dir_.leave("test.ini");
    // The section is found whatever its case, so this adds to [Qmrk] instead of making a second
    // section.
    ASSERT_EQ(write_private_profile_string("QMRK", "Size", "3", "test.ini"), Win32Error::kSuccess);
    ASSERT_EQ(write_private_profile_string("qmrk", "PATH", "D:\\", "test.ini"),
              Win32Error::kSuccess);
    ASSERT_EQ(write_private_profile_string("Gone", "k", "v", "test.ini"), Win32Error::kSuccess);
    EXPECT_EQ(read("Qmrk", "Path"), "D:\\");
    ASSERT_EQ(write_private_profile_string("Qmrk", "Size", nullptr, "test.ini"),
              Win32Error::kSuccess);
    // A null value removed one key above; with the key null too, the whole section goes.
    ASSERT_EQ(write_private_profile_string("Gone", nullptr, nullptr, "test.ini"),
              Win32Error::kSuccess);
    // Comparing the whole file shows that the first spelling of section and key is kept although
    // later writes used others, and that the deletions left no blank lines.
    EXPECT_EQ(dir_.read("test.ini"), "[Qmrk]\nPath=D:\\\n");
}

TEST_F(ProfileFile, ConfigparserReadsOursAndWeReadItsFiles) {
    ASSERT_EQ(write_private_profile_string("Lucenta", "Width", "640", "ours.ini"),
              Win32Error::kSuccess);
    ASSERT_EQ(write_private_profile_string("Lucenta", "Name", "Ventana gráfica", "ours.ini"),
              Win32Error::kSuccess);
    dir_.leave("ours.ini");
    // The opening shared by both scripts. The shell sees the script in double quotes, so the
    // Python inside uses single ones, and interpolation is off so that a percent sign in a value
    // has no special meaning.
    const std::string python =
        "python3 -c \"import configparser,sys; c=configparser.ConfigParser("
        "interpolation=None); c.read(sys.argv[1], encoding='utf-8'); ";
    const auto theirs = quill::testing::run_command(
        python + "print(c['Lucenta']['width'], c['Lucenta']['name'])\" '" + dir_.path("ours.ini") +
        "'");
    ASSERT_EQ(theirs.status, 0);
    // configparser turns option names into lower case, which is why Width is asked for as width.
    EXPECT_EQ(theirs.output, "640 Ventana gráfica\n");

    const auto written =
        quill::testing::run_command(python +
                                    "c['Render']={'Driver':'vexlist','Depth':'8'}; "
                                    "c.write(open(sys.argv[1],'w'))\" '" +
                                    dir_.path("theirs.ini") + "'");
    ASSERT_EQ(written.status, 0);
    dir_.leave("theirs.ini");
    std::vector<char> buffer(16);
    // configparser writes "driver = vexlist", in lower case with blanks around the equals sign, so
    // the lookup must trim them.
    get_private_profile_string("render", "driver", "", buffer.data(), 16, dir_.path("theirs.ini"));
    EXPECT_STREQ(buffer.data(), "vexlist");
    EXPECT_EQ(get_private_profile_int("Render", "depth", 0, dir_.path("theirs.ini")), 8);
}

}  // namespace
}  // namespace platform
