// Writes group 1 of kuvloc.xmx, the texts of the condition codes, as message source from the
// runtime's code table: message N is the text of the code whose message index is N, and every
// index no code uses holds "undefined error code" (the message compiler wants numbers without
// gaps).
//
//   kuv_code_texts OUTPUT
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "sqldriver/runtime/error_codes.h"

namespace {

constexpr const char* kUndefined = "undefined error code";

// `text` as a quoted source string.
std::string Quoted(const char* text) {
    std::string quoted = "\"";
    for (const char* c = text; *c; ++c) {
        if (*c == '"' || *c == '\\') quoted += '\\';
        quoted += *c;
    }
    return quoted + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(argc == 2 ? stdout : stderr,
                     "usage: kuv_code_texts OUTPUT\n"
                     "writes group 1 of kuvloc.xmx (texts of the condition codes) as message "
                     "source\n");
        return argc == 2 ? 0 : 1;
    }
    std::map<int, const char*> texts;
    for (int i = 0; i < KuvErrorTableSize(); ++i) {
        const KuvErrorEntry& entry = KuvErrorTable()[i];
        if (!texts.emplace(entry.message_index, entry.text).second) {
            std::fprintf(stderr, "kuv_code_texts: message index %d used twice\n",
                         entry.message_index);
            return 1;
        }
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out,
                 "# Group 1 of kuvloc.xmx: the texts of the condition codes, written by "
                 "kuv_code_texts from the runtime's code table.\nmodule 1\n");
    const int last = texts.empty() ? 0 : texts.rbegin()->first;
    for (int index = 1; index <= last; ++index) {
        const auto found = texts.find(index);
        std::fprintf(out, "%d %s\n", index,
                     Quoted(found != texts.end() ? found->second : kUndefined).c_str());
    }
    const bool written = std::fclose(out) == 0;
    if (!written) std::perror(argv[1]);
    return written ? 0 : 1;
}
