// The command rconfig: shows the configuration, lets the user choose the devices again on the
// text screen, and keeps or drops the change.
#include <cstring>

#include "render/data/render_config.h"
#include "render/frame/rnd.h"
#include "render/output/rout.h"

namespace {
// Records which sides were chosen anew, so that each is chosen at most once per command and only
// those are reopened.
struct RconfigChanges {
    bool display = false;
    bool hardcopy = false;
};

// The menu's choice: 0 leaves it; empty and cancel count as 0.
int ask_menu_choice() {
    for (;;) {
        qel_textscreen();
        rcfg_banner();
        for (int number : {5, 6, 7}) rnd_print(rnd_message(62, number));
        qel_printf("\n");
        for (int number : {8, 75}) rnd_print(rnd_message(62, number));
        int choice = 0;
        const int status = qel_askint(rnd_message(62, 10), &choice);
        if (status != RTNORM) {
            return 0;
        }
        if (choice >= 0 && choice <= 3) {
            return choice;
        }
        // A number outside 0 to 3, such as 4, gets this message and the menu appears again.
        rnd_print(rnd_message(62, 78));
    }
}

// The final question: 0 no, 1 yes, 3 empty.
int ask_keep() {
    for (;;) {
        rnd_print(rnd_message(62, 11));
        char answer[80] = "";
        const int status = qel_askstring(0, rnd_message(62, 12), answer, sizeof answer);
        // A failed input repeats the question; it is not taken as an answer.
        if (status == RTFAULT) {
            rnd_print(rnd_message(62, 13));
            continue;
        }
        // Cancel and an empty answer are replaced by the texts of messages 57 and 70, which
        // rcfg_yes_no then judges as if they had been typed.
        const char* text = status == RTCANCEL  ? rnd_message(62, 57)
                           : answer[0] == '\0' ? rnd_message(62, 70)
                                               : answer;
        const int kind = rcfg_yes_no(text);
        // Only an unrecognised answer (2) asks again.
        if (kind != 2) {
            return kind;
        }
    }
}

// Opens each changed device with the indexes now in force and closes it again; sides that were not
// changed are not touched.
void reopen(const RconfigChanges& changes) {
    if (changes.display) {
        rcfg_open_display();
        rdev_select_display();
        rdev_close();
    }
    if (changes.hardcopy) {
        rcfg_open_hardcopy();
        rdev_select_hardcopy();
        rdev_close();
    }
}
}  // namespace

int cmd_rconfig(QelItem*) {
    RenderConfig& config = rcfg_state();
    std::memcpy(config.backup, config.record, kRenderConfigSize);
    // Choosing and reopening devices moves the current side, so it is kept here for
    // rcfg_restore_side at the end.
    const DeviceSide side = rdev_current_side();
    // Must be false for the first display, so that rcfg_show reads the stored file.
    config.interactive = false;
    rcfg_show();
    RconfigChanges changes;
    for (int choice; (choice = ask_menu_choice()) != 0;) {
        int index = 0;
        if (choice == 1) {
            rcfg_show();
        } else if (choice == 2) {
            // From here on rcfg_show uses the values in memory, and the flag later tells that
            // there is something to save.
            config.interactive = true;
            // Picking the same entry a second time does nothing, because the device has already
            // been shut down.
            if (!changes.display) rcfg_choose_display(&index);
            changes.display = true;
        } else {
            config.interactive = true;
            if (!changes.hardcopy) rcfg_choose_hardcopy(&index);
            changes.hardcopy = true;
        }
    }
    // Only a clear no drops the change; an empty answer (3) keeps it, like yes.
    if (ask_keep() == 0) {
        reopen(changes);
        rcfg_read();
        rdev_set_host_path(config.host_path = rdev_slot_entry(DeviceSide::display) ==
                                              hostdrv_request);
    } else {
        // If the user only looked at the configuration, the file is not rewritten.
        if (config.interactive) rcfg_save();
        reopen(changes);
    }
    config.interactive = false;
    rcfg_restore_side(side);
    rcfg_pick_side();
    // Runs last because it judges the depth of whichever side ended up current.
    rcfg_smooth_check();
    return RTNORM;
}
