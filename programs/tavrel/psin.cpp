// C:PSIN and C:PSDRAG: the EPS figure import, its block and its placement.
#include "programs/tavrel/psin.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "hostlink/apu.h"
#include "hostlink/qel.h"
#include "programs/tavrel/tvr_items.h"
#include "programs/tavrel/psin_file.h"
#include "programs/tavrel/tvr_strings.h"
#include "programs/tavrel/tvr_support.h"

namespace {

constexpr int kPathSize = 1024;
constexpr int kRenderCancelled = -6;
constexpr std::size_t kAttdefSpan = 12000;  // the text one ATTDEF carries, by line + 25
constexpr std::size_t kAttdefLineCost = 25;

// What the import knows of the figure in hand, and the settings kept for the process.
struct PsFigure {
    bool box_found = false;
    bool rendered = false;      // psgen delivered extents
    double box[4] = {};         // llx, lly, urx, ury
    double extents[2][3] = {};  // of what psgen drew
    std::string name;           // the file as last given
    int drag_mode = 0;
    PsReader reader;
};

// Shared by the functions below instead of being passed along. name and drag_mode last from one
// command to the next; the reader's file is open only while ps_import() runs.
PsFigure figure;

const char* ps_text(int number) {
    return tvr_text(kTvrPostScriptModule, number);
}

void print_text(int number) {
    qel_printf("%s", ps_text(number));
}

// llx, lly, urx, ury of the figure: the bounding box, else what psgen drew.
void figure_box(double out[4]) {
    if (figure.box_found) {
        std::memcpy(out, figure.box, sizeof figure.box);
        return;
    }
    out[0] = figure.extents[0][0];
    out[1] = figure.extents[0][1];
    out[2] = figure.extents[1][0];
    out[3] = figure.extents[1][1];
}

// The height the INSERT scales to 1: the box's, else its width, else 1.
double figure_height(const double box[4]) {
    // make_insert() divides by the result, so a flat box must not give 0: a box 200 wide and 100
    // high gives 100, one 200 wide and 0 high gives 200.
    if (box[3] - box[1] != 0) return box[3] - box[1];
    if (box[2] - box[0] != 0) return box[2] - box[0];
    return 1;
}

// Sends one entity of the block; a failure prints 8:30 with its type and fails the command.
bool make_entity(const TvrItemChain& entity, const char* type) {
    if (!entity.failed() && qel_entmake(entity.head()) == RTNORM) return true;
    qel_printf(ps_text(30), type);
    ps_set_status(RTFAULT);
    return false;
}

bool make_block_header(const double base[3]) {
    TvrItemChain block;
    // The name "*U" is a request for a host-made name; ps_make_block() learns the actual one at
    // ENDBLK.
    block.add(qel_buildlist(RV_GROUP0, "BLOCK", 2, "*U", 70, 3, 10, base, 0));
    return make_entity(block, "BLOCK");
}

// The PostScript section as ATTDEFs "1", "2", ...: each closed before the line that carries
// its text past the span, the last marked 0.
bool make_program_attdefs(const double base[3]) {
    char line[kPsLineSize];
    ps_rewind(figure.reader);
    // pending is the line read but not yet stored. One that no longer fits stays in it and opens
    // the next ATTDEF, so no line is lost between two of them.
    const char* pending = ps_read_line(figure.reader, line, sizeof line);
    for (int tag = 1; pending != nullptr; ++tag) {
        const std::string tag_text = std::to_string(tag);
        TvrItemChain attdef;
        attdef.add(qel_buildlist(RV_GROUP0, "ATTDEF", 10, base, 40, 0.2, 1, "", 2, tag_text.c_str(),
                                 3, "", 70, 1, -3, 1001, kPsApplication, 1002, "{", 1000, "PSPROG",
                                 0));
        std::size_t span = 0;
        bool first = true;
        while (pending != nullptr) {
            // Strings of 80 characters cost 105 each: 114 of them make 11970, and the next would
            // reach 12075, past the 12000, so it goes to another ATTDEF.
            span += std::strlen(pending) + kAttdefLineCost;
            // first lets an ATTDEF take one line whatever its cost; without it a line above the
            // span would open empty ATTDEFs for ever.
            if (span > kAttdefSpan && !first) break;
            attdef.add(qel_buildlist(1000, pending, 0));
            first = false;
            pending = ps_read_line(figure.reader, line, sizeof line);
        }
        attdef.add(qel_buildlist(1070, pending != nullptr ? 1 : 0, 1002, "}", 0));
        if (!make_entity(attdef, "ATTDEF")) return false;
    }
    return true;
}

// A 3-D point of psgen's answer: a point item, or a list of three reals; moves `item` on.
bool reply_point(const QelItem*& item, double out[3]) {
    // item is the caller's own pointer and moves past the point on success. On false it may stand
    // anywhere in the list and out may be partly filled, so the caller gives up the reply.
    if (item != nullptr && item->type == RV_POINT3D) {
        std::memcpy(out, item->value.point, sizeof item->value.point);
        item = item->next;
        return true;
    }
    if (item == nullptr || item->type != RV_LISTBEGIN) return false;
    item = item->next;
    for (int k = 0; k < 3; ++k, item = item->next) {
        if (item == nullptr || item->type != RV_REAL) return false;
        out[k] = item->value.real;
    }
    if (item == nullptr || item->type != RV_LISTEND) return false;
    item = item->next;
    return true;
}

// psgen's answer: a short status and two 3-D points, the whole maybe opened and closed as a
// list. False for any other shape.
bool read_render_reply(const QelItem* item, int* status, double extents[2][3]) {
    const bool listed = item != nullptr && item->type == RV_LISTBEGIN;
    if (listed) item = item->next;
    if (item == nullptr || item->type != RV_SHORT) return false;
    *status = item->value.int16;
    item = item->next;
    // Both points are required whatever the status says; a bare status counts as a wrong shape.
    if (!reply_point(item, extents[0]) || !reply_point(item, extents[1])) return false;
    if (listed) {
        if (item == nullptr || item->type != RV_LISTEND) return false;
        item = item->next;
    }
    return item == nullptr;
}

// The picture drawn by psgen into the block in progress.
bool render_picture() {
    QelItem* call = qel_buildlist(RV_STRING, "psgen", RV_STRING, figure.name.c_str(), RV_SHORT,
                                  tvr_get_short("PSQUALITY"), 0);
    QelItem* reply = nullptr;
    const int invoked = call != nullptr ? qel_invoke(call, &reply) : RTFAULT;
    qel_freelist(call);
    int status = 0;
    // Read into a local first, so figure.extents keeps its old content unless the whole reply is
    // good and its status is 0.
    double extents[2][3];
    const bool read = invoked == RTNORM && read_render_reply(reply, &status, extents);
    qel_freelist(reply);
    if (invoked != RTNORM) {
        ps_set_status(RTFAULT);
        return false;
    }
    if (!read) {
        // Another program's reply: this call fails, the program goes on.
        qel_printf(ps_text(31), " ex ", "psin", 172);
        ps_set_status(RTFAULT);
        return false;
    }
    // A cancel has its own message and RTCANCEL, which keeps ps_make_block() and ps_import() from
    // printing their failure messages as well.
    if (status == kRenderCancelled) {
        print_text(39);
        ps_set_status(RTCANCEL);
        return false;
    }
    if (status != 0) {
        ps_set_status(RTFAULT);
        return false;
    }
    std::memcpy(figure.extents, extents, sizeof extents);
    figure.rendered = true;
    return true;
}

// The frame of the figure's box with its name across the middle.
bool frame_picture() {
    double box[4];
    figure_box(box);
    // A bounding box is flat. psgen's extents are 3-D, and their z values go to the two opposite
    // corners that the extents name.
    const double z1 = figure.box_found ? 0.0 : figure.extents[0][2];
    const double z2 = figure.box_found ? 0.0 : figure.extents[1][2];
    const double corners[4][3] = {
        {box[0], box[1], z1}, {box[0], box[3], 0}, {box[2], box[3], z2}, {box[2], box[1], 0}};
    TvrItemChain polyline;
    polyline.add(qel_buildlist(RV_GROUP0, "POLYLINE", 66, 1, 70, 1, 0));
    if (!make_entity(polyline, "POLYLINE")) return false;
    for (const auto& corner : corners) {
        TvrItemChain vertex;
        vertex.add(qel_buildlist(RV_GROUP0, "VERTEX", 10, corner, 0));
        if (!make_entity(vertex, "VERTEX")) return false;
    }
    TvrItemChain seqend;
    seqend.add(qel_buildlist(RV_GROUP0, "SEQEND", 0));
    if (!make_entity(seqend, "SEQEND")) return false;
    const double middle = (box[1] + box[3]) / 2;
    // For a box from 0 to 200 wide the margin is 10, so the name runs from x = 10 to x = 190.
    const double margin = 0.05 * (box[2] - box[0]);
    const double start[3] = {box[0] + margin, middle, 0};
    const double end[3] = {box[2] - margin, middle, 0};
    TvrItemChain text;
    text.add(qel_buildlist(RV_GROUP0, "TEXT", 1, figure.name.c_str(), 10, start, 11, end, 40, 1.0,
                           72, 3, 0));
    return make_entity(text, "TEXT");
}

using Picture = bool (*)();

// The figure's block with the picture; its name, or nothing (the block in progress dropped).
std::optional<std::string> ps_make_block(Picture picture, const double base[3]) {
    // A null argument drops a block left unfinished, so the new header does not fall inside it.
    qel_entmake(nullptr);
    // The PostScript text goes in ahead of the picture, so a framed block carries the program just
    // as a rendered one does.
    if (!make_block_header(base) || !make_program_attdefs(base)) {
        qel_entmake(nullptr);
        return std::nullopt;
    }
    if (!picture()) {
        if (ps_status() != RTCANCEL) print_text(2);
        qel_entmake(nullptr);
        return std::nullopt;
    }
    // frame_picture() can succeed even with no size to draw. A figure with neither a box nor a
    // rendered picture is dropped here; after a successful render the frame block passes by its
    // extents.
    if (!figure.box_found && !figure.rendered) {
        print_text(3);
        print_text(4);
        qel_entmake(nullptr);
        return std::nullopt;
    }
    QelItem* end = qel_buildlist(RV_GROUP0, "ENDBLK", 0);
    const int ended = end != nullptr ? qel_entmake(end) : RTFAULT;
    qel_freelist(end);
    char name[kPathSize];
    // A finished ENDBLK answers RTKWORD, with the block's name waiting as the last keyword; RTNORM
    // would not count as success here.
    if (ended == RTKWORD && qel_lastkeyword(name, sizeof name) == RTNORM) return name;
    print_text(5);
    return std::nullopt;
}

// Whether a loaded program's name, after its folder, begins with "QMRKPS".
bool renderer_loaded() {
    QelItem* programs = qel_applist();
    bool found = false;
    for (const QelItem* item = programs; item != nullptr && !found; item = item->next) {
        if (item->type != RV_STRING) continue;
        const char* name = item->value.string;
        // name moves behind each separator in turn, so at the end of the walk it is the file name:
        // "C:\ps\qmrkps" leaves "qmrkps".
        for (const char* at = name; *at != 0; ++at) {
            if (*at == '/' || *at == '\\' || *at == ':') name = at + 1;
        }
        found = tvr_compare_nocase_n(name, "QMRKPS", 6) == 0;
    }
    qel_freelist(programs);
    return found;
}

// The figure's blocks: the one inserted, and the rendered one that replaces it after the drag.
struct PsBlocks {
    std::optional<std::string> inserted;
    std::optional<std::string> swap;
};

// usable reports whether the renderer could be had at all. ps_import() falls back to a plain frame
// when it could not, but not when the renderer was there and drawing failed.
PsBlocks make_rendered_blocks(const double base[3], bool* usable) {
    const bool loaded_before = renderer_loaded();
    *usable = loaded_before || qel_appload("qmrkps") == RTNORM;
    PsBlocks blocks;
    const auto rendered = *usable ? ps_make_block(render_picture, base) : std::nullopt;
    // A renderer loaded for this figure is unloaded again. One that was there before stays, unless
    // the command's status shows a failure; then it is unloaded and loaded afresh.
    if (renderer_loaded() && (!loaded_before || ps_status() != RTNORM)) {
        qel_appunload("qmrkps");
        if (loaded_before) qel_appload("qmrkps");
    }
    if (!rendered) return blocks;
    // In mode 0 the light frame is dragged and the rendered block waits in swap. If the frame
    // cannot be made, the rendered block itself is inserted.
    if (figure.drag_mode != 1) {
        if (auto frame = ps_make_block(frame_picture, base)) {
            blocks.inserted = std::move(frame);
            blocks.swap = rendered;
            return blocks;
        }
    }
    blocks.inserted = rendered;
    return blocks;
}

void ps_place(const std::string& block, const std::optional<std::string>& swap);

void ps_import(const char* path) {
    // Held until the function returns, so that every way out closes the file and the reader can go
    // back over it for each block.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), std::fclose);
    if (!file) {
        qel_printf(ps_text(7), path);
        ps_set_status(RTFAULT);
        return;
    }
    figure.reader = {file.get(), 0, 0};
    PsFigureFacts facts;
    if (!ps_open_section(figure.reader) || !(facts = ps_scan_figure(figure.reader)).postscript) {
        print_text(8);
        ps_set_status(RTFAULT);
        return;
    }
    figure.box_found = facts.box_found;
    std::memcpy(figure.box, facts.box, sizeof facts.box);
    // Cleared so that the extents of an earlier figure do not pass for this one's.
    figure.rendered = false;
    // The block's base point is the box's lower left corner, which then lands on the insertion
    // point. Without a box the size is not known yet, so the base is the origin and ps_place()
    // allows for the offset.
    const double base[3] = {facts.box_found ? facts.box[0] : 0.0,
                            facts.box_found ? facts.box[1] : 0.0, 0.0};
    PsBlocks blocks;
    bool usable = false;
    if (tvr_get_short("PSQUALITY") != 0) blocks = make_rendered_blocks(base, &usable);
    if (!usable) blocks.inserted = ps_make_block(frame_picture, base);
    if (!blocks.inserted) {
        if (ps_status() != RTCANCEL) print_text(11);
        return;
    }
    ps_place(*blocks.inserted, blocks.swap);
}

// ---- Placement ----------------------------------------------------------------------------

// What the placement changes and puts back on every way out: BLIPMODE, HIGHLIGHT and the
// current layer's lock.
class PlacementState {
  public:
    PlacementState()
        : blipmode_(tvr_get_short("BLIPMODE")), highlight_(tvr_get_short("HIGHLIGHT")) {
        tvr_set_short("BLIPMODE", 0);
        tvr_set_short("HIGHLIGHT", 0);
    }
    PlacementState(const PlacementState&) = delete;
    PlacementState& operator=(const PlacementState&) = delete;
    ~PlacementState() {
        tvr_set_short("BLIPMODE", blipmode_);
        tvr_set_short("HIGHLIGHT", highlight_);
        if (!unlocked_.empty()) {
            qel_command(RV_STRING, "_LAYER", RV_STRING, "_LOCK", RV_STRING, unlocked_.c_str(),
                        RV_STRING, "", 0);
        }
    }

