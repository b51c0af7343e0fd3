// Every way a source can be refused: the parser's syntax errors and the writer's format rules,
// each with the line it names.
#include <gtest/gtest.h>

#include <string>

#include "tools/xmxc/tests/test_support.h"

namespace xmx::testing {
namespace {

// Feeds faulty sources to compile() and checks that no bytes come back and that the error text
// opens with the expected line number and words. The faults sit in one table, walked by a single
// loop, so a new refusal needs a new row and no new code. Small helpers build the sources that are
// too long to write out. A second test takes the other side of many of the same limits: it
// compiles the largest accepted values and reads two header numbers back from the block.
struct ErrorCase {
    const char* name;
    // A std::string, unlike its neighbours, because some rows are joined at run time from long
    // runs of characters; the other two fields point at literals.
    std::string source;
    const char* error;  // the start of the expected error text, line included
};

// A count of 0 gives an empty string. The separator has to be part of the text: " 1" taken 3 times
// gives " 1 1 1", three unit values.
std::string repeated(std::string_view text, std::size_t count) {
    std::string result;
    for (std::size_t i = 0; i < count; ++i) result += text;
    return result;
}

// The numbers run from 1 without a gap, as the parser demands, and kind=7 stands without any byte
// after it, so the messages have empty bodies and the source tests the message count, not a size
// limit. A count of 2 gives "module 0", "1 kind=7", "2 kind=7".
std::string many_messages(std::size_t count) {
    std::string source = "module 0\n";
    for (std::size_t n = 1; n <= count; ++n) source += std::to_string(n) + " kind=7\n";
    return source;
}

TEST(SourceErrors, EachIsReportedWithItsLine) {
    const ErrorCase cases[] = {
        // Statements.
        {"unknown statement", "module 0\nmessage 1 \"a\"\n", "line 2: unknown statement 'message'"},
        {"string first", "\"text\"\n", "line 1: a statement starts with a keyword"},
        {"header after module", "module 0\ncharset \"x\"\n",
         "line 2: 'charset': header statements come before"},
        {"header twice", "name \"a\"\n\nname \"b\"\n",
         "line 3: 'name' given twice (first on line 1)"},
        {"trailing word", "module 0\n1 \"a\" extra\n", "line 2: unexpected 'extra' at the end"},
        {"trailing string", "version 1 \"x\"\n", "line 1: unexpected string at the end"},
        {"missing value", "description\n", "line 1: expected a quoted text"},
        {"word for text", "name EXAMPLE\n", "line 1: expected a quoted text, found 'EXAMPLE'"},
        // Strings.
        {"bad escape", "module 0\n1 \"a\\qb\"\n", "line 2: bad escape \\q"},
        {"short hex escape", "module 0\n1 \"\\x4\"\n", "line 2: bad escape \\x"},
        {"escape at end", "module 0\n1 \"abc\\", "line 2: unterminated string"},
        {"unterminated string", "module 0\n1 \"abc\n", "line 2: unterminated string"},
        // Numbers.
        {"bad number", "module x1\n", "line 1: bad module id 'x1'"},
        {"bad hex number", "per-entry 0xg\n", "line 1: bad per-entry '0xg'"},
        {"number too large", "module 0\n1 kind=11 0x10000000000000000\n",
         "line 2: unit value '0x10000000000000000' is too large"},
        {"version above 16 bits", "version 65536\n", "line 1: version 65536 is out of range"},
        {"budget not a number", "budget some\n", "line 1: bad budget 'some'"},
        // Messages.
        {"message before module", "1 \"a\"\n", "line 1: message before the first 'module'"},
        {"first number not 1", "module 0\n2 \"a\"\n",
         "line 2: message number 2 where 1 is expected"},
        {"gap in numbers", "module 0\n1 \"a\"\n3 \"b\"\n",
         "line 3: message number 3 where 2 is expected"},
        {"numbers restart per module", "module 0\n1 \"a\"\nmodule 1\n2 \"b\"\n",
         "line 4: message number 2 where 1"},
        {"kind out of range", "module 0\n1 kind=256 \"a\"\n", "line 2: kind 256 is out of range"},
        {"kind twice", "module 0\n1 kind=2 kind=4 \"a\"\n", "line 2: 'kind' given twice"},
        {"pinned twice", "module 0\n1 pinned pinned \"a\"\n", "line 2: 'pinned' given twice"},
        {"text without string", "module 0\n1 kind=12\n", "line 2: expected a quoted text"},
        {"bytes as string", "module 0\n1 kind=7 \"ab\"\n",
         "line 2: expected a byte, found a string"},
        {"bad byte", "module 0\n1 kind=7 01 1ff\n", "line 2: bad byte '1ff'"},
        {"units as string", "module 0\n1 kind=9 \"ab\"\n",
         "line 2: expected a unit value, found a string"},
        {"unit above 16 bits", "module 0\n1 kind=9 1 0x10000\n",
         "line 2: a unit value does not fit"},
        {"unit above 32 bits", "module 0\n1 kind=10 0x100000000\n",
         "line 2: a unit value does not fit"},
        {"text too long for an entry", "module 0\n1 \"a\"\n2 \"" + std::string(32759, 'x') + "\"\n",
         "line 3: a record holds at most 32767 bytes, head included (message 0:2: 32768 bytes)"},
        {"units too long for an entry", "module 0\n1 kind=11" + repeated(" 1", 4096) + "\n",
         "line 2: a record holds at most 32767 bytes"},
        {"entry too long",
         "per-entry 2\nmodule 0\n1 \"" + std::string(20000, 'x') + "\"\n2 \"" +
             std::string(20000, 'y') + "\"\n",
         "line 3: a message-table entry holds at most 32767 bytes (message 0:1 to 2"},
        {"too many messages", many_messages(32768),
         "line 1: a module holds at most 32767 messages"},
        // Modules.
        {"module id too large", "module 32768\n", "line 1: module ids run from 0 to 32767"},
        {"module twice", "module 1\n1 \"a\"\nmodule 0\nmodule 1\n",
         "line 4: the module is declared twice (module 1, first on line 1)"},
        // Header fields.
        {"description too long", "description \"" + std::string(83, 'd') + "\"\n",
         "line 1: the description is longer than 82 bytes"},
        {"name too long", "name \"" + std::string(21, 'n') + "\"\n",
         "line 1: the name is longer than 20 bytes"},
        {"charset too long", "charset \"" + std::string(20, 'c') + "\"\n",
         "line 1: the charset name is longer than 19 bytes"},
        {"language too long", "language \"abcdefgh\"\n",
         "line 1: the language tag is longer than 7 bytes"},
        {"NUL in header text", "charset \"ab\\x00c\"\n", "line 1: a header text holds a NUL byte"},
        {"alpha mode 0", "alpha-mode 0\n", "line 1: the alphabetic mode is 1, 2 or 3"},
        {"alpha mode 4", "\nalpha-mode 4\n", "line 2: the alphabetic mode is 1, 2 or 3"},
        {"per-entry 0", "per-entry 0\n", "line 1: per-entry is at least 1"},
        {"budget reserved", "budget 0xFFFFFFFF\n",
         "line 1: the budget 4294967295 is reserved for none"},
        // Character table.
        {"char byte too large", "char 0x100\n", "line 1: character 0x100 is out of range"},
        {"char without byte", "char\n", "line 1: expected a byte value"},
        {"char field without value", "char 65 flags\n", "line 1: bad char field 'flags'"},
        {"char unknown field", "char 65 colour=1\n", "line 1: unknown char field 'colour'"},
        {"char field twice", "char 65 class=1 class=2\n", "line 1: char field 'class' given twice"},
        {"char flags above 16 bits", "char 65 flags=0x10000\n",
         "line 1: flags 0x10000 is out of range"},
        {"char partner not a byte", "char 65 partner=0x100\n",
         "line 1: a case partner is a byte value"},
        {"char class not a byte", "char 65 class=0x1FF\n",
         "line 1: a collating class is a byte value"},
        {"char twice", "char 65\nchar 0x41 class=3\n",
         "line 2: the character is given twice (byte 65)"},
    };
    for (const ErrorCase& c : cases) {
        // Adds the row's name to a failure message. The checks below are EXPECT, not ASSERT, so
        // one failing row does not hide the rows after it.
        SCOPED_TRACE(c.name);
        const CompileResult result = compile(c.source);
        EXPECT_FALSE(result.ok());
        // compile() hands its result's own byte vector to write_block() and does not clear it
        // after an error, so this also checks that the writer leaves nothing behind when it
        // refuses a source.
        EXPECT_TRUE(result.bytes.empty());
        // Compares as many characters as the row gives, which lets a row stop before details it
        // does not care about. substr() from 0 cuts at the end of a shorter text, so an empty or
        // short error fails the comparison instead of throwing. The full text is printed because
        // the compared part may be cut.
        EXPECT_EQ(result.error.substr(0, std::string_view(c.error).size()), c.error)
            << result.error;
    }
}

TEST(SourceErrors, LimitsThemselvesAreAccepted) {
    // Most values lie one step inside a refused row of the table above: 82 against 83 characters
    // of description, 20 against 21 of name, 19 against 20 of charset, 7 against 8 of language,
    // budget 0xFFFFFFFE against 0xFFFFFFFF, module 32767 against 32768. Messages 2 to 4 carry the
    // largest 16-, 32- and 64-bit unit.
    const std::string source =
        "description \"" + std::string(82, 'd') + "\"\nname \"" + std::string(20, 'n') +
        "\"\ncharset \"" + std::string(19, 'c') +
        "\"\nlanguage \"abcdefg\"\n"
        "budget 0xFFFFFFFE\nmodule 32767\n1 \"" +
        std::string(32758, 'x') +
        "\"\n2 kind=9 0xFFFF\n3 kind=10 0xFFFFFFFF\n4 kind=11 0xFFFFFFFFFFFFFFFF\n";
    // A failed compile is recorded but does not stop the test; the vector is then empty, and the
    // header reads below fail through the range check in u32().
    const std::vector<std::uint8_t> block = compile_ok(source);
    // Message 1 is the longest: 32758 characters and the 9 bytes added to a text.
    EXPECT_EQ(header_number(block, kN10LongestRecord), 32767);
    // The number is the highest module id plus one, not the count of modules declared: the source
    // has just module 32767, and ids start at 0.
    EXPECT_EQ(header_number(block, kN6ModuleCount), 32768);
    // One message fewer than the refused row. The returned block is not needed, since compile_ok()
    // itself reports a failure.
    compile_ok(many_messages(32767));
}

}  // namespace
}  // namespace xmx::testing
