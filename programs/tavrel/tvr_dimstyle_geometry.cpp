// The geometry dialog: dimension and extension lines, arrowheads (with the user-arrow dialog
// for a block of the drawing), centre marks and the overall scale.
#include <array>
#include <cmath>
#include <cstdlib>

#include "programs/tavrel/tvr_dialog_file.h"
#include "programs/tavrel/tvr_dimstyle_subdialog.h"
#include "programs/tavrel/tvr_support.h"

namespace {

// Edits the lines, arrows, centre mark and scale of a dimension style in one dialog, with a second
// one nested in it for naming a block as arrow. dstyle_geometry keeps a GeometryRun on its stack
// and points geometry_run at it, through which the callbacks share the arrows, the centre mark and
// the session. Lengths, colours and toggles stay in their tiles until OK, and the last non-zero
// centre size and scale are kept in the session's memories, which outlast the dialog.
// accept_geometry collects everything in a copy and assigns it to the session's working values
// after the last check, so a refused entry leaves them as they were.
constexpr int kBadBlockName = 12;
constexpr int kNoSuchBlock = 19;

constexpr int kArrowCount = 8;  // the arrows of the table; 8 is a block of the drawing
// Stored as "." instead of its table name; see store_arrow and dstyle_arrow_index.
constexpr int kDefaultArrow = 3;
constexpr int kObliqueArrow = 4;
constexpr int kUserArrow = 8;

struct Arrow {
    const char* name;
    const char* first_slide;
    const char* second_slide;
};
// The position is the arrow's number in the popup rows, in GeometryRun::arrows and in the
// constants above, so an entry cannot be moved without changing all of these.
constexpr Arrow kArrows[] = {
    {"_NONE", "dstyle(dimg1a0)", "dstyle(dimg2a0)"},
    {"_CLOSED", "dstyle(dimg1a2)", "dstyle(dimg2a2)"},
    {"_DOT", "dstyle(dimg1a6)", "dstyle(dimg2a6)"},
    {"_ARROW", "dstyle(dimg1a4)", "dstyle(dimg2a4)"},
    {"_OBLIQUE", "dstyle(dimg1a5)", "dstyle(dimg2a5)"},
    {"_OPEN", "dstyle(dimg1a1)", "dstyle(dimg2a1)"},
    {"_ORIGIN", "dstyle(dimg1a7)", "dstyle(dimg2a7)"},
    {"_OPEN90", "dstyle(dimg1a3)", "dstyle(dimg2a3)"},
    {"_USER", "dstyle(dimg1a10)", "dstyle(dimg2a10)"},
};

// Centre mark kinds: mark (DIMCEN > 0), line (< 0), none (0).
constexpr int kCentreMark = 0;
constexpr int kCentreLine = 1;
constexpr int kCentreNone = 2;
// Indexed by the centre mark kind, as are the slides below.
constexpr const char* kCentreButtons[] = {"cen_mk", "cen_ln", "cen_no"};
constexpr const char* kCentreSlides[] = {"dstyle(dimgc0)", "dstyle(dimgc1)", "dstyle(dimgc2)"};
constexpr double kDefaultCentre = 0.09;
constexpr double kDefaultScale = 1.0;
constexpr int kScalePlaces = 5;

char kGeometryTopic[] = "geometry_dialog";

// The run in progress (one at a time).
struct GeometryRun {
    DimStyleSession* session;
    // Index 0 is the first arrow and 1 the second; each value is a position in kArrows, 0 to 8.
    std::array<int, 2> arrows;
    // An entry counts only while its arrow is kUserArrow. Choosing a table arrow leaves the old
    // name here, and user_name then ignores it.
    std::array<std::string, 2> users;  // the blocks of user arrows
    int centre_kind;
    // Never negative: the sign that tells a line from a mark is held in centre_kind and put back
    // on OK.
    double centre;     // the size shown
    bool first_popup;  // the user-arrow dialog was opened from "blk1"
};
GeometryRun* geometry_run = nullptr;

DimStyleMemories& geometry_memories() {
    return geometry_run->session->memories;
}
int scale_precision() {
    return dstyle_factor_precision(*geometry_run->session);
}

// A block of the drawing of exactly that name that is no reference's and not anonymous.
bool drawing_block(const std::string& name) {
    if (name.empty() || name[0] == '*' || name.find('|') != std::string::npos) return false;
    QelItem* record = qel_tablefind("BLOCK", name.c_str(), 0);
    const QelItem* found = tvr_find_item(record, 2);
    // The comparison is case-sensitive, so callers pass the name in upper case. It is finished
    // before the list that `found` was taken from is freed.
    const bool exact =
        found != nullptr && found->value.string != nullptr && name == found->value.string;
    qel_freelist(record);
    return exact;
}

std::string upper_case(const std::string& name) {
    std::string text = name;
    // The buffer gets one character more for the terminating zero, and returning through c_str()
    // drops it again: "dot" is converted in 4 characters and comes back as "DOT" with 3.
    text.resize(name.size() + 1);
    qel_strupper(text.data(), static_cast<int>(text.size()));
    return text.c_str();
}

// The user name an arrow of the table stands for: its name; a user arrow keeps its block.
std::string user_name(int arrow, const std::string& block) {
    return arrow < kUserArrow ? kArrows[arrow].name : block;
}

void draw_arrows(QelDialog dialog, bool first) {
    const std::array<int, 2>& arrows = geometry_run->arrows;
    // A change of the second arrow leaves the first alone, so its picture is redrawn only when
    // `first` is set.
    if (first) dstyle_draw_picture(dialog, "arr_icon1", kArrows[arrows[0]].first_slide, 12, 6, -6);
    dstyle_draw_picture(dialog, "arr_icon2", kArrows[arrows[1]].second_slide, 12, 6, -6);
}

// The popups and pictures follow the arrows; "dle" is for oblique arrows of the parent and
// linear styles only.
void show_arrows(QelDialog dialog, bool first) {
    const std::array<int, 2>& arrows = geometry_run->arrows;
    dstyle_set_row(dialog, "blk1", arrows[0]);
    dstyle_set_row(dialog, "blk2", arrows[1]);
    draw_arrows(dialog, first);
    const int family = geometry_run->session->family;
    dstyle_enable(dialog, "dle",
                  (family == kDimParent || family == kDimLinear) &&
                      (arrows[0] == kObliqueArrow || arrows[1] == kObliqueArrow));
}

void accept_user_arrow(const QelDlgCallbackPacket* packet) {
    QelDialog dialog = packet->dialog;
    tvr_clear_error_tile(dialog);
    const std::string name = upper_case(dstyle_tile_text(dialog, "userarr1"));
    int refusal = 0;
    if (qel_namecheck(name.c_str(), 0) != RTNORM) {
        refusal = kBadBlockName;
    } else if (!drawing_block(name)) {
        refusal = kNoSuchBlock;
    }
    // A refused name leaves the dialog open with the run unchanged, so the user can correct it.
    if (refusal != 0) {
        dstyle_show_message(dialog, kTvrDimStyleModule, refusal);
        dstyle_point_at(dialog, "userarr1", true);
        return;
    }
    // Opened from "blk1", the block becomes both arrows, just as a table arrow chosen there does;
    // opened from "blk2", it replaces the second only.
    if (geometry_run->first_popup) geometry_run->users[0] = name;
    geometry_run->users[1] = name;
    qel_dlg_done(dialog, 1);
}

// The user-arrow dialog "dstylex_userarr": 1 when a block was accepted as the second arrow (and
// in `first` mode the first).
int user_arrow(bool first) {
    QelDialog dialog = 0;
    if (qel_dlg_new("dstylex_userarr", tvr_dialog_file(), nullptr, &dialog) != RTNORM ||
        dialog == 0) {
        return 0;
    }
    const int side = first ? 0 : 1;
    // The tile starts with the present block only if this side already shows a user arrow; for a
    // table arrow it starts empty.
    const bool user = geometry_run->arrows[side] == kUserArrow;
    qel_dlg_set_tile(dialog, "userarr1", user ? geometry_run->users[side].c_str() : "");
    qel_dlg_mode_tile(dialog, "userarr1", 2);
    dstyle_bind_ending(dialog, accept_user_arrow, nullptr);
    // Has to be set before the dialog starts, because accept_user_arrow reads it to know which
    // names to replace.
    geometry_run->first_popup = first;
    int status = 0;
    qel_dlg_start(dialog, &status);
    return status == 1 ? 1 : 0;
}

void choose_arrow(const QelDlgCallbackPacket* packet) {
    QelDialog dialog = packet->dialog;
    tvr_clear_error_tile(dialog);
    const bool first = dstyle_key_of(packet) == "blk1";
    const int chosen = std::atoi(packet->value);
    if (chosen < 0 || chosen > kUserArrow) return;
    std::array<int, 2>& arrows = geometry_run->arrows;
    if (chosen != kUserArrow) {
        if (first) arrows[0] = chosen;
        arrows[1] = chosen;
    } else if (user_arrow(first)) {
        // The accepted name goes through the index lookup again, since a block named like a table
        // arrow with its underscore, such as "_DOT", counts as that table arrow (2) and not as 8.
        if (first) arrows[0] = dstyle_arrow_index(geometry_run->users[0].c_str());
        arrows[1] = dstyle_arrow_index(geometry_run->users[1].c_str());
    }
    // Also needed after a cancelled user-arrow dialog: the popup is then still on the user row and
    // is set back to the unchanged arrow.
    show_arrows(dialog, first);
}

void click_arrow(const QelDlgCallbackPacket* packet) {
    QelDialog dialog = packet->dialog;
    tvr_clear_error_tile(dialog);
    const bool first = dstyle_key_of(packet) == "arr_icon1";
    std::array<int, 2>& arrows = geometry_run->arrows;
    if (first) {
        // Clicks step through the table arrows only, as a user arrow needs a name: 7 goes to 0,
        // and a user arrow, 8, goes to (8 + 1) % 8 = 1.
        arrows[0] = (arrows[0] + 1) % kArrowCount;
        arrows[1] = arrows[0];
    } else {
        arrows[1] = (arrows[1] + 1) % kArrowCount;
    }
    show_arrows(dialog, first);
}

// The centre mark of `kind`: a mark or line of size 0 takes the last non-zero size; none
// shows 0.
void show_centre(QelDialog dialog, int kind) {
    // Stepping through "none" does not lose the size. A line of 0.2 turned to none shows 0 while
    // last_centre stays 0.2, and the next click, to a mark, brings 0.2 back. With nothing
    // remembered the size is kDefaultCentre.
    GeometryRun& run = *geometry_run;
    run.centre_kind = kind;
    if (kind == kCentreNone) {
        run.centre = 0.0;
    } else if (run.centre == 0.0) {
        run.centre = geometry_memories().last_centre != 0.0 ? geometry_memories().last_centre
                                                            : kDefaultCentre;
    }
    if (run.centre != 0.0) geometry_memories().last_centre = run.centre;
    dstyle_enable(dialog, "cen", kind != kCentreNone);
    dstyle_show_real(dialog, "cen", run.centre, kDimCurrentUnits);
    qel_dlg_set_tile(dialog, "cen_mark", kCentreButtons[kind]);
    dstyle_draw_picture(dialog, "cen_icon", kCentreSlides[kind], 0, 5, 2);
}

void centre(const QelDlgCallbackPacket* packet) {
    QelDialog dialog = packet->dialog;
    tvr_clear_error_tile(dialog);
    const std::string key = dstyle_key_of(packet);
    GeometryRun& run = *geometry_run;
    int kind = run.centre_kind;
    if (key == "cen_icon") {
        kind = (kind + 1) % 3;
    } else if (key == "cen") {
        double size = 0.0;
        if (dstyle_read_real(dialog, "cen", &size, kDimNotNegative, false, kDimCurrentUnits)) {
            return;
        }
        run.centre = size;
        // The size decides the kind here: 0 means none, and a size above 0 keeps a line a line but
        // turns none into a mark.
        if (size == 0.0) {
            kind = kCentreNone;
        } else if (kind == kCentreNone) {
            kind = kCentreMark;
        }
    } else {
        for (int i = 0; i < 3; ++i) {
            // The "cen_mark" tile sends the key of the chosen button as its value; a value that
            // matches no button leaves the kind as it was.
            if (packet->value == std::string(kCentreButtons[i])) kind = i;
        }
    }
    show_centre(dialog, kind);
}

void scale(const QelDlgCallbackPacket* packet) {
    QelDialog dialog = packet->dialog;
    tvr_clear_error_tile(dialog);
    DimStyleMemories& memory = geometry_memories();
    if (dstyle_key_of(packet) == "pspace") {
        const bool paper_space = dstyle_toggle(dialog, "pspace") != 0;
        dstyle_enable(dialog, "gdscl", !paper_space);
        // Happens when the style was opened with scale 0, so that there is no scale to return to.
        // If the opening scale is 0 as well, 1.0 is shown. Otherwise switching paper space on and
        // off brings back the last scale, which the shown 0 does not overwrite.
        if (!paper_space && memory.last_scale == 0.0) {
            memory.last_scale = memory.opening_scale != 0.0 ? memory.opening_scale : kDefaultScale;
        }
        dstyle_show_real(dialog, "gdscl", paper_space ? 0.0 : memory.last_scale, scale_precision());
        return;
    }
    const bool meant =
        dstyle_zero_meant(dialog, "gdscl", scale_precision(), memory.last_scale, kScalePlaces);
    double value = 0.0;
    if (dstyle_read_real(dialog, "gdscl", &value, kDimNotNegative, false, scale_precision())) {
        return;
    }
    // A zero that was not meant changes neither the toggle nor the remembered scale.
    if (value == 0.0 && meant) {
        dstyle_set_toggle(dialog, "pspace", 1);
        dstyle_enable(dialog, "gdscl", false);
    } else if (value > 0.0) {
        dstyle_set_toggle(dialog, "pspace", 0);
        memory.last_scale = value;
    }
}

void edit_length(const QelDlgCallbackPacket* packet) {
    tvr_clear_error_tile(packet->dialog);
    // The number is dropped here; accept_geometry reads the tile again on OK.
    double value = 0.0;
    dstyle_read_real(packet->dialog, dstyle_key_of(packet).c_str(), &value, kDimNotNegative, false,
                     kDimCurrentUnits);
}

// A length of the dialog at OK: 0 when refused.
int read_length(QelDialog dialog, const char* key, double* value) {
    return dstyle_read_real(dialog, key, value, kDimNotNegative, true, kDimCurrentUnits) == 0;
}

// The arrow `side` (0 or 1) into DIMBLK1 or DIMBLK2; the default arrow also into DIMBLK.
void store_arrow(DimStyleVars* values, int side) {
    // DIMBLK is written only for the default arrow. Any other arrow leaves it as it was, which is
    // why accept_geometry must then switch DIMSAH on.
    const int arrow = geometry_run->arrows[side];
    std::string& block = values->texts[side == 0 ? kDimBlk1 : kDimBlk2];
    if (arrow == kDefaultArrow) {
        values->texts[kDimBlk] = ".";
        block = ".";
    } else {
        block = user_name(arrow, geometry_run->users[side]);
    }
}

void accept_geometry(const QelDlgCallbackPacket* packet) {
    QelDialog dialog = packet->dialog;
    tvr_clear_error_tile(dialog);
    DimStyleSession* session = geometry_run->session;
    if (!dstyle_style_changeable(dialog, *session)) return;
    DimStyleVars values = session->working;
    double* reals = values.reals;
    std::int32_t* integers = values.integers;
    integers[kDimSd1] = dstyle_toggle(dialog, "sd1");
    integers[kDimSd2] = dstyle_toggle(dialog, "sd2");
    // The chain stops at the first refused tile, and returning without qel_dlg_done keeps the
    // dialog open.
    if (!read_length(dialog, "dle", &reals[kDimDle]) ||
        !read_length(dialog, "dli", &reals[kDimDli]) ||
        !dstyle_read_colour(dialog, "clrd", &integers[kDimClrd])) {
        return;
    }
    integers[kDimSe1] = dstyle_toggle(dialog, "se1");
    integers[kDimSe2] = dstyle_toggle(dialog, "se2");
    if (!read_length(dialog, "exe", &reals[kDimExe]) ||
        !read_length(dialog, "exo", &reals[kDimExo]) ||
        !dstyle_read_colour(dialog, "clre", &integers[kDimClre]) ||
        !read_length(dialog, "asz", &reals[kDimAsz])) {
        return;
    }
    // Ticks become oblique arrows on OK. A tick size of 0.1 was shown as two oblique arrows of
    // size 0.2, so unless edited it is stored as DIMASZ 0.2 with "_OBLIQUE" in both blocks, and
    // DIMTSZ must be 0 or it would still override them.
    reals[kDimTsz] = 0.0;
    DimStyleMemories& memory = geometry_memories();
    if (dstyle_toggle(dialog, "cen_no") != 0) {
        reals[kDimCen] = 0.0;
    } else {
        double size = 0.0;
        if (!read_length(dialog, "cen", &size)) return;
        // A mark or line cannot be stored with size 0, since 0 means none in DIMCEN; the last size
        // or the default takes its place.
        if (size == 0.0) size = memory.last_centre != 0.0 ? memory.last_centre : kDefaultCentre;
        memory.last_centre = size;
        // The sign carries the kind: 0.09 is stored as 0.09 for a mark and as -0.09 for a line.
        reals[kDimCen] = dstyle_toggle(dialog, "cen_ln") != 0 ? -size : size;
    }
    if (dstyle_toggle(dialog, "pspace") != 0) {
        reals[kDimScale] = 0.0;
    } else {
        double read = 0.0;
        // The tile is read only to check it. What is stored is last_scale, which the scale
        // callback sets from each positive entry.
        if (dstyle_read_real(dialog, "gdscl", &read, kDimAbove0, true, scale_precision()) ==
            kDimRealRefused) {
            return;
        }
        reals[kDimScale] = memory.last_scale;
    }
    store_arrow(&values, 0);
    store_arrow(&values, 1);
    // Two equal arrows still give 1 unless both are the default. For two "_DOT" arrows DIMBLK was
    // not written, and with DIMSAH 0 arrows_of would show the old DIMBLK instead.
    integers[kDimSah] = values.texts[kDimBlk1] == "." && values.texts[kDimBlk2] == "." ? 0 : 1;
    session->working = values;
    dstyle_accept_group(session, kDimGeometryGroup);
    qel_dlg_done(dialog, 1);
}

void show_geometry(QelDialog dialog, const DimStyleVars& values) {
    const double* reals = values.reals;
    const std::int32_t* integers = values.integers;
    dstyle_set_toggle(dialog, "se1", integers[kDimSe1]);
    dstyle_set_toggle(dialog, "se2", integers[kDimSe2]);
    dstyle_set_toggle(dialog, "sd1", integers[kDimSd1]);
    dstyle_set_toggle(dialog, "sd2", integers[kDimSd2]);
    for (const auto& [key, index] : {std::pair{"exe", kDimExe}, std::pair{"exo", kDimExo},
                                     std::pair{"dli", kDimDli}, std::pair{"dle", kDimDle}}) {
        dstyle_show_real(dialog, key, reals[index], kDimCurrentUnits);
    }
    const double tick = reals[kDimTsz];
    // With ticks on, the arrow size shown is twice the tick size, to match the oblique arrows that
    // arrows_of puts in place of the ticks.
    dstyle_show_real(dialog, "asz", tick != 0.0 ? 2 * tick : reals[kDimAsz], kDimCurrentUnits);
    dstyle_show_real(dialog, "gdscl", reals[kDimScale], scale_precision());
    // A scale of 0 stands for paper space, so its tile is disabled and the toggle set.
    const bool paper_space = reals[kDimScale] <= 0.0;
    dstyle_enable(dialog, "gdscl", !paper_space);
    dstyle_set_toggle(dialog, "pspace", paper_space);
    const int layer = geometry_run->session->layer_colour;
    dstyle_bind_colour(dialog, "clre", integers[kDimClre], layer);
    dstyle_bind_colour(dialog, "clrd", integers[kDimClrd], layer);
    const double size = reals[kDimCen];
    // Must come before show_centre, which reads the size from the run. For -0.09 the run gets 0.09
    // and the sign below gives the line kind.
    geometry_run->centre = std::fabs(size);
    show_centre(dialog, size > 0.0 ? kCentreMark : size < 0.0 ? kCentreLine : kCentreNone);
    show_arrows(dialog, true);
}

// Which tiles the family of the style has.
void enable_for_family(QelDialog dialog, int family) {
    dstyle_enable(dialog, "extline", family != kDimDiameter && family != kDimRadius);
    for (const char* key : {"g_diml", "g_extl", "exe", "g_arrs"}) {
        dstyle_enable(dialog, key, family != kDimOrdinate);
    }
    const bool centres = family == kDimParent || family == kDimRadius || family == kDimAngular ||
                         family == kDimDiameter;
    dstyle_enable(dialog, "cenmarks", centres);
}

// The arrows the values show: one for both while DIMSAH is off or ticks are drawn.
void arrows_of(const DimStyleVars& values, GeometryRun* run) {
    const std::string* texts = values.texts;
    // A tick size other than 0 wins over the block names, even with DIMSAH on.
    if (values.integers[kDimSah] == 0 || values.reals[kDimTsz] != 0.0) {
        const int arrow = values.reals[kDimTsz] != 0.0 ? kObliqueArrow
                                                       : dstyle_arrow_index(texts[kDimBlk].c_str());
        run->arrows = {arrow, arrow};
        run->users = {user_name(arrow, texts[kDimBlk]), user_name(arrow, texts[kDimBlk])};
        return;
    }
    run->arrows = {dstyle_arrow_index(texts[kDimBlk1].c_str()),
                   dstyle_arrow_index(texts[kDimBlk2].c_str())};
    run->users = {user_name(run->arrows[0], texts[kDimBlk1]),
                  user_name(run->arrows[1], texts[kDimBlk2])};
}

}  // namespace

