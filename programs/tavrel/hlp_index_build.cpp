// Building a help file's index: one pass over the help file's control lines, the topics and
// (keyword, topic) pairs sorted, then the lines of the index.
#include <algorithm>
#include <cstring>
#include <new>

#include "hostlink/qel.h"
#include "programs/tavrel/hlp_file.h"
#include "programs/tavrel/hlp_index_format.h"
#include "programs/tavrel/tvr_strings.h"

namespace {

// Turns a help file into its index by way of a table of topics held in memory. read_topics fills
// the table in file order; write_index sorts it, writes one line per topic and collects a pair for
// each keyword; the pairs, sorted in turn, become the keyword section. Keyword lines refer to
// topics by where their lines start in the index, so the topic lines have to be written first. The
// header's counts are known only at the end, when it is filled in.
constexpr int kHelpLineSize = 512;

struct BuiltTopic {
    std::string identifier;
    std::string title;
    std::vector<std::string> keywords;
    long offset = 0;
};

struct KeywordPair {
    // Points into the topic table, which must neither grow nor be sorted again while pairs exist.
    const std::string* keyword;
    long topic_line;  // offset of the topic's line in the index
};

// A control line's rest: 127 read as a blank (as the index gives it back), trailing blanks
// dropped.
std::string control_text(const char* rest) {
    std::string text(rest);
    std::replace(text.begin(), text.end(), static_cast<char>(kHlpBlankMark), ' ');
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

void add_keywords(const std::string& line, std::vector<std::string>& keywords) {
    std::size_t start = 0;
    // For "move; copy" the parts are "move" and, its leading blank skipped, "copy"; start is then
    // 11, past the size of 10. Empty parts, as in "a;;b", add nothing.
    while (start <= line.size()) {
        std::size_t end = line.find(';', start);
        if (end == std::string::npos) end = line.size();
        std::size_t first = start;
        while (first < end && line[first] == ' ') ++first;
        // No keyword can start with a blank, so none is written as a lone 127, the mark for a
        // repeated keyword.
        if (first < end) keywords.push_back(line.substr(first, end - first));
        start = end + 1;
    }
}

// The topics of the help file up to its "\E" line; kHlpNoEndLine without one.
int read_topics(std::FILE* help, std::vector<BuiltTopic>& topics) {
    char line[kHelpLineSize];
    while (tvr_read_line(line, sizeof line, help) != nullptr) {
        if (line[0] != '\\') continue;
        const std::string rest = control_text(line[1] != 0 ? line + 2 : line + 1);
        switch (line[1]) {
            case 'E':
                return 0;
            case '#': {
                std::string identifier = rest.substr(0, rest.find(' '));
                if (identifier.empty()) continue;
                tvr_upcase(identifier.data());
                topics.push_back({std::move(identifier), "", {}, 0});
                break;
            }
            case '$':
                if (topics.empty()) continue;
                topics.back().title = rest;
                break;
            case 'K':
                if (topics.empty()) continue;
                add_keywords(rest, topics.back().keywords);
                break;
            default:
                // Goes straight to the next line of the file and so passes over the offset below:
                // a control line that is ignored does not move the start of the topic's text.
                continue;
        }
        topics.back().offset = std::ftell(help);
    }
    return kHlpNoEndLine;
}

// A title or keyword as the index writes it: blanks as 127, nothing as 127 alone.
std::string marked(const std::string& text) {
    if (text.empty()) return std::string(1, static_cast<char>(kHlpBlankMark));
    std::string out = text;
    std::replace(out.begin(), out.end(), ' ', static_cast<char>(kHlpBlankMark));
    return out;
}

int write_index(std::vector<BuiltTopic>& topics, std::FILE* index, std::uint32_t signature) {
    // Taken before the sort, while the first topic is still the contents. Offsets grow through the
    // file, so this one finds the topic again even when two topics share an identifier.
    const long contents_offset = topics.front().offset;
    std::stable_sort(topics.begin(), topics.end(), [](const BuiltTopic& a, const BuiltTopic& b) {
        return hlp_compare(a.identifier, b.identifier) < 0;
    });
    // Zeros hold the place of the real header, which is written over them at the end and must take
    // the same 28 characters before the line end.
    std::fprintf(index, kHlpHeaderFormat, 0L, 0, 0, 0, 0);
    std::fprintf(index, "%s %ld\n", kHlpIndexMark,
                 static_cast<long>(static_cast<std::int32_t>(signature)));
    int contents = 0;
    std::vector<KeywordPair> pairs;
    for (std::size_t i = 0; i < topics.size(); ++i) {
        const BuiltTopic& topic = topics[i];
        if (topic.offset == contents_offset) contents = static_cast<int>(i);
        const long line = std::ftell(index);
        for (const std::string& keyword : topic.keywords) pairs.push_back({&keyword, line});
        std::fprintf(index, "%s %s %ld\n", topic.identifier.c_str(), marked(topic.title).c_str(),
                     topic.offset);
    }
    // Keywords by the class words; exactly equal ones together, in topic order.
    std::stable_sort(pairs.begin(), pairs.end(), [](const KeywordPair& a, const KeywordPair& b) {
        const int order = hlp_compare(*a.keyword, *b.keyword);
        // Exact order breaks the ties of hlp_compare. Without it "Line", "LINE", "Line" could stay
        // in that sequence and count as three keywords instead of two.
        return order != 0 ? order < 0 : *a.keyword < *b.keyword;
    });
    const long keyword_section = std::ftell(index);
    int distinct = 0;
    int longest = 0;
    int run = 0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        // For "arc", "arc", "line" the run goes 1, 2, 1, giving 2 distinct keywords and a longest
        // run of 2; the reader counts both again and refuses an index that differs.
        const bool same = i > 0 && *pairs[i].keyword == *pairs[i - 1].keyword;
        run = same ? run + 1 : 1;
        if (!same) ++distinct;
        longest = std::max(longest, run);
        const std::string word =
            same ? std::string(1, static_cast<char>(kHlpBlankMark)) : marked(*pairs[i].keyword);
        std::fprintf(index, "%s %ld\n", word.c_str(), pairs[i].topic_line);
    }
    std::rewind(index);
    std::fprintf(index, kHlpHeaderFormat, keyword_section, contents,
                 static_cast<int>(topics.size()), distinct, longest);
    if (std::fflush(index) != 0 || std::ferror(index) != 0) return kHlpNoIndex;
    std::rewind(index);
    return 0;
}

}  // namespace

int hlp_build_index(std::FILE* help, std::FILE* index, const char* building_message) {
    if (index == nullptr) return kHlpNoIndex;
    const std::uint32_t signature = hlp_signature(help);
    if (building_message != nullptr) qel_printf("%s", building_message);
    try {
        std::rewind(help);
        std::vector<BuiltTopic> topics;
        const int read = read_topics(help, topics);
        // Done before the result is looked at, so the help file is back at its start after a
        // failed read too.
        std::rewind(help);
        if (read != 0) return read;
        if (topics.empty()) return kHlpNoTopics;
        return write_index(topics, index, signature);
    } catch (const std::bad_alloc&) {
        return kHlpNoMemory;
    }
}
