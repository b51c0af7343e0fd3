// Help files and their index files.
//
// A help file is text whose control lines begin with a backslash in the first column: "\#ID"
// starts a topic (the identifier, upper-cased, runs to the first blank), "\$" gives its title,
// "\K" its keywords separated by ";", "\E" ends the file; other control lines are ignored. A
// topic's text runs from after its last control line to the next line that begins with "\#" or
// "\E". The first topic is the contents.
//
// The index (".hdx") is text: a header "%8ld %4d %4d %4d %4d" (keyword section offset, sorted
// position of the contents, topics, distinct keywords, longest keyword run), the line
// "Help_Index_Talvo_0 <signature>", one line "identifier title offset" per topic sorted by
// identifier, then one line "keyword topic-line-offset" per pair sorted by keyword, a keyword
// equal to the line before written as the single character 127. Blanks of titles and keywords
// are written as 127, a missing title as 127 alone.
//
// The index is outside input: everything read from it is checked against both files, and an
// index that fails a check is rebuilt.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Error codes of the help files (the browser reports them).
inline constexpr int kHlpNoIndex = -1;     // the index cannot be placed, written or read back
inline constexpr int kHlpNoTopics = -3;    // the help file has no topic
inline constexpr int kHlpNoHelpFile = -4;  // the help file cannot be opened
inline constexpr int kHlpNoMemory = -5;
inline constexpr int kHlpNoEndLine = -7;  // the help file has no "\E" line

struct HlpTopic {
    std::string identifier;
    std::string title;  // "" when the topic has none
    long offset = 0;    // of its text in the help file
};

struct HlpKeyword {
    std::string keyword;
    std::vector<int> topics;  // positions in the topic table, in index order
};

// One open help file with its index and the tables read from the index.
struct HlpContext {
    HlpContext() = default;
    HlpContext(const HlpContext&) = delete;
    HlpContext& operator=(const HlpContext&) = delete;
    ~HlpContext();

    std::FILE* help = nullptr;
    std::FILE* index = nullptr;
    std::vector<HlpTopic> topics;  // sorted by identifier
    std::vector<HlpKeyword> keywords;
    int contents = 0;  // position of the contents topic in `topics`
    std::string text;  // the topic text read last
};

// Opens the help file and its index, rebuilding the index (printing `building_message` when
// not null) when it is missing or fails a check. 0 with `*context` set, or an error code:
// kHlpNoHelpFile, kHlpNoIndex, kHlpNoTopics, kHlpNoEndLine, kHlpNoMemory.
int hlp_open(const std::string& help_path, const std::string& index_path,
             const char* building_message, std::unique_ptr<HlpContext>* context);

// The help file's signature: its size plus the bytes from its middle, each shifted left by
// 20 to 23 bits (32-bit, wrapping). The file's position is kept.
std::uint32_t hlp_signature(std::FILE* help);

// Writes the index of `help` into `index` (open for writing): 0, kHlpNoIndex when writing
// failed, kHlpNoTopics, kHlpNoEndLine; kHlpNoMemory when the tables do not fit.
int hlp_build_index(std::FILE* help, std::FILE* index, const char* building_message);

// Reads the tables of `context.index`: 1 when the index names the help file's current
// signature and passes every check against both files, else 0 (the tables are then empty).
int hlp_load_tables(HlpContext& context);

// The topic of `identifier` (compared upper-cased), or null.
const HlpTopic* hlp_find_topic(const HlpContext& context, const std::string& identifier);
const HlpTopic& hlp_contents(const HlpContext& context);

// The topic's text at `offset` of the help file, in context.text; a negative offset leaves the
// text as it was. Null when memory runs out.
const std::string* hlp_topic_text(HlpContext& context, long offset);

// Orders identifiers and keywords: ignoring case by the host's table, in the order of the
// message file's class words; negative, 0 or positive.
int hlp_compare(const std::string& a, const std::string& b);

// The index of the located help file `help_path`, opened for update or created: beside the
// help file under its name with ".hdx"; failing that, the ".hdx" of its base name found on the
// host's search path, else created beside "qmrk.ini" (either announced with 7:16). 0 with
// `*index_path` set, or kHlpNoIndex when there is no place. The index is closed again.
int hlp_place_index(const std::string& help_path, std::string* index_path);

// The full path of `name` on the host's search path, "" when it is not found.
std::string hlp_locate(const std::string& name);