// Gives a position in kArrows for a block name, which must not be null. An empty name or one
// starting with "." is the default arrow, and a name that matches nothing is a user arrow whether
// or not the drawing has such a block.
int dstyle_arrow_index(const char* name) {
    const std::string given = name;
    if (given.empty() || given[0] == '.') return kDefaultArrow;
    const std::string upper = upper_case(given);
    int found = kUserArrow;
    for (int i = 0; i <= kUserArrow; ++i) {
        const std::string arrow = kArrows[i].name;
        // Table names match with or without their underscore and in either case: "dot" and "_DOT"
        // both give 2.
        if (upper == arrow || upper == arrow.substr(1)) {
            found = i;
            break;
        }
    }
    // A block of the drawing takes precedence over a table name given without underscore: "DOT" is
    // 8 if the drawing has a block DOT, else 2. With the underscore the table always wins.
    if (given[0] == '_' || !drawing_block(upper)) return found;
    return kUserArrow;
}

void dstyle_geometry(DimStyleSession* session) {
    QelDialog dialog = 0;
    if (qel_dlg_new("dstylex_geometry", tvr_dialog_file(), nullptr, &dialog) != RTNORM ||
        dialog == 0) {
        return;
    }
    const DimStyleVars shown = dstyle_shown_values(*session, kDimGeometryGroup);
    GeometryRun run{session, {}, {}, kCentreNone, 0.0, false};
    arrows_of(shown, &run);
    // Needed before show_geometry, which reaches the session through it; arrows_of runs earlier
    // and so gets the run as an argument.
    geometry_run = &run;
    DimStyleMemories& memory = session->memories;
    const bool pending = (session->changed_groups & kDimGeometryGroup) != 0;
    // The remembered centre size starts afresh only when no group at all has pending changes,
    // while the scale below does so whenever this group has none.
    if (session->changed_groups == 0) memory.last_centre = std::fabs(shown.reals[kDimCen]);
    // The scale of the current style's own values is preferred, because the shown one may already
    // be a pending change.
    memory.opening_scale = session->current != nullptr && session->current->values
                               ? session->current->values->reals[kDimScale]
                               : shown.reals[kDimScale];
    if (!pending) memory.last_scale = memory.opening_scale;
    for (const char* key : {"blk1", "blk2"}) qel_dlg_action(dialog, key, choose_arrow);
    for (const char* key : {"arr_icon1", "arr_icon2"}) qel_dlg_action(dialog, key, click_arrow);
    for (const char* key : {"cen_mark", "cen_icon", "cen"}) qel_dlg_action(dialog, key, centre);
    for (const char* key : {"pspace", "gdscl"}) qel_dlg_action(dialog, key, scale);
    for (const char* key : {"exe", "exo", "dli", "dle", "asz"}) {
        qel_dlg_action(dialog, key, edit_length);
    }
    dstyle_bind_ending(dialog, accept_geometry, kGeometryTopic);
    show_geometry(dialog, shown);
    enable_for_family(dialog, session->family);
    int status = 0;
    qel_dlg_start(dialog, &status);
    geometry_run = nullptr;
}
