// Help files and their indexes, with the host's character table and search path: the index
// built and read back (its offsets checked with coreutils' tail), topic texts, the errors,
// rebuilding after a change, a corpus of damaged indexes, and where the index is placed.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "programs/tavrel/hlp_file.h"
#include "standins/host/link/tests/in_process_host.h"
#include "standins/host/model/host_model.h"
#include "standins/host/model/lisp.h"
#include "standins/host/quillhost/model_answers.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace tavrel::testing {
namespace {

using quill::testing::run_command;
using quill::testing::TempDir;

// Handed to hlp_open as the text to print when it builds an index. The tests count its exact
// occurrences to tell a rebuild from a reuse.
const char kBuilding[] = "building the index\n";
// Index fields are separated by blanks, so this byte takes the place of a blank inside a title or
// keyword. Alone it means an empty title, or a keyword line that repeats the keyword above it.
const std::string kMark(1, '\x7f');

// Links of both kinds, a soft break, a tab, keywords, an ignored control line and a comment.
const std::string kSmallHelp =
    "\\#start\n"
    "\\$Getting started\n"
    "\\Kbasics; Lines  \n"
    "Welcome. See <<Drawing lines>>LINES> and <<a term>>TERM].\n"
    "\\#intro  extra\n"
    "\\$Intro\n"
    "\tIndented.\n"
    "\\#lines\n"
    "\\$Drawing lines\n"
    "\\KLines;a; b ;;c\n"
    "\\ a comment line\n"
    "Lines are drawn\\\n"
    "with a soft break.\n"
    "\\#term\n"
    "\\KLines\n"
    "A popup without a title.\n"
    "\\E\n"
    "after the end\n";

// A hundred topics in reverse order, each with its own keyword and one shared by every tenth.
std::string generated_help() {
    // The descending order makes the first topic of the file the last one after sorting, so code
    // that confuses file order with index order is caught.
    std::string text;
    for (int i = 99; i >= 0; --i) {
        // Adding 1000 and dropping the first digit pads to three places: 7 becomes 1007 and then
        // 007. With equal widths, text order and number order agree.
        const std::string n = std::to_string(1000 + i).substr(1);
        text += "\\#t" + n + "\n\\$Topic " + n + "\n\\Kkey " + n + (i % 10 == 0 ? ";tens" : "") +
                "\nThe text of topic " + n + ".\n";
    }
    return text + "\\E\n";
}

// Text after the last line end is dropped, so a line counts only if it is terminated.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> words;
    std::size_t start = line.find_first_not_of(' ');
    while (start != std::string::npos) {
        // For the last word find returns npos, which min turns into the line's length. The next
        // search then starts at the end and finds nothing, which ends the loop.
        const std::size_t end = std::min(line.find(' ', start), line.size());
        words.push_back(line.substr(start, end - start));
        start = line.find_first_not_of(' ', end);
    }
    return words;
}

// The bytes of `path` from `offset` on, read by tail.
std::string tail_from(const std::string& path, const std::string& offset) {
    // tail counts bytes from 1 while the index stores offsets from 0, hence the added 1. Reading
    // with an outside tool checks the offsets independently of the code that wrote them.
    return run_command("tail -c +" + std::to_string(std::stol(offset) + 1) + " '" + path + "'")
        .output;
}

// Runs the help file code inside the test process, with the host's answers coming from the model.
// Help files and indexes lie side by side in a temporary folder, and open() replaces the one
// context that the other helpers and the checks read.
class HelpIndexTest : public quillhost::testing::InProcessLinkTest {
  protected:
    void SetUp() override {
        InProcessLinkTest::SetUp();
        answers_.install(session_);
        start_link();
    }

    // Opens `help` of the directory with its index beside it: the error code.
    int open(const std::string& help) {
        // Dropped first, so that after a failed open a context left from an earlier one cannot be
        // mistaken for a result.
        context_.reset();
        return hlp_open(dir_.path(help), dir_.path(index_of(help)), kBuilding, &context_);
    }

    static std::string index_of(const std::string& help) {
        return help.substr(0, help.rfind('.')) + ".hdx";
    }

    // The count runs over the whole test, so the expected numbers are running totals and not
    // builds per open.
    int building_messages() const {
        int count = 0;
        for (const std::string& text : session_.printed()) count += text == kBuilding;
        return count;
    }

