// An open help file: opening it with a valid index, its signature, topic lookups and the
// reading of one topic's text.
#include "programs/tavrel/hlp_file.h"

#include <algorithm>
#include <new>

#include "programs/tavrel/tvr_strings.h"

namespace {

// Serves both as the number of bytes sampled and as the block size the sample's start is rounded
// down to.
constexpr int kSignatureBytes = 256;

// Takes the pointer by reference and clears it, so closing again, as the destructor does, has no
// effect.
void close_file(std::FILE*& file) {
    if (file != nullptr) std::fclose(file);
    file = nullptr;
}

// The index rebuilt from the help file and read back: 0 or an error code.
int rebuild_index(HlpContext& context, const std::string& index_path,
                  const char* building_message) {
    // The index may still be open for reading from the attempt that failed, and its handle is
    // about to be replaced.
    close_file(context.index);
    context.index = std::fopen(index_path.c_str(), "wb");
    if (context.index == nullptr) return kHlpNoIndex;
    const int built = hlp_build_index(context.help, context.index, building_message);
    // Closing writes out buffered data before the file is opened again for reading.
    close_file(context.index);
    if (built != 0) return built;
    context.index = std::fopen(index_path.c_str(), "rb");
    if (context.index == nullptr || hlp_load_tables(context) != 1) return kHlpNoIndex;
    return 0;
}

}  // namespace

HlpContext::~HlpContext() {
    close_file(help);
    close_file(index);
}

// Tries the existing index and rebuilds it when it is missing or its tables do not load. *context
// is assigned only on success; on every error the local object goes out of scope and closes
// whatever was opened.
int hlp_open(const std::string& help_path, const std::string& index_path,
             const char* building_message, std::unique_ptr<HlpContext>* context) {
    try {
        auto opened = std::make_unique<HlpContext>();
        opened->help = std::fopen(help_path.c_str(), "rb");
        if (opened->help == nullptr) return kHlpNoHelpFile;
        opened->index = std::fopen(index_path.c_str(), "rb");
        if (opened->index == nullptr || hlp_load_tables(*opened) != 1) {
            const int rebuilt = rebuild_index(*opened, index_path, building_message);
            if (rebuilt != 0) return rebuilt;
        }
        *context = std::move(opened);
        return 0;
    } catch (const std::bad_alloc&) {
        return kHlpNoMemory;
    }
}

// Adds up to 256 bytes from near the middle, shifted by 20 to 23 bits, to the file size, wrapping
// at 32 bits. For 1000 bytes the sample starts at 1000 / 2 / 256 * 256 = 256; below 512 bytes it
// starts at 0.
std::uint32_t hlp_signature(std::FILE* help) {
    const long here = std::ftell(help);
    std::fseek(help, 0, SEEK_END);
    const long size = std::ftell(help);
    std::uint32_t signature = static_cast<std::uint32_t>(size);
    const long count = std::min<long>(size, kSignatureBytes);
    if (count > 0) {
        std::fseek(help, size / 2 / kSignatureBytes * kSignatureBytes, SEEK_SET);
        for (long k = count - 1; k >= 0; --k) {
            const int byte = std::fgetc(help);  // -1 at the end of the file
            signature += static_cast<std::uint32_t>(byte) << (20 + k % 4);
        }
    }
    // The caller's read position is put back, so the signature can be taken in the middle of other
    // reading.
    std::fseek(help, here, SEEK_SET);
    return signature;
}

int hlp_compare(const std::string& a, const std::string& b) {
    return tvr_compare_nocase(a.c_str(), b.c_str());
}

// A binary search, which needs topics sorted by identifier in the order of hlp_compare. The result
// points into the context's table.
const HlpTopic* hlp_find_topic(const HlpContext& context, const std::string& identifier) {
    std::string wanted = identifier;
    tvr_upcase(wanted.data());
    const auto found = std::lower_bound(context.topics.begin(), context.topics.end(), wanted,
                                        [](const HlpTopic& topic, const std::string& key) {
                                            return hlp_compare(topic.identifier, key) < 0;
                                        });
    // lower_bound gives the first identifier not less than the key, so a miss lands on a
    // neighbour: "BETA" among "ALPHA" and "GAMMA" finds "GAMMA" and must be turned down.
    if (found == context.topics.end() || hlp_compare(found->identifier, wanted) != 0) {
        return nullptr;
    }
    return &*found;
}

const HlpTopic& hlp_contents(const HlpContext& context) {
    return context.topics[static_cast<std::size_t>(context.contents)];
}

// Returns the context's single text buffer, which the next read overwrites. A negative offset
// gives back the text read last, and a failed seek gives an empty text; null is kept for lack of
// memory.
const std::string* hlp_topic_text(HlpContext& context, long offset) {
    if (offset < 0) return &context.text;
    try {
        context.text.clear();
        if (std::fseek(context.help, offset, SEEK_SET) != 0) return &context.text;
        // The text ends before a backslash that starts a line and is followed by "#" or "E",
        // or at the end of the file. An offset is always just after a line end.
        bool line_start = true;
        for (int c = std::fgetc(context.help); c != EOF; c = std::fgetc(context.help)) {
            // Only a backslash at a line start can end the text. "ab\E" is kept whole, whereas
            // "\E" on the next line stops the reading and is left out.
            if (c == '\\' && line_start) {
                const int next = std::fgetc(context.help);
                if (next == '#' || next == 'E') break;
                context.text.push_back('\\');
                if (next == EOF) break;
                // The character after a kept backslash has been consumed already, so it continues
                // as the current one; if it is a line end, the following line still counts as a
                // line start.
                c = next;
            }
            context.text.push_back(static_cast<char>(c));
            line_start = c == '\r' || c == '\n';
        }
        return &context.text;
    } catch (const std::bad_alloc&) {
        context.text.clear();
        return nullptr;
    }
}
