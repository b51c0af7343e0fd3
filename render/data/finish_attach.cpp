// The scratch finish set from a parameter list, and attached to or detached from the objects the
// user (or the LISP caller) selects.
#include <cstdio>
#include <cstring>

#include "render/data/drawing_data.h"
#include "render/data/finishes.h"
#include "render/data/shaders.h"

namespace {

// Fills the scratch finish of fin_state and moves its "LUC_FINISH" attachment between objects.
// fin_attach_select finds the present holders through fin_select_holders, takes the new selection,
// writes the attachment to members that lack it and strips it from holders left out.
// fin_detach_select removes the data whichever finish it refers to. In LISP mode the selection is
// the caller's and stays the caller's; sets made here are released here.
constexpr std::size_t kLabelSize = 130;
constexpr int kBreakTestEvery = 16;

void alert_formatted(int number, const char* text) {
    // `text` must not lie in the shared buffer, which is overwritten while it is being read.
    char* buffer = rnd_shared_text_buffer();
    std::snprintf(buffer, kRndSharedTextSize, rnd_message(46, number), text);
    rnd_alert(buffer);
}

void print_formatted(int number, const char* text) {
    char line[kRndSharedTextSize];
    std::snprintf(line, sizeof line, rnd_message(46, number), text);
    rnd_print(line);
}

void label_of(int number, char* label) {
    std::snprintf(label, kLabelSize, "%s", rnd_message(46, number));
}

// The handle of a member's "LUC_FINISH" attachment, or the empty text.
bool holds_scratch(const HostName* member) {
    QelItem* applications = qel_buildlist(RV_STRING, kFinishApplication, RTEMPTY);
    QelItem* data = qel_entgetx(member, applications);
    qel_freelist(applications);
    // Not null at this point: fin_select_holders, the only caller, has already turned that case
    // away.
    const Finish* scratch = fin_state().scratch;
    bool holds = false;
    for (const QelItem* item = data; item != nullptr; item = item->next) {
        // Code 1005 is a handle in extended data, and the first one decides. A scratch finish
        // without a handle matches no member.
        if (item->type == 1005) {
            holds = scratch->handle != nullptr && std::strcmp(item->value.string, scratch->handle) == 0;
            break;
        }
    }
    qel_freelist(data);
    return holds;
}

std::int32_t count_of(const HostName* set) {
    std::int32_t count = 0;
    // A zero name is a set that was never made; it counts as empty without asking the host.
    if (set[0] != 0 || set[1] != 0) qel_sscount(set, &count);
    return count;
}

// Landscape objects leave the set; (46,24) when some did, (46,25) when none is left.
std::int32_t without_landscape(const HostName* set) {
    const std::int32_t before = count_of(set);
    // An empty selection returns before the messages, so the user is not told of landscape objects
    // that were never there.
    if (before == 0) return 0;
    ss_remove_landscape(set);
    const std::int32_t after = count_of(set);
    if (after == 0) {
        rnd_print(rnd_message(46, 25));
    } else if (after < before) {
        rnd_print(rnd_message(46, 24));
    }
    return after;
}

// The member's "LUC_FINISH" data removed: false when it cannot be read.
bool detach_member(const HostName* member) {
    QelItem* data = qel_entget(member);
    if (data == nullptr) return false;
    QelItem* last = data;
    while (last->next != nullptr) last = last->next;
    // An application name with no data behind it tells entmod to remove that application's
    // extended data.
    last->next = qel_buildlist(-3, 1001, kFinishApplication, RTEMPTY);
    qel_entmod(data);
    qel_freelist(data);
    return true;
}

// Removes the scratch finish's attachment from every previous holder outside the new set.
void fin_detach_others(const HostName* holders, const HostName* chosen) {
    // With nothing chosen the membership test is skipped, and each holder loses the attachment.
    const bool any_chosen = count_of(chosen) > 0;
    for (std::int32_t index = count_of(holders) - 1; index >= 0; --index) {
        HostName member[2] = {};
        if (qel_ssentity(holders, index, member) != RTNORM) continue;
        if (any_chosen && qel_ssmember(member, chosen) == RTNORM) continue;
        detach_member(member);
    }
}

void release(HostName* set) {
    if (set[0] != 0 || set[1] != 0) qel_ssrelease(set);
    // Zeroed so that a second release does nothing and count_of sees an empty set.
    set[0] = set[1] = 0;
}

}  // namespace