    // Gives the topics' identifiers, not their titles. The keyword holds positions in the topic
    // list of the current context, so it must come from that same context.
    std::vector<std::string> titles_of(const HlpKeyword& keyword) const {
        std::vector<std::string> titles;
        for (int topic : keyword.topics) titles.push_back(context_->topics[topic].identifier);
        return titles;
    }

    TempDir dir_;
    // The order matters: the evaluator refers to the model and the answers refer to both, so they
    // are constructed after what they use and destroyed before it.
    quillhost::model::HostModel model_;
    quillhost::model::LispEvaluator lisp_{model_};
    quillhost::ModelAnswers answers_{model_, lisp_};
    std::unique_ptr<HlpContext> context_;
};

TEST_F(HelpIndexTest, TheIndexLinesPointAtTheTopicTextsAndTheKeywordSection) {
    const std::string help = dir_.write("small.qhp", kSmallHelp);
    dir_.leave("small.hdx");
    ASSERT_EQ(open("small.qhp"), 0);
    const std::string index_path = dir_.path("small.hdx");
    const std::vector<std::string> lines = lines_of(dir_.read("small.hdx"));
    ASSERT_EQ(lines.size(), 13u);

    const std::vector<std::string> header = words_of(lines[0]);
    // 28 is 8 for the offset and four times 5, a blank and four digits, for the counts.
    EXPECT_EQ(lines[0].size(), 28u) << "%8ld and four %4d";
    // After the offset of the keyword section come the position of the contents topic counted from
    // 0, the number of topics, the number of different keywords and the largest number of topics
    // under one keyword. The offset is compared with itself here and checked through tail further
    // down.
    EXPECT_EQ(header, (std::vector<std::string>{header[0], "2", "4", "5", "3"}))
        << "START is third of INTRO LINES START TERM; five keywords, Lines three times";
    EXPECT_EQ(words_of(lines[1])[0], "Help_Index_Talvo_0");

    struct TopicLine {
        const char* identifier;
        std::string title;
        const char* text_start;
    };
    // The topics stand in the order of their identifiers. The expected starts may run past a
    // topic's end, as for INTRO, because tail reads on to the end of the file. The text of LINES
    // begins with the comment line: an offset points just behind the topic's title and keyword
    // lines.
    const TopicLine topics[] = {
        {"INTRO", "Intro", "\tIndented.\n\\#lines"},
        {"LINES", "Drawing" + kMark + "lines", "\\ a comment line\nLines are drawn"},
        {"START", "Getting" + kMark + "started", "Welcome. See"},
        {"TERM", kMark, "A popup without a title.\n\\E\n"},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        const std::vector<std::string> words = words_of(lines[2 + i]);
        ASSERT_EQ(words.size(), 3u) << lines[2 + i];
        EXPECT_EQ(words[0], topics[i].identifier);
        EXPECT_EQ(words[1], topics[i].title);
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(tail_from(help, words[2]).rfind(topics[i].text_start, 0), 0u) << words[0];
    }
    EXPECT_EQ(tail_from(index_path, header[0]).rfind("a ", 0), 0u) << "the first keyword line";

    // The keywords by the class words ("b " before "basics"); equal ones continue with 127,
    // each pointing at its topic's line.
    const std::pair<std::string, std::string> keywords[] = {
        {"a", "LINES"},     {"b" + kMark, "LINES"}, {"basics", "START"}, {"c", "LINES"},
        {"Lines", "LINES"}, {kMark, "START"},       {kMark, "TERM"},
    };
    // Five keywords make seven lines because Lines has three topics. From "Lines;a; b ;;c" the
    // blank before b is dropped, the one behind it is kept and the empty entry vanishes, while the
    // blanks at the end of the line "basics; Lines  " are cut, so that this Lines equals the
    // others.
    for (std::size_t i = 0; i < 7; ++i) {
        const std::vector<std::string> words = words_of(lines[6 + i]);
        ASSERT_EQ(words.size(), 2u) << lines[6 + i];
        EXPECT_EQ(words[0], keywords[i].first);
        EXPECT_EQ(tail_from(index_path, words[1]).rfind(keywords[i].second + " ", 0), 0u)
            << lines[6 + i];
    }

    // Read back: titles with blanks, no title for TERM, the keywords and their topics.
    ASSERT_EQ(context_->topics.size(), 4u);
    // The contents topic is the first in the file, though it stands third in the sorted list.
    EXPECT_EQ(hlp_contents(*context_).identifier, "START");
    EXPECT_EQ(context_->topics[1].title, "Drawing lines");
    EXPECT_EQ(context_->topics[3].title, "");
    ASSERT_EQ(context_->keywords.size(), 5u);
    EXPECT_EQ(context_->keywords[1].keyword, "b ");
    EXPECT_EQ(context_->keywords[4].keyword, "Lines");
    EXPECT_EQ(titles_of(context_->keywords[4]),
              (std::vector<std::string>{"LINES", "START", "TERM"}));
}

