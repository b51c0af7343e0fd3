// Revision words of the library's source modules, and the list of pinned entries.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "msgfile/xmf_state.h"

namespace xmf_detail {

// Builds the revision line from the identifiers of the source modules and keeps the list of pinned
// message-table entries. xmf_revision_text has each identifier copied and its revision word cut
// out by xmf_rcs_field. Pins are stored in the shared state as table indexes, through which
// xmf_restore_pinned sets the loaded flags again.
extern const char kSuppId[] = "$Id: xmf_supp.cpp 1.2 2026/12/16 19:00:00 quill Exp $";

}  // namespace xmf_detail

using namespace xmf_detail;

namespace {

constexpr char kIdPrefix[] = "$Id: ";
constexpr char kNoRevision[] = "!!!";

bool is_space(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Copies identifier `id` into `word` (kXmfRevisionTextSize bytes) and returns its revision word.
const char* revision_word(const char* id, char* word) {
    std::snprintf(word, kXmfRevisionTextSize, "%s", id);
    return xmf_rcs_field(word);
}

}  // namespace

// Works in place: in "$Id: a.cpp 1.2 ..." it skips the name and one blank, ends "1.2" with a NUL
// and returns a pointer into `id`, which must be writable.
const char* xmf_rcs_field(char* id) {
    if (id == nullptr) return kNoRevision;
    if (id[0] == '?') return id;
    if (std::strncmp(id, kIdPrefix, sizeof kIdPrefix - 1) != 0) return kNoRevision;
    char* blank = id + sizeof kIdPrefix - 1;
    while (*blank != '\0' && *blank != '$' && !is_space(*blank)) ++blank;
    if (!is_space(*blank)) return kNoRevision;
    char* word = blank + 1;
    char* end = word;
    while (*end != '\0' && *end != '$' && !is_space(*end)) ++end;
    *end = '\0';
    return word;
}

char* xmf_revision_text(char* buffer) {
    // The words may point into these buffers, so each module needs its own until snprintf has
    // finished.
    char words[5][kXmfRevisionTextSize];
    std::snprintf(buffer, kXmfRevisionTextSize, "REV:%s/%s/%s/%s/%s\n",
                  revision_word(kXmfId, words[0]), revision_word(kBioId, words[1]),
                  revision_word(kCtId, words[2]), revision_word(kSprnId, words[3]),
                  revision_word(kSuppId, words[4]));
    return buffer;
}

void xmf_pin_entry(std::size_t entry) {
    try {
        state().pinned.push_back({entry});
    } catch (const std::bad_alloc&) {
        xmf_error(14, static_cast<long>(sizeof(XmxPinNode)));
    }
}

void xmf_restore_pinned() {
    State& s = state();
    for (const XmxPinNode& node : s.pinned) {
        XmxMessageEntry& entry = s.entries[node.entry];
        // An entry without a loaded copy is skipped; a repeated pin changes nothing.
        if (entry.block) entry.flags |= xmx::kEntryLoaded;
    }
}