int fin_scratch_from_params(const ShaderParam* list) {
    if (list == nullptr) return 0;
    Finish*& scratch = fin_state().scratch;
    // `scratch` is a reference to the shared pointer, so it stays right even if fin_reset replaces
    // the finish. An error further down returns 0 and leaves the values read so far in place.
    fin_reset(&scratch);
    scratch->flags |= kFinishPresent;
    for (const ShaderParam* param = list; param != nullptr; param = param->next) {
        // Kind 11 is a single number given as text, kind 12 a colour; any other kind ends the
        // reading with an alert.
        if (param->kind == 11) {
            double value = 0.0;
            // Mode 2 reads the text as a decimal number.
            if (qel_strtodist(param->value, 2, &value) != RTNORM) {
                alert_formatted(10, param->value);
                return 0;
            }
            if (std::strcmp(param->name, "Ka") == 0) {
                scratch->ka = value;
            } else if (std::strcmp(param->name, "Kd") == 0) {
                scratch->kd = value;
            } else if (std::strcmp(param->name, "Ks") == 0) {
                scratch->ks = value;
            } else if (std::strcmp(param->name, "roughness") == 0) {
                scratch->exponent = mth_recip_min(value);
            } else {
                alert_formatted(11, param->name);
                return 0;
            }
        } else if (param->kind == 12) {
            if (std::strcmp(param->name, "new_color") != 0) {
                alert_formatted(12, param->name);
                return 0;
            }
            // The commas are replaced in a copy, so the alert below can still show the text as it
            // was given.
            char text[kRndSharedTextSize];
            std::snprintf(text, sizeof text, "%s", param->value);
            shd_commas_to_blanks(text);
            double colour[3] = {0.0, 0.0, 0.0};
            // Components that are not given stay 0: "0.5" yields {0.5, 0, 0}.
            std::sscanf(text, "%lg %lg %lg", &colour[0], &colour[1], &colour[2]);
            // A negative first component skips the range test and sets all three, so "-1,0.3,0.3"
            // becomes {-1, -1, -1}.
            if (colour[0] < 0.0) {
                colour[0] = colour[1] = colour[2] = -1.0;
            } else if (!rgb_in_unit_range(colour[0], colour[1], colour[2])) {
                alert_formatted(13, param->value);
                return 0;
            }
            scratch->red = colour[0];
            scratch->green = colour[1];
            scratch->blue = colour[2];
        } else {
            char* buffer = rnd_shared_text_buffer();
            std::snprintf(buffer, kRndSharedTextSize, rnd_message(46, 14), param->kind);
            rnd_alert(buffer);
            return 0;
        }
    }
    return 1;
}

int fin_select_holders(HostName* set) {
    // The set stays zero for every answer except RTNORM, so a caller has something to release only
    // then.
    set[0] = set[1] = 0;
    char label[kLabelSize];
    label_of(16, label);
    if (fin_state().scratch == nullptr) {
        rnd_alert(rnd_message(46, 17));
        return RTFAULT;
    }
    qel_printf("%s", label);
    // The application has to be registered before the filter below can name it.
    if (!appid_ensure(kFinishApplication)) return RTFAULT;
    QelItem* filter = qel_buildlist(-3, 1001, kFinishApplication, RTEMPTY);
    // "_X" searches the whole drawing and the filter accepts an attachment of any finish; the loop
    // below then narrows the set to the scratch finish.
    const int status = qel_ssget("_X", nullptr, nullptr, filter, set);
    qel_freelist(filter);
    qel_printf(".");
    if (status != RTNORM) {
        rnd_report_errno();
        print_formatted(23, label);
        set[0] = set[1] = 0;
        // Having no holders is not an error: fin_attach_select carries on after RTEMPTY but stops
        // at RTFAULT.
        return RTEMPTY;
    }
    int spinner = 0;
    std::int32_t tested = 0;
    // Counting down, because removing a member shifts only those behind it, which are already
    // tested.
    for (std::int32_t index = count_of(set) - 1; index >= 0; --index) {
        HostName member[2] = {};
        if (qel_ssentity(set, index, member) == RTNORM && !holds_scratch(member)) {
            qel_ssremove(member, set);
        }
        ui_spinner(&spinner, label);
        // The break is polled at members 16, 32 and so on, not at each one.
        if (++tested % kBreakTestEvery == 0 && rnd_user_break()) {
            release(set);
            rnd_print(rnd_message(46, 18));
            return RTCANCEL;
        }
    }
    rnd_print(rnd_message(46, 19));
    if (count_of(set) > 0) return RTNORM;
    release(set);
    return RTEMPTY;
}