TEST_F(HelpIndexTest, TopicsAreFoundByIdentifierAndTheirTextsEndAtTheNextTopic) {
    dir_.write("small.qhp", kSmallHelp + "\\#late\nnever indexed");
    dir_.leave("small.hdx");
    ASSERT_EQ(open("small.qhp"), 0);
    // Identifiers are compared without regard to case but in full: Lines finds LINES, while LINE,
    // a mere prefix, finds nothing further down.
    const HlpTopic* lines = hlp_find_topic(*context_, "Lines");
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(*hlp_topic_text(*context_, lines->offset),
              "\\ a comment line\nLines are drawn\\\nwith a soft break.\n");
    const HlpTopic* term = hlp_find_topic(*context_, "term");
    ASSERT_NE(term, nullptr);
    EXPECT_EQ(*hlp_topic_text(*context_, term->offset), "A popup without a title.\n");
    EXPECT_EQ(hlp_find_topic(*context_, "late"), nullptr) << "after the end line";
    EXPECT_EQ(hlp_find_topic(*context_, "LINE"), nullptr);
    // A text that runs to the end of the file ends there; a negative offset keeps the text.
    const long late = static_cast<long>(kSmallHelp.size() + 7);
    // The 7 skips the topic line "\#late" with its line end, so the offset is that of the text
    // behind it. This call must come before the next one, which relies on the text it leaves
    // loaded.
    EXPECT_EQ(*hlp_topic_text(*context_, late), "never indexed");
    EXPECT_EQ(*hlp_topic_text(*context_, -1), "never indexed");
}

TEST_F(HelpIndexTest, AHundredTopicsAreSortedAndFound) {
    dir_.write("big.qhp", generated_help());
    dir_.leave("big.hdx");
    ASSERT_EQ(open("big.qhp"), 0);
    ASSERT_EQ(context_->topics.size(), 100u);
    EXPECT_EQ(hlp_contents(*context_).identifier, "T099");
    for (int i = 0; i < 100; ++i) {
        const std::string n = std::to_string(1000 + i).substr(1);
        const HlpTopic* topic = hlp_find_topic(*context_, "t" + n);
        ASSERT_NE(topic, nullptr) << n;
        // Because the numbers are padded, topic i must also be at position i of the sorted list.
        EXPECT_EQ(topic->identifier, context_->topics[i].identifier);
        EXPECT_EQ(topic->title, "Topic " + n);
        EXPECT_EQ(*hlp_topic_text(*context_, topic->offset), "The text of topic " + n + ".\n");
    }
    // A hundred keywords of their own and the shared one, which has the ten topics whose number is
    // divisible by 10.
    ASSERT_EQ(context_->keywords.size(), 101u);
    EXPECT_EQ(context_->keywords.front().keyword, "key 000");
    EXPECT_EQ(context_->keywords.back().keyword, "tens");
    EXPECT_EQ(titles_of(context_->keywords.back()).size(), 10u);
}

TEST_F(HelpIndexTest, HelpFilesThatCannotBeIndexedGiveTheirErrors) {
    struct Case {
        const char* what;
        const char* text;
        int error;
    };
    const Case cases[] = {
        {"no end line", "\\#a\ntext\n", kHlpNoEndLine},
        {"no topic", "just text\n\\E\n", kHlpNoTopics},
        {"a topic line without a name", "\\#\n\\# x\ntext\n\\E\n", kHlpNoTopics},
        {"an empty file", "", kHlpNoEndLine},
    };
    // The same file name is used for every case, so each text replaces the one before it.
    for (const Case& c : cases) {
        dir_.write("bad.qhp", c.text);
        dir_.leave("bad.hdx");
        EXPECT_EQ(open("bad.qhp"), c.error) << c.what;
        EXPECT_EQ(context_, nullptr) << c.what;
    }
    EXPECT_EQ(open("missing.qhp"), kHlpNoHelpFile);
    // An index that can be read but not written (a folder in its place).
    dir_.write("small.qhp", kSmallHelp);
    std::filesystem::create_directory(dir_.path("small.hdx"));
    dir_.leave("small.hdx");
    EXPECT_EQ(open("small.qhp"), kHlpNoIndex);
}

