// Serving an invocation (entry message 5): rnd_invoke checks the host's command state, saves
// and adjusts system variables and makes sure the drawing holds the preference record;
// rnd_dispatch runs the command of the dispatch code inside an undo group, gates the commands
// that draw into the host's display, and answers the LISP value.
//
// An unwind out of a command leaves the host as it was before the command: each step catches
// it, sets back the variables it saved and closes the undo group it opened, and passes it on.
#include <optional>

#include "render/data/rdata.h"
#include "render/frame/rnd.h"
#include "render/output/rout.h"

namespace {
constexpr int kCodeRconfig = 101, kCodeReplay = 104, kCodeInvokeObject = 107,
              kCodeListInvokeObjects = 108, kCodeSaveImage = 113, kCodeConvert = 120,
              kCodeLight = 121, kCodeScene = 123, kCodeRpref = 124, kCodeStats = 125,
              kCodeFinish = 127, kCodeShowLast = 131, kCodeRmat = 136, kCodeKbmin = 137,
              kCodeKbmout = 138, kCodeMatlib = 139, kCodeFbconv = 140, kCodeGeo = 141,
              kCodeShowmat = 143, kCodeFileOptions = 144, kCodeToggle = 1003, kCodeRender = 1004;
constexpr const char* kLibraryName = "Talvo_RENDER";
constexpr const char* kRenderMenuPage = "$S=RENDER";  // the screen menu's rendering page

// No value when the variable cannot be read or is not a short. Callers use this to tell a missing
// variable from one that holds 0, and then neither change it nor set it back.
std::optional<int> short_value(const char* name) {
    QelItem value{};
    if (qel_getvar(name, &value) != RTNORM || value.type != RV_SHORT) {
        return std::nullopt;
    }
    return value.value.int16;
}

// Takes a long or a short; a variable that cannot be read counts as 0.
std::int32_t long_value(const char* name) {
    QelItem value{};
    if (qel_getvar(name, &value) != RTNORM) {
        return 0;
    }
    return value.type == RV_LONG ? value.value.int32 : value.value.int16;
}

void set_short(const char* name, int value) {
    QelItem item{};
    item.type = RV_SHORT;
    item.value.int16 = static_cast<std::int16_t>(value);
    qel_setvar(name, &item);
}

// Sets a saved variable back (and frees the saved item), once.
void pop_saved(const char* name, QelItem*& saved) {
    if (saved != nullptr) {
        // The caller's pointer is cleared before sysvar_pop frees the item, so a repeated call
        // finds null and does nothing. Null is also the normal case for a variable that was not
        // pushed, such as BLIPMODE in an interactive run.
        QelItem* item = saved;
        saved = nullptr;
        sysvar_pop(name, item);
    }
}

// A command that draws into the host's display takes it first; `refused` is the message when
// the display is busy. Runs `body` unless refused; gives the display back afterwards.
template <class Body>
int gated(int refused, Body&& body) {
    // Asked once and kept, so that taking and giving back the display stay paired even if `body`
    // changes the answer.
    const bool gate = rdev_host_display_gated();
    if (gate && rst_begin() != 0) {
        rnd_print(rnd_message(88, refused));
        // A refused command counts as RTNORM: the message has told the user, and the answer to
        // LISP stays quiet. The display was not taken, so it is not given back either.
        return RTNORM;
    }
    const int result = body();
    if (gate) {
        rst_set(4);
    }
    return result;
}

// With arguments the text form runs and its result is passed on as it is. Without them the
// interactive form runs, and a status other than RTNORM is reported under `phase`: 1 for kbmout, 2
// for kbmin, 3 for fbconv.
int interactive_or_text(QelItem* arguments, int (*text_form)(QelItem*), int (*interactive)(),
                        int phase) {
    if (arguments != nullptr) {
        return text_form(arguments);
    }
    const int status = interactive();
    if (status != RTNORM) {
        xch_report_error(phase);
    }
    return status;
}

int run_render(QelItem* arguments) {
    RndDispatchState& state = rnd_dispatch_state();
    state.lisp_render = rnd_flags().lisp_mode;
    // Only an interactive render may ask for preferences first. A status other than RTNORM ends
    // the command before the display is taken, with lisp_render already false.
    if (!state.lisp_render) {
        const int status = rprefdlg_run_if_needed();
        if (status != RTNORM) {
            return status;
        }
    }
    const int result = gated(10, [arguments] { return rnd_render_run(arguments); });
    state.lisp_render = false;
    return result;
}

int run_handler(int code, QelItem* arguments) {
    const bool lisp = rnd_flags().lisp_mode;
    // is_paper_space prints its message, so it stands last in the condition and is asked for these
    // three commands only. A LISP call gets nil, a typed command ends quietly.
    if ((code == kCodeKbmin || code == kCodeKbmout || code == kCodeRender) && is_paper_space(1)) {
        return lisp ? RV_NIL : RTNORM;
    }
    switch (code) {
        case kCodeRconfig:
            return cmd_rconfig(arguments);
        case kCodeReplay:
            return gated(9, [arguments] {
                // The file output is set up inside the gate: this return leaves only the lambda,
                // and gated() still gives the display back.
                if (rdev_file_output_selected() && fout_setup() == 0) {
                    rnd_print(rnd_message(88, 93));
                    return RTNORM;
                }
                return replay_command(arguments);
            });
        case kCodeSaveImage:
            return gated(12, [arguments] { return saveimg_command(arguments); });
        case kCodeShowLast:
            return gated(12, [] {
                rdev_show_last_image();
                return RTNORM;
            });
        case kCodeRender:
            return run_render(arguments);
        case kCodeLight:
            return cmd_light(arguments);
        case kCodeScene:
            return cmd_scene(arguments);
        case kCodeRpref:
            // Only a string as first argument selects the text form. A call without arguments, or
            // with a first argument of another type, opens the dialog.
            if (arguments != nullptr && arguments->type == RV_STRING) {
                rnd_dispatch_state().lisp_render = true;
                const int result = cmd_rpref_text(arguments);
                rnd_dispatch_state().lisp_render = false;
                return result;
            }
            return rprefdlg_run();
        case kCodeStats:
            return stats_command(arguments);
        case kCodeFinish:
            return cmd_finish(arguments);
        case kCodeRmat:
            return cmd_rmat(arguments);
        case kCodeKbmin:
            return kbmin_dispatch(arguments);
        case kCodeKbmout:
            return kbmout_dispatch(arguments);
        case kCodeFbconv:
            return fbconv_dispatch(arguments);
        case kCodeMatlib:
            return matlibdlg_command(arguments);
        case kCodeShowmat:
            return cmd_showmat(arguments);
        case kCodeFileOptions:
            return cmd_rfileopt_args(arguments);
        case kCodeConvert:
            return cmd_convert_old_blocks(arguments);
        case kCodeGeo:
            return geodlg_run();
        case kCodeToggle:
            rdev_toggle_option();
            return RTNORM;
        case kCodeInvokeObject:
            return rnd_invoke_object();
        case kCodeListInvokeObjects:
            return rnd_list_invoke_objects();
        // Accepted without doing anything; without these cases the codes would reach the default
        // and print its message.
        case 130:
        case 132:
            return RTNORM;
        default:
            qel_printf(rnd_message(88, 15), kLibraryName, code);
            return RTFAULT;
    }
}

// RTNORM and RTFAULT look the same to LISP, since both return quietly. A result other than the
// four tested here sets no return value.
void answer(int result) {
    if (result == RTNORM || result == RTFAULT) {
        qel_retquiet();
    } else if (result == RV_NIL) {
        qel_retnil();
    } else if (result == RV_TRUE) {
        qel_rettrue(1);
    }
}

// Selects the set again without highlighting, so that the command finds it as the previous one.
void reselect_previous(const HostName* set) {
    const std::optional<int> highlight = short_value("HIGHLIGHT");
    if (highlight) {
        set_short("HIGHLIGHT", 0);
    }
    // The empty string ends the selection prompt of SELECT, and the final 0 ends the argument
    // list. The set is released only after the host has taken it over, so the caller must not use
    // it again.
    qel_command(RV_STRING, "_.SELECT", RV_PICKSET, set, RV_STRING, "", 0);
    if (highlight) {
        set_short("HIGHLIGHT", *highlight);
    }
    qel_ssrelease(set);
}

// Makes sure the drawing holds the preference record; the first command in a drawing
// initialises the render data.
void ensure_preference_record() {
    const bool reconfigure = rnd_reconfigure_pending();
    const bool known = rrec_preferences_known();
    HostName entity[2] = {}, set[2] = {};
    // The record is looked up only when no reconfiguration waits and the preferences are known.
    // Otherwise `set` stays zero, and the release at the end is skipped.
    const bool found = !reconfigure && known && rrec_find(1, entity, set) != 0;
    if (!found) {
        rnd_print(rnd_message(88, 71));
        if (known) {
            rnd_drawing_reset();
        }
        // Going through rnd_dispatch gives the conversion its own undo group and saved variables.
        // The pending reconfiguration is marked done last, so an unwind from here skips that step.
        rnd_dispatch(kCodeConvert, nullptr);
        if (reconfigure) {
            rst_init();
            rnd_reconfigure_done();
        }
    }
    if (set[0] != 0) {
        qel_ssrelease(set);
    }
}
}  // namespace

