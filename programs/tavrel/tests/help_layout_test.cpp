// The layout of help texts: golden lines and link tables for flowing, paragraphs, soft breaks,
// tabs and hanging indents, links of both kinds, comment lines and the width's limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/tavrel/hlp_layout.h"

namespace tavrel::testing {
namespace {

// A line as the layout gives it: padded with blanks to the full width.
std::string row(const std::string& text) {
    // The text must not be longer than kHlpLineColumns: the subtraction is unsigned, so a longer
    // one would ask for a huge count of blanks and the string constructor would throw.
    return text + std::string(kHlpLineColumns - text.size(), ' ');
}

// Holds its own copies of a link's strings, and the defaulted comparison takes in all four
// members, so whole tables can be compared with one EXPECT_EQ. In the cases below kind is 1 for a
// target closed by > and 0 for one ended by ], a blank or the end of the text.
struct LinkRow {
    int line;
    int kind;
    std::string target;
    std::string text;
    bool operator==(const LinkRow&) const = default;
};

// Keeps the order of hlp_link_table, so the cases check the order of the entries as well as their
// contents.
std::vector<LinkRow> links_of(const HlpLayout& layout) {
    std::vector<LinkRow> rows;
    for (const HlpLink& link : hlp_link_table(layout)) {
        rows.push_back({link.line, link.kind, link.target, link.text});
    }
    return rows;
}

TEST(HelpLayout, FlowsParagraphsTabsAndCommentsIntoGoldenLines) {
    struct Case {
        const char* what;
        std::string text;
        int width;
        std::vector<int> tabs;
        std::vector<std::string> lines;
    };
    // With a blank and "abcdef" this makes 67 columns: too many for the 65 that width 0 stands
    // for, but within 70.
    const std::string sixty(60, 'x');
    // Tabs count from column 0: with stops every 4, "a" goes on to column 4 and "abcde", already
    // at 5, to column 8. The indent case wraps because its first line holds 18 columns and " dddd"
    // would make 23 of 20. The line between two paragraphs is expected as an empty string, while
    // the blank line of an empty text, or before an overlong word, is padded.
    const Case cases[] = {
        {"the second word wraps", "Hello world", 8, {}, {row("Hello"), row("world")}},
        {"a paragraph leaves a blank line", "One\nTwo", 20, {}, {row("One"), "", row("Two")}},
        {"CR LF ends one paragraph", "One\r\nTwo", 20, {}, {row("One"), "", row("Two")}},
        {"a soft break", "One\\\nTwo", 20, {}, {row("One"), row("Two")}},
        {"a tab at a paragraph's start is the indent",
         "\taaaa bbbb cccc dddd eeee",
         20,
         {},
         {row("    aaaa bbbb cccc"), row("    dddd eeee")}},
        {"a tab after a wrap keeps the indent",
         "aaaa bbbb cccc\tdd",
         10,
         {},
         {row("aaaa bbbb"), row("cccc    dd")}},
        {"breaks after - and /", "aaaa-bbbb/cc", 6, {}, {row("aaaa-"), row("bbbb/"), row("cc")}},
        {"width 0 is 65", sixty + " abcdef", 0, {}, {row(sixty), row("abcdef")}},
        {"width 70 holds both", sixty + " abcdef", 70, {}, {row(sixty + " abcdef")}},
        {"default tab stops every 4",
         "a\tb\nabcde\tb",
         20,
         {},
         {row("a   b"), "", row("abcde   b")}},
        {"given tab stops; none past the column",
         "a\tb\nabcdefghijk\tb",
         30,
         {10},
         {row("a         b"), "", row("abcdefghijkb")}},
        {"a comment line gives nothing",
         "One\n\\ a comment\r\n\\ another\nTwo",
         20,
         {},
         {row("One"), "", row("Two")}},
        {"a word longer than the line is cut at its end",
         std::string(80, 'y'),
         100,
         {},
         {row(""), std::string(kHlpLineColumns, 'y')}},
        {"an empty text is one blank line", "", 20, {}, {row("")}},
    };
    for (const Case& c : cases) {
        const HlpLayout layout = hlp_layout(hlp_tokenise(c.text), c.width, c.tabs);
        EXPECT_EQ(layout.lines, c.lines) << c.what;
        // None of these texts holds a link, so a hotspot here would mean that plain text was taken
        // for one.
        EXPECT_TRUE(layout.hotspots.empty()) << c.what;
    }
}

TEST(HelpLayout, LinksBecomeHotspotsWithTheirTargetsAndKinds) {
    struct Case {
        const char* what;
        std::string text;
        int width;
        std::vector<std::string> lines;
        std::vector<LinkRow> links;
    };
    // The target and its closing mark vanish from the line, and so does a blank that ends a
    // target, which is why "rest" follows the markers directly. In the split case "ab <<cd ef"
    // fills exactly 10 columns, so "gh>>" wraps, and both entries carry the whole target but only
    // their own part of the text.
    const Case cases[] = {
        {"a jump merged from two words, markers kept",
         "See <<Open file>>OPEN_FILE> now",
         40,
         {row("See <<Open file>> now")},
         {{0, 1, "OPEN_FILE", "<<Open file>>"}}},
        {"a popup", "<<Show>>POP]", 40, {row("<<Show>>")}, {{0, 0, "POP", "<<Show>>"}}},
        {"a blank after the target: a popup",
         "<<Show>>POP rest",
         40,
         {row("<<Show>>rest")},
         {{0, 0, "POP", "<<Show>>"}}},
        {"split by a wrap: two entries",
         "ab <<cd ef gh>>T>",
         10,
         {row("ab <<cd ef"), row("gh>>")},
         {{0, 1, "T", "<<cd ef"}, {1, 1, "T", "gh>>"}}},
        {"two links on one line",
         "<<a>>A> and <<b>>B]",
         40,
         {row("<<a>> and <<b>>")},
         {{0, 1, "A", "<<a>>"}, {0, 0, "B", "<<b>>"}}},
        {"text before the markers stays a word",
         "x<<y>>Y>",
         40,
         {row("x<<y>>")},
         {{0, 1, "Y", "<<y>>"}}},
        {"a target open at the end ends there",
         "<<Go>>END",
         40,
         {row("<<Go>>")},
         {{0, 0, "END", "<<Go>>"}}},
        {"single markers are text", "a < b > c >> d", 40, {row("a < b > c >> d")}, {}},
    };
    for (const Case& c : cases) {
        const HlpLayout layout = hlp_layout(hlp_tokenise(c.text), c.width, {});
        EXPECT_EQ(layout.lines, c.lines) << c.what;
        EXPECT_EQ(links_of(layout), c.links) << c.what;
    }
}

}  // namespace
}  // namespace tavrel::testing
