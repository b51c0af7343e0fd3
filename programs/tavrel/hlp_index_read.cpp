// Reading a help index back into the topic and keyword tables. Every line is read with a
// bounded length and every field checked: counts against the index's size, offsets against
// both files, the topics' order and the keyword references against the topic lines.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>

#include "programs/tavrel/hlp_file.h"
#include "programs/tavrel/hlp_index_format.h"

namespace {

constexpr std::size_t kIndexLineMax = 600;  // longer lines make the index not valid
constexpr std::size_t kIndexFieldMax = 255;
constexpr long kShortestTopicLine = 6;  // "A \x7f 0\n"
constexpr long kShortestKeywordLine = 4;

long file_size(std::FILE* file) {
    const long here = std::ftell(file);
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long size = std::ftell(file);
    std::fseek(file, here, SEEK_SET);
    return size;
}

// One line without its end ("\n", or "\r\n"); false at the end of the file or for a line
// longer than kIndexLineMax.
bool read_index_line(std::FILE* file, std::string& line) {
    line.clear();
    int c = std::fgetc(file);
    if (c == EOF) return false;
    for (; c != EOF && c != '\n'; c = std::fgetc(file)) {
        if (line.size() == kIndexLineMax) return false;
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// The line's fields separated by single blanks (the index writes no others); false when there
// are not exactly `count` of them or one is empty or too long.
bool split_fields(const std::string& line, std::size_t count, std::vector<std::string>& fields) {
    fields.clear();
    std::size_t start = 0;
    for (;;) {
        std::size_t end = line.find(' ', start);
        if (end == std::string::npos) end = line.size();
        if (end == start || end - start > kIndexFieldMax || fields.size() == count) return false;
        fields.push_back(line.substr(start, end - start));
        if (end == line.size()) return fields.size() == count;
        start = end + 1;
    }
}

// A decimal number from `low` to `high`, blanks before it allowed (the header's widths).
bool parse_number(const std::string& text, long low, long high, long& value) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return false;
    const char* digits = text.c_str() + first;
    if (*digits != '-' && (*digits < '0' || *digits > '9')) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(digits, &end, 10);
    return errno == 0 && *end == 0 && value >= low && value <= high;
}

std::string unmarked(const std::string& field) {
    std::string text = field;
    std::replace(text.begin(), text.end(), static_cast<char>(kHlpBlankMark), ' ');
    return text;
}

struct IndexHeader {
    long keyword_section = 0;
    long contents = 0;
    long topics = 0;
    long keywords = 0;
    long longest = 0;
};

bool read_header(std::FILE* index, long index_size, IndexHeader& header) {
    std::string line;
    if (!read_index_line(index, line)) return false;
    // "%8ld %4d %4d %4d %4d": the fields are blank-padded, so split on runs of blanks.
    std::vector<long> numbers;
    std::size_t at = 0;
    while (numbers.size() < 6) {
        at = line.find_first_not_of(' ', at);
        if (at == std::string::npos) break;
        const std::size_t end = std::min(line.find(' ', at), line.size());
        long value = 0;
        if (!parse_number(line.substr(at, end - at), 0, index_size, value)) return false;
        numbers.push_back(value);
        at = end;
    }
    if (numbers.size() != 5) return false;
    header = {numbers[0], numbers[1], numbers[2], numbers[3], numbers[4]};
    return header.topics >= 1 && header.topics <= index_size / kShortestTopicLine &&
           header.contents < header.topics &&
           header.keywords <= index_size / kShortestKeywordLine &&
           header.longest <= header.topics && header.keyword_section <= index_size;
}

bool read_identification(std::FILE* index, std::uint32_t signature) {
    std::string line;
    std::vector<std::string> fields;
    long value = 0;
    return read_index_line(index, line) && split_fields(line, 2, fields) &&
           fields[0] == kHlpIndexMark && parse_number(fields[1], INT32_MIN, INT32_MAX, value) &&
           value == static_cast<std::int32_t>(signature);
}

// The topic lines; `lines` maps each line's offset in the index to its topic.
bool read_topic_lines(HlpContext& context, const IndexHeader& header, long help_size,
                      std::map<long, int>& lines) {
    std::string line;
    std::vector<std::string> fields;
    context.topics.reserve(static_cast<std::size_t>(header.topics));
    for (long i = 0; i < header.topics; ++i) {
        const long at = std::ftell(context.index);
        long offset = 0;
        if (!read_index_line(context.index, line) || !split_fields(line, 3, fields) ||
            !parse_number(fields[2], 0, help_size, offset)) {
            return false;
        }
        const bool untitled = fields[1].size() == 1 && fields[1][0] == kHlpBlankMark;
        HlpTopic topic{fields[0], untitled ? "" : unmarked(fields[1]), offset};
        if (!context.topics.empty() &&
            hlp_compare(context.topics.back().identifier, topic.identifier) > 0) {
            return false;
        }
        lines[at] = static_cast<int>(i);
        context.topics.push_back(std::move(topic));
    }
    return std::ftell(context.index) == header.keyword_section;
}

bool read_keyword_lines(HlpContext& context, const IndexHeader& header,
                        const std::map<long, int>& lines) {
    std::string line;
    std::vector<std::string> fields;
    long longest = 0;
    while (read_index_line(context.index, line)) {
        long reference = 0;
        if (!split_fields(line, 2, fields) || !parse_number(fields[1], 0, LONG_MAX, reference)) {
            return false;
        }
        const auto topic = lines.find(reference);
        if (topic == lines.end()) return false;
        const bool continued = fields[0].size() == 1 && fields[0][0] == kHlpBlankMark;
        if (continued && context.keywords.empty()) return false;
        if (!continued) {
            if (static_cast<long>(context.keywords.size()) == header.keywords) return false;
            context.keywords.push_back({unmarked(fields[0]), {}});
        }
        std::vector<int>& topics = context.keywords.back().topics;
        topics.push_back(topic->second);
        longest = std::max(longest, static_cast<long>(topics.size()));
    }
    return std::feof(context.index) != 0 &&
           static_cast<long>(context.keywords.size()) == header.keywords &&
           longest == header.longest;
}

bool read_tables(HlpContext& context) {
    const long index_size = file_size(context.index);
    const long help_size = file_size(context.help);
    IndexHeader header;
    std::map<long, int> lines;
    if (index_size <= 0 || help_size < 0 || std::fseek(context.index, 0, SEEK_SET) != 0 ||
        !read_header(context.index, index_size, header) ||
        !read_identification(context.index, hlp_signature(context.help)) ||
        !read_topic_lines(context, header, help_size, lines) ||
        !read_keyword_lines(context, header, lines)) {
        return false;
    }
    context.contents = static_cast<int>(header.contents);
    return true;
}

}  // namespace

int hlp_load_tables(HlpContext& context) {
    context.topics.clear();
    context.keywords.clear();
    if (read_tables(context)) {
        std::rewind(context.index);
        return 1;
    }
    context.topics.clear();
    context.keywords.clear();
    return 0;
}
