// The routines tavrel's handlers share.
#include "programs/tavrel/tvr_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hostlink/qel.h"
#include "msgfile/xmf.h"
#include "programs/tavrel/tvr_strings.h"

namespace {

// Module 1: the two colour name sets, and the alert of an active command.
constexpr int kSecondNameOfRed = 2;
constexpr int kSecondNameOfByBlock = 9;
constexpr int kSecondNameOfByLayer = 10;
constexpr int kDisplayNameOfRed = 12;
constexpr int kDisplayNameOfByBlock = 19;
constexpr int kDisplayNameOfByLayer = 20;
constexpr int kCommandActive = 34;
// Colours 1 to 7 have consecutive messages from each set's red onwards, so colour 3 is message 14
// in the display set and 4 in the second set.
constexpr int kNamedColours = 7;

const char* display_name(int colour) {
    if (colour == kColourByLayer) return tvr_text(kTvrProgramModule, kDisplayNameOfByLayer);
    if (colour >= 1 && colour <= kNamedColours) {
        return tvr_text(kTvrProgramModule, kDisplayNameOfRed + colour - 1);
    }
    return tvr_text(kTvrProgramModule, kDisplayNameOfByBlock);
}

// The colour a name of either set gives, or -1.
int named_colour(const char* name) {
    if (tvr_compare_nocase(name, tvr_text(kTvrProgramModule, kDisplayNameOfByBlock)) == 0 ||
        tvr_compare_nocase(name, tvr_text(kTvrProgramModule, kSecondNameOfByBlock)) == 0) {
        return kColourByBlock;
    }
    if (tvr_compare_nocase(name, tvr_text(kTvrProgramModule, kDisplayNameOfByLayer)) == 0 ||
        tvr_compare_nocase(name, tvr_text(kTvrProgramModule, kSecondNameOfByLayer)) == 0) {
        return kColourByLayer;
    }
    for (int colour = 1; colour <= kNamedColours; ++colour) {
        if (tvr_compare_nocase(name, tvr_text(kTvrProgramModule, kDisplayNameOfRed + colour - 1)) ==
                0 ||
            tvr_compare_nocase(name, tvr_text(kTvrProgramModule, kSecondNameOfRed + colour - 1)) ==
                0) {
            return colour;
        }
    }
    return -1;
}

void undo_command(const char* option) {
    // The arguments are pairs of item type and value, and the closing 0 ends the list.
    qel_command(RV_STRING, "_UNDO", RV_STRING, option, 0);
}

void undo_command(const char* option, const char* value) {
    qel_command(RV_STRING, "_UNDO", RV_STRING, option, RV_STRING, value, 0);
}

}  // namespace

const char* tvr_text(int module, int number) {
    const char* text = xmf_get_message(module, number, nullptr);
    return text != nullptr ? text : "";
}

int tvr_get_short(const char* name) {
    QelItem value{};
    if (qel_getvar(name, &value) != RTNORM) return 0;
    // Both integer widths are accepted; a variable of another type reads as 0, just like one that
    // cannot be read.
    if (value.type == RV_SHORT) return value.value.int16;
    if (value.type == RV_LONG) return value.value.int32;
    return 0;
}

void tvr_set_short(const char* name, int value) {
    QelItem item{};
    item.type = RV_SHORT;
    // The value is narrowed to 16 bits, so callers must stay within -32768..32767.
    item.value.int16 = static_cast<std::int16_t>(value);
    qel_setvar(name, &item);
}

int tvr_parse_colour(const char* text) {
    while (*text != 0 && qel_isspace(static_cast<unsigned char>(*text))) ++text;
    std::string trimmed(text);
    while (!trimmed.empty() && qel_isspace(static_cast<unsigned char>(trimmed.back()))) {
        trimmed.pop_back();
    }
    if (trimmed.empty()) return -1;
    // The first character picks the reading: "7" is a number, while a signed text such as "-1" is
    // looked up as a name.
    if (!qel_isdigit(static_cast<unsigned char>(trimmed[0]))) return named_colour(trimmed.c_str());
    char* end = nullptr;
    const long value = std::strtol(trimmed.c_str(), &end, 10);
    // Text left after the digits, as in "12a", is refused. A number too large for strtol comes
    // back as the largest long and fails the range test.
    if (*end != 0 || value < kColourByBlock || value > kColourByLayer) return -1;
    return static_cast<int>(value);
}

void tvr_colour_text(char* buffer, int size, int colour) {
    if (colour > kNamedColours && colour < kColourByLayer) {
        std::snprintf(buffer, static_cast<std::size_t>(size), "%d", colour);
    } else {
        std::snprintf(buffer, static_cast<std::size_t>(size), "%s", display_name(colour));
    }
}

void tvr_echo_off(int* saved) {
    *saved = tvr_get_short("CMDECHO");
    // The old value is stored before the change, and a variable already 0 is not written.
    if (*saved != 0) tvr_set_short("CMDECHO", 0);
}

void tvr_echo_restore(int saved) {
    // A kept 0 means tvr_echo_off changed nothing, so there is nothing to set back.
    if (saved != 0) tvr_set_short("CMDECHO", saved);
}

// UNDOCTL 5 turns automatic undo off, opens a group and gives state 3; 13 has a group open already
// and gives 1; 7 or 1 sends no command and gives 0. Each call needs a tvr_undo_end with the same
// state.
void tvr_undo_begin(int* state) {
    constexpr int kAutoUndoOn = 5;  // undo on, automatic grouping on (bits 0-2)
    constexpr int kGroupOpen = 8;
    const int control = tvr_get_short("UNDOCTL");
    *state = 0;
    if ((control & 7) != kAutoUndoOn) return;
    undo_command("_AUTO", "_OFF");
    if ((control & kGroupOpen) != 0) {
        *state = 1;
    } else {
        undo_command("_GROUP");
        *state = 3;
    }
}

void tvr_undo_end(int state) {
    // The steps of tvr_undo_begin are undone in reverse: the group is closed before automatic undo
    // returns. State 1 skips this, leaving open a group that was there before the handler ran.
    if ((state & 2) != 0) undo_command("_END");
    if (state != 0) undo_command("_AUTO", "_ON");
}

int tvr_command_active() {
    // Only bit 0 counts; other bits set alone do not stop the handler.
    if ((tvr_get_short("CMDACTIVE") & 1) == 0) return 0;
    qel_alertbox(tvr_text(kTvrProgramModule, kCommandActive));
    qel_retnil();
    return 1;
}

// The walk follows the next links without regard to nesting, so an item inside an inner list can
// match too. The result points into the caller's list and is not a copy; a search can go on from
// its next item.
const QelItem* tvr_find_item(const QelItem* list, int type) {
    while (list != nullptr && list->type != type) list = list->next;
    return list;
}

int tvr_reals_equal(double a, double b) {
    // This test comes first because equal values would make the divisor below zero.
    if (a == b) return 1;
    // The tolerance is relative, about 1e-10 of the values: 1 and 1 + 1e-11 give about 2e11 and
    // are equal, 1 and 1 + 1e-9 give about 2e9 and are not. Zero equals only zero, since against
    // any other finite value the quotient is 1.
    return std::fabs((a + b) / (a - b)) > 2e10 ? 1 : 0;
}

void tvr_clear_error_tile(QelDialog dialog) {
    qel_dlg_set_tile(dialog, "error", "");
}
