// The qel_ functions of the host's texts, names and characters: host messages kept in a ring,
// name checks, upper-casing by the host's rules, finding files, the file dialog, and the
// character classes of the host's character table.
#include <cstring>

#include "hostlink/qel.h"
#include "hostlink/qlk_area.h"
#include "hostlink/qlk_link.h"
#include "hostlink/qlk_request.h"

namespace {

using namespace qlk;

// Asks the host for texts and name checks through the exchange area, and classifies characters
// from a table in the link state without any request. Replies are copied out before they are
// returned: messages into a ring of strings, whose pointers last until the ring comes round to the
// same entry, and upper-cased names and found paths into the caller's buffer. The file dialog
// translates the caller's flag bits through a small table before sending them.
constexpr int kRequestHostMessage = 91;
constexpr int kRequestNameCheck = 114;
constexpr int kRequestStrUpper = 121;
constexpr int kRequestStrUpperLong = -11;
constexpr int kRequestLocateFile = 57;
constexpr int kRequestFileDialog = 200;

// The file dialog's flag table: the host bit of each caller bit 0-5, and its default.
struct DialogFlag {
    int host_bit;
    bool on;
};
// The caller's bit number is the index. Entry 3 is on by default, so setting that bit switches
// 0x100 off.
constexpr DialogFlag kDialogFlags[] = {{0x1, false},  {0x10, false}, {0x20, false},
                                       {0x100, true}, {0x4, false},  {0x8, false}};
constexpr int kDialogBase = 64;
constexpr int kDialogHasDefault = 0x800;

// Keeps `text` in the ring in place of the oldest.
const char* keep_text(std::string text) {
    LinkState& state = link();
    std::string& kept = state.host_texts[state.next_host_text];
    state.next_host_text = (state.next_host_text + 1) % state.host_texts.size();
    kept = std::move(text);
    return kept.c_str();
}

int char_entry(int c) {
    // The mask brings a negative char into the table: -1 reads entry 255.
    return link().char_table[static_cast<std::uint8_t>(c & 0xFF)].flags;
}

}  // namespace

const char* qel_hostmessage(int set, int number, int* length) {
    if (length != nullptr) *length = 0;
    // Number -1 gives an empty text and 0 gives null, both without asking the host.
    if (number == -1) return keep_text("");
    if (number == 0) return nullptr;
    begin_request(kRequestHostMessage);
    // The set travels in the slot's type field and the number in its value, so this slot holds no
    // ordinary typed value.
    set_slot_type(current_area(), 0, static_cast<std::int16_t>(set));
    store_i16(current_area(), value_offset(0), static_cast<std::int16_t>(number));
    if (qlk_request(kRequestHostMessage) < 0) return nullptr;
    const auto text = answer_text(0);
    if (!text) return nullptr;
    if (length != nullptr) *length = static_cast<int>(text->size());
    return keep_text(std::string(*text));
}

int qel_namecheck(const char* name, int flag) {
    begin_request(kRequestNameCheck);
    put_short(0, flag);
    if (!put_inline_text(name, 1)) return RTFAULT;
    if (qlk_transact(kRequestNameCheck) != 100) return RTFAULT;
    return load_i16(current_area(), value_offset(0)) != 0 ? RTNORM : RTFAULT;
}

int qel_strupper(char* name, int size) {
    if (name == nullptr || size <= 0) return RTFAULT;
    QelItem item{nullptr, static_cast<std::int16_t>(RV_STRING), {}};
    item.value.string = name;
    begin_request(kRequestStrUpper);
    if (!put_alone(&item)) return RTFAULT;
    // The kind of slot 0 must be read before the request, whose answer comes back in the same
    // slot; a carried text needs code -11 instead of 121.
    const bool carried = slot_type(current_area(), 0) == kSlotCarried;
    const int answer = qlk_request(carried ? kRequestStrUpperLong : kRequestStrUpper);
    if (answer != 4 && answer != 11) return qlk_status(map_answer(answer));
    const auto text = answer_text(0);
    if (!text) return RTFAULT;
    copy_text(*text, name, size);
    return RTNORM;
}

int qel_locatefile(const char* name, char* buffer, int size) {
    // Emptying the buffer first means that a failed search leaves an empty string in it.
    copy_text("", buffer, size);
    begin_request(kRequestLocateFile);
    put_empty(0);
    if (!put_inline_text(name, 1)) return RTFAULT;
    if (qlk_transact(kRequestLocateFile) != 100) return RTFAULT;
    const auto text = answer_text(0);
    if (!text) return RTFAULT;
    copy_text(*text, buffer, size);
    return RTNORM;
}

int qel_filedialog(const char* title, const char* default_name, const char* extension, int flags,
                   QelItem* result) {
    int host_flags = kDialogBase;
    for (int bit = 0; bit < 6; ++bit) {
        // The caller's bit flips the default: flags 0 gives 64 + 0x100 = 320, flags 8 gives 64,
        // and flags 1 gives 321.
        const bool on = kDialogFlags[bit].on != ((flags >> bit) & 1);
        if (on) host_flags |= kDialogFlags[bit].host_bit;
    }
    if (default_name != nullptr) host_flags |= kDialogHasDefault;
    if (!texts_fit(1, {title, default_name, extension})) return RTFAULT;
    begin_request(kRequestFileDialog);
    put_short(0, host_flags);
    link().cursor = 1;
    if (!put_next_text(title) || !put_next_text(default_name) || !put_next_text(extension) ||
        !put_end()) {
        return RTFAULT;
    }
    if (qlk_transact(kRequestFileDialog) != 100 || result == nullptr) return RTFAULT;
    return answer_value(result) ? RTNORM : RTFAULT;
}

int qel_isupper(int c) {
    return char_entry(c) & 1;
}

int qel_islower(int c) {
    return char_entry(c) & 2;
}

int qel_isdigit(int c) {
    return char_entry(c) & 4;
}

int qel_isxdigit(int c) {
    // Either bit is enough. The result is the masked bits, so callers may test it only for
    // nonzero.
    return char_entry(c) & 0x44;
}

int qel_isspace(int c) {
    return char_entry(c) & 8;
}

int qel_toupper(int c) {
    // The one mapped field serves both directions: here for a character with bit 2, in qel_tolower
    // for one with bit 1. Others come back unchanged.
    return char_entry(c) & 2 ? link().char_table[static_cast<std::uint8_t>(c & 0xFF)].mapped : c;
}

int qel_tolower(int c) {
    return char_entry(c) & 1 ? link().char_table[static_cast<std::uint8_t>(c & 0xFF)].mapped : c;
}