// One state for the whole library, made on first use; nested dispatches share it.
RndDispatchState& rnd_dispatch_state() {
    static RndDispatchState state;
    return state;
}

void rnd_entmods_before() {
    RndDispatchState& s = rnd_dispatch_state();
    s.entmods_start = long_value("ENTMODS");
    // After a command own plus others equals ENTMODS. With own 3 and others 7 a start at 10 is no
    // outside change, but a start at 11 is. Once set, the flag stays set here.
    s.outside_change = s.outside_change || s.entmods_own + s.entmods_others != s.entmods_start;
}

void rnd_entmods_after() {
    RndDispatchState& s = rnd_dispatch_state();
    const std::int32_t now = long_value("ENTMODS");
    // A command that raises ENTMODS from 10 to 14 adds 4 to the library's own count, 3 becoming 7;
    // the others remain 14 - 7 = 7.
    s.entmods_own += now - s.entmods_start;
    s.entmods_others = now - s.entmods_own;
}

void rnd_entmods_reset() {
    RndDispatchState& s = rnd_dispatch_state();
    s.entmods_start = long_value("ENTMODS");
    s.entmods_own = 0;
}

int kbmin_dispatch(QelItem* arguments) {
    return interactive_or_text(arguments, kbmin_command, kbmin_run, 2);
}
int kbmout_dispatch(QelItem* arguments) {
    return interactive_or_text(arguments, kbmout_command, kbmout_run, 1);
}
int fbconv_dispatch(QelItem* arguments) {
    return interactive_or_text(arguments, fbconv_command, fbconv_run, 3);
}