    // Unlocks the current layer when it is locked.
    void unlock_current_layer() {
        QelItem value{};
        if (qel_getvar("CLAYER", &value) != RTNORM || value.type != RV_STRING) return;
        const std::string layer = value.value.string;
        QelItem* record = qel_tablefind("LAYER", layer.c_str(), 0);
        const QelItem* flags = tvr_find_item(record, 70);
        const bool locked = flags != nullptr && (flags->value.int16 & 4) != 0;
        qel_freelist(record);
        if (!locked) return;
        qel_command(RV_STRING, "_LAYER", RV_STRING, "_UNLOCK", RV_STRING, layer.c_str(), RV_STRING,
                    "", 0);
        unlocked_ = layer;
    }

  private:
    int blipmode_;
    int highlight_;
    std::string unlocked_;
};

// `point` of the entity's own system in the UCS.
bool entity_to_ucs(const std::int32_t* entity, const double point[3], double out[3]) {
    // An INSERT keeps its points in a system set by its extrusion direction, while _MOVE and
    // _SCALE read points in the UCS.
    QelItem from{};
    from.type = RV_ENTITY;
    from.value.name[0] = entity[0];
    from.value.name[1] = entity[1];
    QelItem to{};
    to.type = RV_SHORT;
    to.value.int16 = 1;
    return qel_transform(point, &from, &to, 0, out) == RTNORM;
}

// Fails the command with the message (none for a cancel).
void placement_failed(int status, int message) {
    // Both outcomes leave the status other than RTNORM, so ps_end() undoes the whole command, the
    // new INSERT included.
    if (status != RTCANCEL) print_text(message);
    ps_set_status(status == RTCANCEL ? RTCANCEL : RTFAULT);
}

bool move_figure(const std::int32_t* entity, const double base[3], bool arguments) {
    // RTEMPTY is the starting answer, so an interactive call goes straight to the drag; a caller
    // that gave no point gets there too.
    int answer = RTEMPTY;
    double point[3];
    if (arguments) answer = apu_ask_point(nullptr, ps_text(9), point);
    int done;
    if (answer == RTNORM) {
        done = qel_command(RV_STRING, "_MOVE", RV_ENTITY, entity, RV_STRING, "", RV_POINT3D, base,
                           RV_POINT3D, point, 0);
    } else if (answer == RTEMPTY) {
        // The "\" argument makes _MOVE pause for the user, and the text shown here serves as the
        // prompt.
        qel_showtext(ps_text(9));
        done = qel_command(RV_STRING, "_MOVE", RV_ENTITY, entity, RV_STRING, "", RV_POINT3D, base,
                           RV_STRING, "\\", 0);
    } else {
        placement_failed(answer, 32);
        return false;
    }
    if (done == RTNORM) return true;
    placement_failed(done, 33);
    return false;
}

bool scale_figure(const std::int32_t* entity, bool arguments) {
    // Read after the move, so the scaling is about the place where the figure now stands.
    QelItem* data = qel_entget(entity);
    const QelItem* at = tvr_find_item(data, 10);
    double insertion[3] = {0, 0, 0};
    if (at != nullptr) std::memcpy(insertion, at->value.point, sizeof insertion);
    qel_freelist(data);
    double base[3];
    if (!entity_to_ucs(entity, insertion, base)) std::memcpy(base, insertion, sizeof base);
    int answer = RTEMPTY;
    double factor = 1.0;
    if (arguments) answer = apu_ask_real(ps_text(10), &factor);
    int done;
    if (answer == RTNORM) {
        done = qel_command(RV_STRING, "_SCALE", RV_ENTITY, entity, RV_STRING, "", RV_POINT3D, base,
                           RV_STRING, "_R", RV_STRING, "", RV_REAL, factor, 0);
    } else if (answer == RTEMPTY) {
        qel_showtext(ps_text(10));
        // Against a reference length of 1.0 the length the user gives becomes the factor; as the
        // INSERT has unit height, an answer of 5 makes the figure 5 units high.
        done = qel_command(RV_STRING, "_SCALE", RV_ENTITY, entity, RV_STRING, "", RV_POINT3D, base,
                           RV_STRING, "_R", RV_REAL, 1.0, RV_STRING, "\\", 0);
    } else {
        placement_failed(answer, 34);
        return false;
    }
    if (done == RTNORM) return true;
    placement_failed(done, 40);
    return false;
}

// The INSERT of the block at the origin, at unit height, in the plane of the UCS.
bool make_insert(const std::string& block) {
    double box[4];
    figure_box(box);
    // A box 100 high gives 0.01, so the INSERT starts 1 unit high and the later scale factor is
    // its height in drawing units.
    const double scale = 1 / figure_height(box);
    double x_axis[3] = {1, 0, 0};
    double y_axis[3] = {0, 1, 0};
    QelItem value{};
    if (qel_getvar("UCSXDIR", &value) == RTNORM)
        std::memcpy(x_axis, value.value.point, sizeof x_axis);
    if (qel_getvar("UCSYDIR", &value) == RTNORM)
        std::memcpy(y_axis, value.value.point, sizeof y_axis);
    // The cross product of the UCS axes is the plane's normal: x (0, 1, 0) and y (-1, 0, 0) give
    // (0, 0, 1), with a rotation of a quarter turn from atan2(1, 0).
    const double z_axis[3] = {x_axis[1] * y_axis[2] - x_axis[2] * y_axis[1],
                              x_axis[2] * y_axis[0] - x_axis[0] * y_axis[2],
                              x_axis[0] * y_axis[1] - x_axis[1] * y_axis[0]};
    const double origin[3] = {0, 0, 0};
    // The box goes into the extended data as whole numbers; adding 0.5 before the cut rounds 99.6
    // to 100 and 99.4 to 99.
    const auto item = [](double v) { return static_cast<std::int32_t>(v + 0.5); };
    TvrItemChain insert;
    insert.add(qel_buildlist(RV_GROUP0, "INSERT", 2, block.c_str(), 66, 0, 10, origin, 41, scale,
                             42, scale, 43, scale, 210, z_axis, 50,
                             std::atan2(x_axis[1], x_axis[0]), -3, 1001, kPsApplication, 1002, "{",
                             1000, "PSINS", 1070, 2, 1071, item(box[0]), 1071, item(box[1]), 1071,
                             item(box[2]), 1071, item(box[3]), 1002, "}", 0));
    if (!insert.failed() && qel_entmake(insert.head()) == RTNORM) return true;
    qel_printf(ps_text(30), "INSERT");
    ps_set_status(RTFAULT);
    return false;
}

// Points the INSERT at the rendered block.
void swap_block(const std::int32_t* entity, const std::string& rendered) {
    QelItem* data = qel_entget(entity);
    for (QelItem* item = data; item != nullptr; item = item->next) {
        if (item->type != 2) continue;
        // The copy is made before the old name is freed, so a failed allocation leaves the list
        // whole. The list owns the new string and qel_freelist() releases it.
        char* name = qel_strdup(rendered.c_str());
        if (name == nullptr) break;
        qel_free(item->value.string);
        item->value.string = name;
        qel_entmod(data);
        break;
    }
    qel_freelist(data);
}

void ps_place(const std::string& block, const std::optional<std::string>& swap) {
    if (!make_insert(block)) return;
    std::int32_t entity[2];
    if (qel_lastentity(entity) != RTNORM) {
        ps_set_status(RTFAULT);
        return;
    }
    const bool arguments = qel_callargs() != nullptr;
    // Declared before the steps that can fail, so its destructor puts the settings back at each
    // return from here on, and after swap_block() has changed the INSERT.
    PlacementState state;
    double box[4];
    figure_box(box);
    const double height = figure_height(box);
    // Where the figure's lower left corner lies with the INSERT at the origin. With a box it is
    // the base point itself; for extents from (50, 20) to (250, 120) the height is 100 and the
    // corner is at (0.5, 0.2).
    const double own[3] = {figure.box_found ? 0.0 : box[0] / height,
                           figure.box_found ? 0.0 : box[1] / height, 0.0};
    double base[3];
    if (!entity_to_ucs(entity, own, base)) std::memcpy(base, own, sizeof base);
    // The INSERT lies on the current layer, and editing commands leave entities on a locked layer
    // alone.
    state.unlock_current_layer();
    if (!move_figure(entity, base, arguments) || !scale_figure(entity, arguments)) return;
    if (swap) swap_block(entity, *swap);
    // Reached only when both steps succeeded, so a caller gets no name for a figure that ps_end()
    // is about to undo.
    if (arguments) qel_retname(entity, RV_ENTITY);
}

}  // namespace

