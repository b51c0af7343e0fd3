// The primary and alternate units dialogs: unit kinds, precision shown by samples, zero
// suppression and the linear factor.
#include <algorithm>
#include <cmath>

#include "programs/tavrel/tvr_dialog_file.h"
#include "programs/tavrel/tvr_dimstyle_subdialog.h"
#include "programs/tavrel/tvr_support.h"

namespace {

// Runs one modal units dialog, primary or alternate, on a DimStyleVars that the caller owns.
// dstyle_units opens it, resets the factor memory, binds the callbacks and has show_units fill the
// tiles; the callbacks then reach the data through units_run, which is set only for that run.
// Changing a unit kind rebuilds the precision samples, and editing the factor updates the
// session's memories. The record itself changes only in accept_units, after its checks have
// passed, so a cancelled dialog leaves it as it was.
constexpr int kUnitsFactorMark = 4;  // the invalid-value bit of the units factor
constexpr int kUnitsFactorPlaces = 5;
// Precisions 0..8, one per list entry, so a row number in the precision lists is itself the number
// of places.
constexpr int kPrecisions = 9;
constexpr int kRowsPerBlock = 5;
constexpr int kPositions = 2 * kRowsPerBlock;

// Writable arrays with static storage, because dstyle_bind_ending takes a char* that must outlive
// the dialog.
char kPrimaryTopic[] = "primary_units_dialog";
char kAlternateTopic[] = "alternate_units_dialog";

// The run in progress (one at a time).
struct UnitsRun {
    DimStyleSession* session;
    DimStyleVars* units;
    bool primary;
};
// Points at a local of dstyle_units and is null outside a run; the callbacks dereference it
// unchecked, so none may be called without a dialog.
UnitsRun* units_run = nullptr;

// A point and `places` zeros; nothing for 0.
std::string decimals(int places) {
    return places == 0 ? "" : "." + std::string(static_cast<std::size_t>(places), '0');
}
// The fraction 1/2^places; nothing for 0.
std::string fraction(int places) {
    // For example, 3 places give 1 << 3 = 8, so "1/8"; 8 places give "1/256".
    return places == 0 ? "" : "1/" + std::to_string(1 << places);
}
std::string degrees(int places) {
    // Precisions 1 and 2 both show minutes, 3 and 4 both show seconds; from 5 on the seconds gain
    // decimals, so 6 ends in 00.00.
    switch (places) {
        case 0:
            return "0d";
        case 1:
        case 2:
            return "0d00'";
        case 3:
        case 4:
            return "0d00'00\"";
        default:
            return "0d00'00" + decimals(places - 4) + "\"";
    }
}

std::string linear_sample(bool stacked, int row, int places) {
    const std::string feet = stacked ? "0'0" : "0'-0";
    const std::string joint = stacked ? "-" : " ";
    // The joint is added only along with a fraction, so 0 places leave no dangling separator. With
    // 2 places row 3 reads 0'-0 1/4" plain and 0'0-1/4" stacked.
    const std::string part = places > 0 ? joint + fraction(places) : "";
    switch (row) {
        case 0:
            return "0" + decimals(places) + "E+01";
        case 1:
            return "0" + decimals(places);
        case 2:
            return feet + decimals(places) + "\"";
        case 3:
            return feet + part + "\"";
        default:
            return "0" + part;
    }
}

std::string angular_sample(bool joined, int row, int places) {
    switch (row) {
        case 0:
            return "0" + decimals(places);
        case 1:
            return degrees(places);
        case 2:
            return "0" + decimals(places) + "g";
        case 3:
            return "0" + decimals(places) + "r";
        default:
            return joined ? "N" + degrees(places) + "E" : "N " + degrees(places) + " E";
    }
}

// The samples of list position `position` (0..9) of the angular or linear units.
void fill_samples(QelDialog dialog, bool angular, int position) {
    // A unit variable of 0 arrives here as -1, and the clamp turns it into position 0 so that
    // block and row stay in range.
    position = std::clamp(position, 0, kPositions - 1);
    // Linear position 7 gives block 1 + 1 = 2 and row 2; the same angular position gives block 4
    // and row 2.
    const int block = (angular ? 3 : 1) + position / kRowsPerBlock;
    for (const char* key : {"u_dimdec", "u_toldec"}) {
        // The row is read before the list is refilled and set again afterwards, so a change of
        // unit kind keeps the chosen precision.
        const int row = dstyle_row(dialog, key);
        qel_dlg_list_start(dialog, key, 3, 0);
        for (int places = 0; places < kPrecisions; ++places) {
            qel_dlg_list_add(
                dstyle_precision_sample(block, position % kRowsPerBlock, places).c_str());
        }
        qel_dlg_list_end();
        dstyle_set_row(dialog, key, row);
    }
}

// Zero suppression, DIMZIN-style, in the toggles `prefix` 1..4.
void show_zeros(QelDialog dialog, const std::string& prefix, int zeros) {
    // The two low bits are a code, not two flags: 0 suppresses both feet and inches, 1 neither, 2
    // inches only, 3 feet only. A value of 11 is 8 + 3, so it turns on toggles 1 and 4.
    const int feet_inches = zeros & 3;
    dstyle_set_toggle(dialog, (prefix + "1").c_str(), feet_inches == 0 || feet_inches == 3);
    dstyle_set_toggle(dialog, (prefix + "2").c_str(), feet_inches == 0 || feet_inches == 2);
    dstyle_set_toggle(dialog, (prefix + "3").c_str(), zeros & 4);
    dstyle_set_toggle(dialog, (prefix + "4").c_str(), zeros & 8);
}
int read_zeros(QelDialog dialog, const std::string& prefix) {
    const bool feet = dstyle_toggle(dialog, (prefix + "1").c_str()) != 0;
    const bool inches = dstyle_toggle(dialog, (prefix + "2").c_str()) != 0;
    // Inverse of the code in show_zeros: toggles 1 and 4 alone give 3 + 8 = 11. Bits above 8 are
    // not shown there and so do not survive an accepted edit.
    const int feet_inches = feet && inches ? 0 : feet ? 3 : inches ? 2 : 1;
    return feet_inches + 4 * dstyle_toggle(dialog, (prefix + "3").c_str()) +
           8 * dstyle_toggle(dialog, (prefix + "4").c_str());
}

void enable_zeros(QelDialog dialog, bool enabled) {
    dstyle_enable(dialog, "zsuppress", enabled);
    dstyle_enable(dialog, "tzsuppress", enabled);
}

void unit_list(const QelDlgCallbackPacket* packet) {
    QelDialog dialog = packet->dialog;
    tvr_clear_error_tile(dialog);
    // Both unit lists share this callback and the same two precision lists; the list last used
    // decides whether linear or angular samples appear. Zero suppression can be edited only while
    // the linear ones do.
    const bool angular = dstyle_key_of(packet) == "u_alist";
    enable_zeros(dialog, !angular);
    fill_samples(dialog, angular, dstyle_row(dialog, angular ? "u_alist" : "u_list"));
}

int factor_precision() {
    return dstyle_factor_precision(*units_run->session);
}

void factor(const QelDlgCallbackPacket* packet) {
    QelDialog dialog = packet->dialog;
    tvr_clear_error_tile(dialog);
    if (dstyle_key_of(packet) == "psufac") {
        // With psufac on, the factor tile is locked but keeps its number, which accept_units still
        // reads and stores negated.
        dstyle_enable(dialog, "ufac", dstyle_toggle(dialog, "psufac") == 0);
        return;
    }
    DimStyleMemories& memory = units_run->session->memories;
    dstyle_edit_positive(dialog, "ufac", factor_precision(), kUnitsFactorPlaces,
                         &memory.last_units_factor, &memory.invalid, kUnitsFactorMark);
}

void accept_units(const QelDlgCallbackPacket* packet) {
    QelDialog dialog = packet->dialog;
    tvr_clear_error_tile(dialog);
    DimStyleSession* session = units_run->session;
    // Returning without qel_dlg_done keeps the dialog open. This check and the factor's both come
    // before the first write, so a refusal leaves the record whole.
    if (!dstyle_style_changeable(dialog, *session)) return;
    const DimStyleMemories& memory = session->memories;
    double value = 0.0;
    if (!dstyle_positive_at_ok(dialog, "ufac", factor_precision(), memory.last_units_factor,
                               (memory.invalid & kUnitsFactorMark) != 0, &value)) {
        return;
    }
    // Only the magnitude is kept, since the sign of DIMLFAC carries the psufac toggle: 25.4 with
    // the toggle on is stored as -25.4.
    value = std::fabs(value);
    DimStyleVars& units = *units_run->units;
    std::int32_t* integers = units.integers;
    // DIMUNIT and DIMALTU count from 1 while list rows count from 0; DIMAUNIT equals its row and
    // needs no shift.
    const int unit = dstyle_row(dialog, "u_list") + 1;
    if (units_run->primary) {
        integers[kDimUnit] = unit;
        integers[kDimAunit] = dstyle_row(dialog, "u_alist");
        integers[kDimDec] = dstyle_row(dialog, "u_dimdec");
        integers[kDimZin] = read_zeros(dialog, "z");
        integers[kDimTdec] = dstyle_row(dialog, "u_toldec");
        integers[kDimTzin] = read_zeros(dialog, "tz");
        units.reals[kDimLfac] = dstyle_toggle(dialog, "psufac") != 0 ? -value : value;
    } else {
        // The alternate units have no angular kind and no psufac, so DIMAUNIT and DIMLFAC stay
        // untouched here.
        integers[kDimAltu] = unit;
        integers[kDimAltd] = dstyle_row(dialog, "u_dimdec");
        integers[kDimAltz] = read_zeros(dialog, "z");
        integers[kDimAlttd] = dstyle_row(dialog, "u_toldec");
        integers[kDimAlttz] = read_zeros(dialog, "tz");
        units.reals[kDimAltf] = value;
    }
    qel_dlg_done(dialog, 1);
}

void show_units(QelDialog dialog, const DimStyleVars& units, int family) {
    const bool primary = units_run->primary;
    const std::int32_t* integers = units.integers;
    const int unit = (primary ? integers[kDimUnit] : integers[kDimAltu]) - 1;
    dstyle_set_row(dialog, "u_list", unit);
    dstyle_set_row(dialog, "u_alist", integers[kDimAunit]);
    // The precision rows must be set before fill_samples runs, because it reads them back to
    // restore them.
    dstyle_set_row(dialog, "u_dimdec", primary ? integers[kDimDec] : integers[kDimAltd]);
    dstyle_set_row(dialog, "u_toldec", primary ? integers[kDimTdec] : integers[kDimAlttd]);
    const bool angular = family == kDimAngular;
    if (angular) {
        dstyle_enable(dialog, "u_list", false);
        enable_zeros(dialog, false);
    } else if (family != kDimParent) {
        dstyle_enable(dialog, "u_alist", false);
    }
    fill_samples(dialog, angular, angular ? integers[kDimAunit] : unit);
    show_zeros(dialog, "z", primary ? integers[kDimZin] : integers[kDimAltz]);
    show_zeros(dialog, "tz", primary ? integers[kDimTzin] : integers[kDimAlttz]);
    const double lfac = units.reals[kDimLfac];
    dstyle_show_real(dialog, "ufac", primary ? std::fabs(lfac) : units.reals[kDimAltf],
                     factor_precision());
    if (primary) {
        dstyle_set_toggle(dialog, "psufac", lfac < 0.0);
        dstyle_enable(dialog, "ufac", lfac >= 0.0);
    } else {
        dstyle_enable(dialog, "u_alist", false);
        dstyle_enable(dialog, "psufac", false);
    }
    // Has to follow the primary branch, which may just have enabled ufac; angular and leader
    // families must end with the factor locked.
    if (angular || family == kDimLeader) {
        dstyle_enable(dialog, "ufac", false);
        dstyle_enable(dialog, "psufac", false);
    }
}

}  // namespace