int fin_attach_select(const HostName* chosen_set) {
    char label[kLabelSize];
    label_of(7, label);
    Finish* scratch = fin_state().scratch;
    if (scratch == nullptr) {
        rnd_alert(rnd_message(46, 17));
        return 0;
    }
    HostName holders[2] = {};
    const int found = fin_select_holders(holders);
    if (found == RTCANCEL || found == RTFAULT) return 0;
    HostName chosen[2] = {};
    bool own_set = false;
    if (!rnd_flags().lisp_mode) {
        // An erased point leaves the host's previous selection empty before SELECT.
        double origin[3];
        pt_trans_0_1(origin);
        HostName point[2] = {};
        QelItem* made = qel_buildlist(RV_GROUP0, "POINT", 10, origin, RTEMPTY);
        qel_entmake(made);
        qel_freelist(made);
        qel_lastentity(point);
        qel_command(RV_STRING, "_.ERASE", RV_ENTITY, point, RV_STRING, "", 0);
        print_formatted(20, scratch->name);
        // Present holders go in as the starting selection, so the user adds to or removes from
        // them; the backslash pauses the command for that input.
        const int status =
            found == RTNORM
                ? qel_command(RV_STRING, "_.SELECT", RV_PICKSET, holders, RV_STRING, "\\", 0)
                : qel_command(RV_STRING, "_.SELECT", RV_STRING, "\\", 0);
        if (status == RTCANCEL) {
            rnd_user_break();
            release(holders);
            return 0;
        }
        // If nothing was selected, `chosen` stays zero and fin_detach_others later clears the
        // finish from all holders.
        if (qel_ssget("_P", nullptr, nullptr, nullptr, chosen) == RTNORM) own_set = true;
    } else if (chosen_set != nullptr) {
        // Only the name is copied; own_set stays false, so the caller's set is not released below.
        chosen[0] = chosen_set[0];
        chosen[1] = chosen_set[1];
    }
    rnd_print("");
    qel_printf("%s", label);
    QelItem* attachment = finish_ref_list(scratch);
    const std::int32_t count = without_landscape(chosen);
    int spinner = 0;
    for (std::int32_t index = count - 1; attachment != nullptr && index >= 0; --index) {
        HostName member[2] = {};
        ui_spinner(&spinner, label);
        if (qel_ssentity(chosen, index, member) != RTNORM) continue;
        // A member that already refers to this finish needs no second write.
        if (found == RTNORM && qel_ssmember(member, holders) == RTNORM) continue;
        QelItem* data = qel_buildlist(-1, member, RTEMPTY);
        // One attachment list serves all members. It is hooked behind each member's head for the
        // write and unhooked before the head is freed, or the first qel_freelist would take the
        // attachment with it.
        data->next = attachment;
        const int written = xdata_write(data);
        data->next = nullptr;
        qel_freelist(data);
        if (written != RTNORM) rnd_print(rnd_message(46, 26));
    }
    qel_freelist(attachment);
    // Landscape objects have already left `chosen`, so one that held the finish loses it here.
    // This has to come before the holders are released.
    if (found == RTNORM) fin_detach_others(holders, chosen);
    release(holders);
    if (own_set) release(chosen);
    rnd_print(rnd_message(46, 21));
    return 1;
}

int fin_detach_select(const HostName* chosen_set) {
    char label[kLabelSize];
    label_of(7, label);
    HostName chosen[2] = {};
    bool own_set = false;
    if (!rnd_flags().lisp_mode) {
        // A cancelled or empty selection ends here, before there is a set to release.
        if (qel_ssget(nullptr, nullptr, nullptr, nullptr, chosen) != RTNORM) {
            rnd_user_break();
            return 0;
        }
        own_set = true;
    } else if (chosen_set != nullptr) {
        chosen[0] = chosen_set[0];
        chosen[1] = chosen_set[1];
    }
    int result = 1;
    int spinner = 0;
    // The count is taken once, after landscape objects have left the set; with none remaining the
    // loop is skipped and the answer is still 1.
    for (std::int32_t index = without_landscape(chosen) - 1; index >= 0; --index) {
        ui_spinner(&spinner, label);
        HostName member[2] = {};
        // Stops at the first member that cannot be read. Those handled before it stay detached,
        // and the closing message is left out.
        if (qel_ssentity(chosen, index, member) != RTNORM || !detach_member(member)) {
            result = 0;
            break;
        }
    }
    if (own_set) release(chosen);
    if (result) rnd_print(rnd_message(46, 21));
    return result;
}