TEST_F(HelpIndexTest, AChangeOfSizeOrOfTheMiddleBytesRebuildsTheIndex) {
    std::string text = generated_help();
    // The middle window starts at half the size rounded down to a multiple of 256. Above 2048
    // bytes that is at least 1024, well past the early byte that the test changes as lying outside
    // the window.
    ASSERT_GT(text.size(), 2048u);
    dir_.write("big.qhp", text);
    dir_.leave("big.hdx");
    ASSERT_EQ(open("big.qhp"), 0);
    const std::string built = dir_.read("big.hdx");
    EXPECT_EQ(building_messages(), 1);

    ASSERT_EQ(open("big.qhp"), 0);
    EXPECT_EQ(building_messages(), 1) << "a valid index is left alone";

    // A byte outside the signature's window, the size kept: the index still counts as valid.
    text[text.find("topic 099")] = 'T';
    dir_.write("big.qhp", text);
    ASSERT_EQ(open("big.qhp"), 0);
    EXPECT_EQ(building_messages(), 1);

    // A byte of the middle window (from size / 2 down to a multiple of 256), the size kept.
    const std::size_t middle = text.size() / 2 / 256 * 256 + 100;
    // The choice between two letters guarantees a real change whatever stood there.
    text[middle] = text[middle] == 'x' ? 'y' : 'x';
    dir_.write("big.qhp", text);
    ASSERT_EQ(open("big.qhp"), 0);
    EXPECT_EQ(building_messages(), 2);

    // With 5254 bytes the window still starts at 2560 and holds the same bytes, so the size alone
    // must cause this rebuild.
    dir_.write("big.qhp", text + "\n");
    ASSERT_EQ(open("big.qhp"), 0);
    EXPECT_EQ(building_messages(), 3);
    EXPECT_NE(dir_.read("big.hdx"), built);
}