int ps_psin() {
    if (tvr_command_active()) return 1;
    const int filedia = tvr_get_short("FILEDIA");
    apu_begin_command(0);
    bool prompt = qel_callargs() != nullptr || filedia == 0;
    int answer = RTNORM;
    bool handled = false;
    while (!handled && answer == RTNORM) {
        char name[kPathSize];
        if (prompt) {
            // Four bytes are held back for the ".eps" that may be appended below.
            answer = apu_ask_string(1, ps_text(15), name, sizeof name - 4);
            if (answer != RTNORM) break;
            if (std::strcmp(name, "~") == 0) {
                prompt = false;
                continue;
            }
            // ".eps" when the file's own name has no extension.
            const char* own = name;
            // Only the part after the last separator is searched for a dot, so "old.d/fig" still
            // becomes "old.d/fig.eps".
            for (const char* at = name; *at != 0; ++at) {
                if (*at == '/' || *at == '\\') own = at + 1;
            }
            if (std::strchr(own, '.') == nullptr) std::strcat(name, ".eps");
            char path[kPathSize];
            if (qel_locatefile(name, path, sizeof path) != RTNORM) {
                qel_printf(ps_text(16), name);
                break;
            }
            figure.name = name;
            // Started only when a file is known, so a cancelled prompt or dialog has no undo group
            // to close.
            if (!ps_start()) return 3;
            ps_import(path);
            handled = true;
        } else {
            QelItem chosen{};
            answer = qel_filedialog(ps_text(14), figure.name.c_str(), "eps", 4, &chosen);
            if (answer != RTNORM) break;
            if (chosen.type != RV_STRING) {
                prompt = true;
                continue;
            }
            figure.name = chosen.value.string;
            if (!ps_start()) return 3;
            ps_import(figure.name.c_str());
            handled = true;
        }
    }
    if (answer == RTNORM) ps_end();
    apu_end_command();
    return 1;
}

int ps_psdrag() {
    if (tvr_command_active()) return 1;
    if (!ps_start()) return 3;
    apu_begin_command(0);
    const bool arguments = qel_callargs() != nullptr;
    for (;;) {
        char prompt[128];
        std::snprintf(prompt, sizeof prompt, ps_text(19), figure.drag_mode);
        int mode = 0;
        if (apu_ask_int(prompt, &mode) != RTNORM) break;
        if (mode == 0 || mode == 1) {
            const int previous = figure.drag_mode;
            // Takes effect at the next import, where make_rendered_blocks() reads it: 0 drags the
            // frame and swaps the picture in, 1 drags the picture itself.
            figure.drag_mode = mode;
            if (arguments) qel_retint(previous);
            break;
        }
        // A caller's argument cannot be asked again, so a wrong value ends the call without a
        // result; a user gets message 36 and another prompt.
        if (arguments) break;
        print_text(36);
    }
    ps_end();
    apu_end_command();
    return 1;
}
