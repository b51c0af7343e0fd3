// The dialog palette: the requests 75, 77, 2007-2009 and 2016 that let the dialogs set a range
// of the display's palette entries, and the colour table filled from that palette. Requests go
// through the host display path, the display whose palette the host's dialogs show.
#include <cmath>

#include "render/dialogs/rdlg.h"
#include "render/frame/rnd.h"
#include "render/output/rout.h"

namespace {
constexpr int kFirstDialogEntry = 8;   // entries 0..7 are the host's
constexpr int kReservedAtTheEnd = 21;  // and so are the display palette's last 21
constexpr int kFixedRows = 256;
constexpr std::uint16_t kSettableBits = 0x60;
constexpr int kDialogPaletteMode = 2;  // the sixth word of 2007, 2008 and 2016

// Request fields: the flag word, the components, the sixth word.
constexpr std::size_t kFlagsAt = 2, kRedAt = 4, kGreenAt = 6, kBlueAt = 8, kModeAt = 10;

// Request 77's sub-functions.
constexpr int kHandleGiveUp = 0, kHandleHold = 1, kHandleRestore = 2, kHandleReset = 3;

// The answer of the last tilepal_query, shared by the routines below. Until a first query it says
// not settable, so they send nothing.
struct DialogPalette {
    bool settable = false;
    double largest = 1.0;
};

DialogPalette& palette() {
    static DialogPalette state;
    return state;
}

// The flag word and sixth word go in last, so a caller may put components into the same request
// block beforehand. The reply is read from the block returned.
unsigned char* send(int opcode, int flags, int mode) {
    unsigned char* request = rdev_request();
    drq_set_word(request, kFlagsAt, flags);
    drq_set_word(request, kModeAt, mode);
    rdev_send(opcode, true);
    return request;
}

// With a largest value of 63, 0.5 gives 31.5 and is sent as 32. The mask wraps instead of
// clamping, so components have to stay within 0..1.
int component_word(double component) {
    return static_cast<int>(std::lround(palette().largest * component)) & 0xFF;
}
}  // namespace

bool tilepal_query(int* first, int* last) {
    DialogPalette& state = palette();
    *first = kFirstDialogEntry;
    rdev_query_display();
    const DeviceInfo* display = rdev_host_display_info();
    // Comparing with the whole mask demands both bits; one alone is not enough. A largest value
    // above 0 also keeps the division in tilepal_read_entry valid.
    state.settable = (rst_state().capability & kSettableBits) == kSettableBits &&
                     display != nullptr && display->max_value > 0;
    if (state.settable) {
        state.largest = display->max_value;
        *last = display->palette_size - kReservedAtTheEnd;
        // A palette of 30 entries gives last = 9, one entry for the dialog; 29 gives 8, an empty
        // range, which counts as not settable.
        state.settable = *first < *last;
    }
    // Tested afresh because the range check above may just have refused the palette; its largest
    // value and `last` are then replaced too.
    if (!state.settable) {
        state.largest = 1.0;
        *last = kFixedRows;
    }
    return state.settable;
}

bool tilepal_settable() {
    return palette().settable;
}

double tilepal_largest() {
    return palette().largest;
}

void tilepal_fill_table() {
    // Rewriting all rows also drops colours that an earlier tilepal_set_entry left in the table.
    if (!palette().settable) {
        const auto& standard = clr_standard_index_table();
        for (int row = 0; row < kFixedRows; ++row) {
            clr_table_set_row(row, standard[row][0] / 255.0, standard[row][1] / 255.0,
                              standard[row][2] / 255.0);
        }
        return;
    }
    // Null takes the reset branch, so a handle the caller holds stays valid for its own release
    // later.
    tilepal_release(nullptr);
    for (int row = 0; row < kFixedRows; ++row) {
        double red = 0, green = 0, blue = 0;
        tilepal_read_entry(row, &red, &green, &blue);
        clr_table_set_row(row, red, green, blue);
    }
}

void tilepal_read_entry(int index, double* red, double* green, double* blue) {
    // The outputs stay untouched here, so callers set them beforehand.
    if (!palette().settable) return;
    const unsigned char* reply = send(DRQ_PALETTE_GET, index, kDialogPaletteMode);
    const double largest = palette().largest;
    *red = static_cast<std::uint16_t>(drq_word(reply, kRedAt)) / largest;
    *green = static_cast<std::uint16_t>(drq_word(reply, kGreenAt)) / largest;
    *blue = static_cast<std::uint16_t>(drq_word(reply, kBlueAt)) / largest;
}

void tilepal_begin() {
    if (palette().settable) send(DRQ_PALETTE_BEGIN, 0, kDialogPaletteMode);
}

void tilepal_end() {
    if (palette().settable) send(DRQ_PALETTE_END, 0, 0);
}

void tilepal_set_entry(int index, double red, double green, double blue) {
    if (!palette().settable) return;
    unsigned char* request = rdev_request();
    drq_set_word(request, kRedAt, component_word(red));
    drq_set_word(request, kGreenAt, component_word(green));
    drq_set_word(request, kBlueAt, component_word(blue));
    send(DRQ_PALETTE_SET, index, kDialogPaletteMode);
    // The row keeps 0.5 itself, not the rounded 32/63 that the display received.
    clr_table_set_row(index, red, green, blue);
}

// For several entries, call tilepal_begin once, tilepal_set_entry for each, then tilepal_end.
void tilepal_set_one(int index, double red, double green, double blue) {
    tilepal_begin();
    tilepal_set_entry(index, red, green, blue);
    tilepal_end();
}

void tilepal_handle(std::int32_t* handle) {
    if (!palette().settable) return;
    *handle = pal_send_handle(kHandleHold, 0);
}

void tilepal_release(std::int32_t* handle) {
    if (!palette().settable) return;
    // Restoring comes before giving up, since both need the handle. Clearing it makes a repeated
    // release a plain reset.
    if (handle != nullptr && *handle != 0) {
        pal_send_handle(kHandleRestore, *handle);
        pal_send_handle(kHandleGiveUp, *handle);
        *handle = 0;
    } else {
        pal_send_handle(kHandleReset, 0);
    }
}