// Truncations at every few bytes and corrupted counts, offsets and fields: each is found not
// valid and rebuilt into the same index, never read past its buffers.
TEST_F(HelpIndexTest, DamagedIndexesAreRebuilt) {
    dir_.write("small.qhp", kSmallHelp);
    dir_.leave("small.hdx");
    ASSERT_EQ(open("small.qhp"), 0);
    // The reference for the whole corpus: a rebuild from the same help file has to give exactly
    // these bytes.
    const std::string good = dir_.read("small.hdx");
    const std::vector<std::string> lines = lines_of(good);
    // Replaces one line and keeps the others. A replacement of another length also shifts the
    // lines behind it, so the stored offsets no longer fit either.
    const auto with_line = [&lines](std::size_t n, const std::string& line) {
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i) text += (i == n ? line : lines[i]) + "\n";
        return text;
    };
    // The true offset is kept in most of the damaged headers, so that they fail by the count under
    // test and not already by the offset.
    const std::string keyword_section = words_of(lines[0])[0];
    std::vector<std::string> corpus;
    // (Only the last line end may go.)
    for (std::size_t size = 0; size + 1 < good.size(); size += 3) {
        // Starts with an empty index and goes on in steps of three bytes, which cuts lines and
        // fields at varying places.
        corpus.push_back(good.substr(0, size));
    }
    corpus.push_back(with_line(0, "     999    2    4    5    3"));
    // The header fields in turn: too many topics, a contents position beyond the four topics or
    // below 0, a keyword count too large or one too small, a wrong number of topics per keyword, a
    // surplus field and one that is no number.
    corpus.push_back(with_line(0, keyword_section + "    2 9999    5    3"));
    corpus.push_back(with_line(0, keyword_section + "    7    4    5    3"));
    corpus.push_back(with_line(0, keyword_section + "   -1    4    5    3"));
    corpus.push_back(with_line(0, keyword_section + "    2    4 99999999    3"));
    corpus.push_back(with_line(0, keyword_section + "    2    4    4    3"));
    corpus.push_back(with_line(0, keyword_section + "    2    4    5    9"));
    corpus.push_back(with_line(0, keyword_section + "    2    4    5    3 7"));
    corpus.push_back(with_line(0, keyword_section + "    2    4    5   x3"));
    // The signature line: a number too large for its type, another name before the right number,
    // and a name far longer than the real one.
    corpus.push_back(with_line(1, "Help_Index_Talvo_0 99999999999999999999"));
    corpus.push_back(with_line(1, "Help_Index_Talvo_1 " + words_of(lines[1])[1]));
    corpus.push_back(with_line(1, std::string(5000, 'H') + " 1"));
    // The topic line: an offset past the end of the help file, a negative one, none at all, and an
    // identifier of 300 characters.
    corpus.push_back(with_line(2, "INTRO Intro 999999"));
    corpus.push_back(with_line(2, "INTRO Intro -5"));
    corpus.push_back(with_line(2, "INTRO Intro"));
    corpus.push_back(with_line(2, std::string(300, 'I') + " Intro 10"));
    corpus.push_back(with_line(2, "ZZZ Intro 10"));  // out of order
    corpus.push_back(with_line(6, "a 1"));           // not a topic line
    // This is the first keyword line, so the mark has no keyword above it to repeat.
    corpus.push_back(with_line(6, kMark + " " + words_of(lines[6])[1]));
    corpus.push_back(with_line(6, std::string(100000, 'k') + " 1"));
    // A line more than the header announces makes the index invalid as well, even though all the
    // lines before it are intact.
    corpus.push_back(good + "extra 0\n");
    corpus.push_back(std::string(4096, '\0'));
    for (const std::string& damaged : corpus) {
        dir_.write("small.hdx", damaged);
        ASSERT_EQ(open("small.qhp"), 0) << damaged;
        EXPECT_EQ(dir_.read("small.hdx"), good) << damaged;
    }
    // One build for the intact index and one for each damaged one, so none was accepted as it
    // stood.
    EXPECT_EQ(building_messages(), static_cast<int>(corpus.size()) + 1);
}

TEST_F(HelpIndexTest, TheIndexIsPlacedBesideTheHelpFileElseOnTheSearchPathElseByTheIni) {
    const std::string help = dir_.write("docs/guide.qhp", kSmallHelp);
    std::string index;
    ASSERT_EQ(hlp_place_index(help, &index), 0);
    EXPECT_EQ(index, dir_.path("docs/guide.hdx"));
    EXPECT_TRUE(std::filesystem::exists(index)) << "created";
    const std::string bare = dir_.write("docs/README", "x");
    ASSERT_EQ(hlp_place_index(bare, &index), 0);
    EXPECT_EQ(index, dir_.path("docs/README.hdx")) << "no extension: appended";

    // The folder does not take the index: no place at all, then the search path's, then the
    // ini's folder, each announced.
    std::filesystem::remove(dir_.path("docs/guide.hdx"));
    // A folder under the index's own name keeps a file from being created there, whatever rights
    // the test runs with.
    std::filesystem::create_directory(dir_.path("docs/guide.hdx"));
    // No search path has been set yet, so there is nothing to fall back on.
    EXPECT_EQ(hlp_place_index(help, &index), kHlpNoIndex);
    model_.set_support_path({dir_.path("support"), dir_.path("ini")});
    // The ini's content does not matter, as it is empty: finding it on the search path marks its
    // folder as the place for the index, which keeps the name guide.hdx.
    dir_.write("ini/qmrk.ini", "");
    ASSERT_EQ(hlp_place_index(help, &index), 0);
    EXPECT_EQ(index, dir_.path("ini/guide.hdx"));
    EXPECT_TRUE(printed("The help index is kept in " + index));
    // The ini is still in place, so this shows that an index already found on the search path goes
    // before the ini's folder.
    const std::string found = dir_.write("support/guide.hdx", "");
    ASSERT_EQ(hlp_place_index(help, &index), 0);
    EXPECT_EQ(index, found);
    EXPECT_TRUE(printed("The help index is kept in " + found));
    dir_.leave("docs");
    dir_.leave("ini");
}

}  // namespace
}  // namespace tavrel::testing