std::string dstyle_precision_sample(int block, int row, int precision) {
    const int places = std::clamp(precision, 0, kPrecisions - 1);
    if (block <= 2) return linear_sample(block == 2, row, places);
    return angular_sample(block == 4, row, places);
}

void dstyle_units(DimStyleSession* session, DimStyleVars* units, bool primary) {
    QelDialog dialog = 0;
    const char* name = primary ? "dstylex_unitsp" : "dstylex_unitsa";
    if (qel_dlg_new(name, tvr_dialog_file(), nullptr, &dialog) != RTNORM || dialog == 0) return;
    UnitsRun run{session, units, primary};
    units_run = &run;
    DimStyleMemories& memory = session->memories;
    // Starting from the stored magnitude lets OK keep a factor too small to show: 0.000001 appears
    // as 0 with five decimals, yet the true value is written back.
    memory.last_units_factor = std::fabs(primary ? units->reals[kDimLfac] : units->reals[kDimAltf]);
    // Drops a zero mark left by an earlier run; the other bits of invalid are not this dialog's
    // and stay.
    memory.invalid &= ~kUnitsFactorMark;
    for (const char* key : {"ufac", "psufac"}) qel_dlg_action(dialog, key, factor);
    for (const char* key : {"u_list", "u_alist"}) qel_dlg_action(dialog, key, unit_list);
    dstyle_bind_ending(dialog, accept_units, primary ? kPrimaryTopic : kAlternateTopic);
    // Needs units_run already set, since show_units and factor_precision read it.
    show_units(dialog, *units, session->family);
    int status = 0;
    // The status is not needed: accept_units has already written the values when the dialog ends
    // with 1.
    qel_dlg_start(dialog, &status);
    units_run = nullptr;
}
