// A test build of the rendering library with two exports more, which run the dialog palette's
// reservation and the confirmation box inside the host stand-in, the way the dialogs will.
#include "render/dialogs/rdlg.h"
#include "render/frame/rnd.h"

// One colour read from the display's palette, 0..1 a component.
struct ProbeColour {
    double red, green, blue;
};

// Reserves the dialog palette: query, hold, fill the table, set entries first .. first + 3,
// release. `colours` receives entry `first` as filled, as set and after the release. The
// settable flag, or -1 after an unwind.
extern "C" int rnd_probe_palette(int* first, int* last, ProbeColour* colours) {
    int settable = -1;
    const int answer = rnd_guard([&] {
        settable = tilepal_query(first, last) ? 1 : 0;
        std::int32_t handle = 0;
        tilepal_handle(&handle);
        tilepal_fill_table();
        clr_table_row(*first, &colours[0].red, &colours[0].green, &colours[0].blue);
        tilepal_set_one(*first, 0.5, 1.0, 0.0);
        tilepal_begin();
        for (int i = 1; i < 4; ++i) tilepal_set_entry(*first + i, 0.0, 0.0, i / 4.0);
        tilepal_end();
        tilepal_read_entry(*first, &colours[1].red, &colours[1].green, &colours[1].blue);
        tilepal_release(&handle);
        tilepal_read_entry(*first, &colours[2].red, &colours[2].green, &colours[2].blue);
    });
    return answer == 0 ? settable : -1;
}

// The confirmation box's answer, or -1 after an unwind.
extern "C" int rnd_probe_confirm(const char* title, const char* text) {
    int accepted = -1;
    return rnd_guard([&] { accepted = qdl_confirm_box48(title, text); }) == 0 ? accepted : -1;
}