void rnd_dispatch(int code, QelItem* arguments) {
    rnd_entmods_before();
    const bool lisp = arguments != nullptr;
    // Set anew by each dispatch. A conversion that ran just before with no arguments has left it
    // false, and the command proper must not inherit that.
    rnd_flags().lisp_mode = lisp;
    QelItem* regenmode = sysvar_push("REGENMODE", 1);
    QelItem* blipmode = nullptr;
    bool group_open = false;
    try {
        if (lisp) {
            blipmode = sysvar_push("BLIPMODE", 0);
        } else if (const auto menuctl = short_value("MENUCTL"); menuctl && *menuctl != 0) {
            qel_menucommand(kRenderMenuPage);
        }
        // UNDOCTL 0 lacks bit 0x01, so undo is switched on in full; 3 has bit 0x02 as well, so its
        // control is widened to all; 1 needs neither. The group below relies on undo recording.
        const int undoctl =
            short_value("UNDOCTL").value_or(static_cast<int>(long_value("UNDOCTL")));
        if ((undoctl & 0x01) == 0) {
            qel_command(RV_STRING, "_.UNDO", RV_STRING, "_ALL", 0);
        } else if ((undoctl & 0x02) != 0) {
            qel_command(RV_STRING, "_.UNDO", RV_STRING, "_CONTROL", RV_STRING, "_ALL", 0);
        }
        qel_command(RV_STRING, "_.UNDO", RV_STRING, "_GROUP", 0);
        group_open = true;

        RndDispatchState& state = rnd_dispatch_state();
        state.current_code = code;
        const int result = run_handler(code, arguments);
        if (void (*deferred)() = state.deferred) {
            // Cleared before the call, so an unwind out of the deferred function cannot leave it
            // to run again with a later command. It runs inside the undo group and can be undone
            // with the command.
            state.deferred = nullptr;
            deferred();
        }
        answer(result);
        // Cleared before the group is ended: if ending it unwinds, the handler below does not send
        // a second end.
        group_open = false;
        qel_command(RV_STRING, "_.UNDO", RV_STRING, "_END", 0);
    } catch (const RndUnwind&) {
        if (group_open) {
            qel_command(RV_STRING, "_.UNDO", RV_STRING, "_END", 0);
        }
        pop_saved("REGENMODE", regenmode);
        pop_saved("BLIPMODE", blipmode);
        throw;
    }
    pop_saved("REGENMODE", regenmode);
    pop_saved("BLIPMODE", blipmode);
    // Read last, so that changes made by ending the group and setting variables back count as the
    // library's own.
    rnd_entmods_after();
}

void rnd_invoke() {
    QelItem* arguments = qel_callargs();
    const int code = qel_funccode();
    if (code < 0) {
        qel_printf(rnd_message(88, 5), kLibraryName);
        qel_retquiet();
        return;
    }
    // A value of 1, 2 or 8 returns here, while 4 alone passes. The test stands before the first
    // variable is changed, so there is nothing to set back.
    if (const auto active = short_value("CMDACTIVE"); active && (*active & 0x0B) != 0) {
        return;
    }
    const std::optional<int> cmddia = short_value("CMDDIA");
    if (cmddia) {
        set_short("CMDDIA", 0);
    }
    QelItem* cmdecho = sysvar_push("CMDECHO", 0);
    try {
        HostName previous[2] = {};
        // Fetched before the preference record is checked, because a conversion there may select
        // objects itself. It is selected again just before the command, which then finds the
        // user's previous set.
        const bool had_previous = qel_ssget("_P", nullptr, nullptr, nullptr, previous) == RTNORM;
        ensure_preference_record();
        if (had_previous) {
            reselect_previous(previous);
        }
        rnd_dispatch(code, arguments);
    } catch (const RndUnwind&) {
        if (cmddia) {
            set_short("CMDDIA", *cmddia == 1 ? 1 : 0);
        }
        pop_saved("CMDECHO", cmdecho);
        throw;
    }
    if (cmddia) {
        set_short("CMDDIA", *cmddia == 1 ? 1 : 0);
    }
    pop_saved("CMDECHO", cmdecho);
}
