// The blocks of an imported image, their insertion and the user's placing of it.
#include "programs/pixtrel/pxt_blocks.h"

#include <cmath>
#include <cstring>

#include "hostlink/qel.h"
#include "platform/file_stream.h"
#include "platform/path.h"
#include "programs/pixtrel/pxt_engine.h"
#include "programs/pixtrel/pxt_messages.h"

namespace {

// Runs an import from a decoder callback to a placed block reference. Both pxt_import overloads
// end in convert_and_insert, which gives the matrix its memory, marks it valid, builds the blocks
// through pxt_make_block and hands the new reference on to be moved, scaled and switched. The
// stages share the one image behind pxt_image(). The solids body overwrites its pixels while the
// frame body needs just its size, width and valid flag, so the frame can still be built
// afterwards.
constexpr int kMessageNoMemory = 4;
constexpr int kMessageNoEnd = 5;
constexpr int kMessageCannotOpen = 6;
constexpr int kMessageCannotImport = 7;
constexpr int kMessagePlace = 8;
constexpr int kMessageHeight = 9;
constexpr int kMessageNoImageBlock = 10;
constexpr int kMessageRefused = 27;

// A list made with qel_buildlist, or the end of the program when memory ran out.
QelItem* checked(QelItem* list) {
    if (list == nullptr) qel_appfatal(pxt_text(kPxtModuleProgram, kMessageNoMemory));
    return list;
}

// Makes one entity from `list` (freed here); a refusal prints 38:27 with its type.
void make_entity(const char* type, QelItem* list) {
    if (list == nullptr) return;
    if (qel_entmake(list) != RTNORM) pxt_print(kPxtModuleProgram, kMessageRefused, type);
    qel_freelist(list);
}

// Gives the first item with this group code, still owned by the list and usable only until the
// list is freed. A null list gives null, so the result of a failed qel_entget can be passed in
// directly.
QelItem* find_group(QelItem* list, int code) {
    for (; list != nullptr; list = list->next) {
        if (list->type == code) return list;
    }
    return nullptr;
}

// The system variables quiet during the placing, and their values before it.
class QuietVariables {
  public:
    QuietVariables() {
        for (Saved& variable : saved_) {
            // The old value has to be read before the zero goes in. The flag keeps the destructor
            // from writing back a value that was never obtained.
            variable.read = qel_getvar(variable.name, &variable.value) == RTNORM;
            QelItem zero{};
            zero.type = RV_SHORT;
            qel_setvar(variable.name, &zero);
        }
    }
    ~QuietVariables() {
        for (const Saved& variable : saved_) {
            if (variable.read) qel_setvar(variable.name, &variable.value);
        }
    }
    // A copy would restore the variables a second time, when its own life ends.
    QuietVariables(const QuietVariables&) = delete;
    QuietVariables& operator=(const QuietVariables&) = delete;

  private:
    struct Saved {
        const char* name;
        QelItem value{};
        bool read = false;
    };
    Saved saved_[3] = {{"CMDECHO"}, {"BLIPMODE"}, {"HIGHLIGHT"}};
};

// Inserts `block` at the origin of the current UCS, scaled so that the image is 1 high.
void insert_block(const std::string& block) {
    const PxtImage& image = pxt_image();
    const double y_extent = image.rows - 1, x_extent = image.cols - 1;
    // An image of 101 rows has extent 100 and gets scale 0.01. A single row of 51 columns falls
    // back to the width, 1/50 = 0.02, and a single pixel gets 1, so there is no division by zero.
    const double scale = y_extent != 0 ? 1 / y_extent : x_extent != 0 ? 1 / x_extent : 1;
    QelItem ucs{}, world{};
    ucs.type = world.type = RV_SHORT;
    ucs.value.int16 = 1;
    const double z_axis_ucs[3] = {0, 0, 1}, x_axis_ucs[3] = {1, 0, 0}, origin[3] = {0, 0, 0};
    double z_axis[3] = {0, 0, 1}, x_axis[3] = {1, 0, 0};
    // The z axis of the UCS, expressed in world coordinates, becomes the extrusion direction
    // (group 210). The x axis is then expressed in the system of that extrusion, so this order
    // matters, and its angle is the rotation (group 50): an x_axis of (0, 1, 0) gives atan2(1, 0),
    // a quarter turn.
    qel_transform(z_axis_ucs, &ucs, &world, 1, z_axis);
    QelItem extrusion{};
    extrusion.type = RV_POINT3D;
    std::memcpy(extrusion.value.point, z_axis, sizeof z_axis);
    qel_transform(x_axis_ucs, &ucs, &extrusion, 1, x_axis);
    make_entity("INSERT", checked(qel_buildlist(RV_GROUP0, "INSERT", 2, block.c_str(), 66, 0, 10,
                                                origin, 41, scale, 42, scale, 43, scale, 210,
                                                z_axis, 50, std::atan2(x_axis[1], x_axis[0]), 0)));
}

// The user drags the reference into place, then gives its height against the length 1.
void place_reference(const std::int32_t* reference) {
    // Lives to the end of the function, so both commands run with the variables at 0 and the early
    // return restores them too.
    const QuietVariables quiet;
    const double origin[3] = {0, 0, 0};
    qel_showtext(pxt_text(kPxtModuleProgram, kMessagePlace));
    qel_command(RV_STRING, "_.MOVE", RV_ENTITY, reference, RV_STRING, "", RV_POINT3D, origin,
                RV_STRING, "\\", 0);
    // Read after the MOVE, because the insertion point is now where the user dropped it. Scaling
    // about that point keeps the reference in place while its size changes.
    QelItem* data = qel_entget(reference);
    if (data == nullptr) return;
    double insertion[3] = {0, 0, 0};
    if (const QelItem* point = find_group(data, 10)) {
        std::memcpy(insertion, point->value.point, sizeof insertion);
    }
    qel_freelist(data);
    qel_showtext(pxt_text(kPxtModuleProgram, kMessageHeight));
    // The reference length 1 matches the height that insert_block gave the image, so an answer of
    // 5 scales by 5/1 and makes it 5 units high.
    qel_command(RV_STRING, "_.SCALE", RV_ENTITY, reference, RV_STRING, "", RV_POINT3D, insertion,
                RV_STRING, "_R", RV_REAL, 1.0, RV_STRING, "\\", 0);
}

// Switches the reference from the frame block to the image block.
void switch_block(const std::int32_t* reference, const std::string& image_block) {
    QelItem* data = qel_entget(reference);
    QelItem* name = find_group(data, 2);
    if (PXT_CHECK(name != nullptr && name->value.string != nullptr)) {
        // The list owns its strings: the old name is released with qel_free and the copy goes with
        // qel_freelist below. The other groups go back unchanged, which keeps the position and
        // scale the user chose.
        char* copy = qel_strdup(image_block.c_str());
        if (copy == nullptr) qel_appfatal(pxt_text(kPxtModuleProgram, kMessageNoMemory));
        qel_free(name->value.string);
        name->value.string = copy;
        qel_entmod(data);
    }
    qel_freelist(data);
}

// Steps after decoding: the two blocks, the insertion, the placing.
bool convert_and_insert(const char* label) {
    // Has to come before the blocks: rows that no pixel reached have no storage yet, and the
    // filter, the mapping and the cutting walk all rows.
    if (!pxt_matrix_finish()) {
        pxt_print(kPxtModuleProgram, kMessageNoMemory);
        return false;
    }
    pxt_image().valid = true;
    const std::string image_block = pxt_make_block(pxt_solids_body);
    if (image_block.empty()) {
        pxt_print(kPxtModuleProgram, kMessageNoImageBlock);
        return false;
    }
    const std::string frame_block = pxt_make_block([label] { return pxt_frame_body(label); });
    // Without a frame the image block is inserted at once, and the switch after the placing is
    // skipped.
    insert_block(frame_block.empty() ? image_block : frame_block);
    // The reference is found as the last entity of the drawing, so nothing else may be made
    // between the insertion and this call.
    std::int32_t reference[2] = {};
    if (qel_lastentity(reference) != RTNORM) return false;
    place_reference(reference);
    if (!frame_block.empty()) switch_block(reference, image_block);
    return true;
}

}  // namespace

bool pxt_check(bool condition, const char* expression, int line) {
    if (!condition) {
        qel_printf("PIXTREL: Assertion (%s) failed: file \"%s\" line %d\n", expression, "pixtrel",
                   line);
        qel_appfatal("Assertion failed.");
    }
    return condition;
}

std::string pxt_make_block(const std::function<bool()>& body) {
    qel_entmake(nullptr);
    const double origin[3] = {0, 0, 0};
    // The name "*U" with flag 1 asks for an anonymous block, so the real name is known only once
    // the host has closed it.
    make_entity("BLOCK", checked(qel_buildlist(RV_GROUP0, "BLOCK", 2, "*U", 70, 1, 10, origin, 0)));
    if (!body()) {
        qel_entmake(nullptr);
        return {};
    }
    QelItem* end = checked(qel_buildlist(RV_GROUP0, "ENDBLK", 0));
    const int made = end != nullptr ? qel_entmake(end) : RTFAULT;
    qel_freelist(end);
    char name[64] = {};
    // For ENDBLK success is RTKWORD, not RTNORM, and the name waits as the last keyword. It must
    // be fetched before another host call can replace it.
    if (made != RTKWORD || qel_lastkeyword(name, sizeof name) != RTNORM) {
        pxt_print(kPxtModuleProgram, kMessageNoEnd);
        return {};
    }
    return name;
}

bool pxt_solids_body() {
    if (!pxt_image().valid) return false;
    // The filter needs palette indices and writes its own mapping, so it has to run before the
    // mapping is applied. After that the pixels are host colours, and the cutting clears them, so
    // one decoded image serves for one call.
    if (pxt_settings().edge > 0) pxt_edge_filter();
    pxt_apply_mapping();
    const double w = pxt_pixel_width();
    const double rows = pxt_image().rows;
    for (const PxtSolid& solid : pxt_collect_solids()) {
        // Rows count down from the top while y counts up, hence the subtraction. With 10 rows and
        // pixel width 2, columns 3 to 4 of rows 0 and 1 (end_row 2) span x 6 to 10 and y 10 down
        // to 8.
        const double left = solid.first_col * w, right = (solid.last_col + 1) * w;
        const double top = rows - solid.top_row, bottom = rows - solid.end_row;
        const double p10[3] = {left, top, 0}, p11[3] = {right, top, 0};
        // A SOLID takes its corners in zigzag order, the third below the first and the fourth
        // below the second. Going round the outline instead would draw a bow tie.
        const double p12[3] = {left, bottom, 0}, p13[3] = {right, bottom, 0};
        make_entity("SOLID", checked(qel_buildlist(RV_GROUP0, "SOLID", 62, solid.colour, 10, p10,
                                                   11, p11, 12, p12, 13, p13, 0)));
    }
    return true;
}

bool pxt_frame_body(const char* label) {
    const PxtImage& image = pxt_image();
    if (!image.valid) return false;
    const double x1 = (image.cols - 1) * pxt_pixel_width(), y1 = image.rows - 1;
    make_entity("POLYLINE", checked(qel_buildlist(RV_GROUP0, "POLYLINE", 66, 1, 70, 1, 0)));
    const double corners[4][3] = {{0, 0, 0}, {0, y1, 0}, {x1, y1, 0}, {x1, 0, 0}};
    for (const double* corner : corners) {
        make_entity("VERTEX", checked(qel_buildlist(RV_GROUP0, "VERTEX", 10, corner, 0)));
    }
    make_entity("SEQEND", checked(qel_buildlist(RV_GROUP0, "SEQEND", 0)));
    // The text runs at half height with a margin of 5% on each side: for x1 = 200 and y1 = 100,
    // from (10, 50) to (190, 50). Justification 3 derives the text size from these two points, so
    // the height 1.0 does not decide it.
    const double start[3] = {0.05 * x1, y1 / 2, 0}, end[3] = {x1 - 0.05 * x1, y1 / 2, 0};
    make_entity("TEXT", checked(qel_buildlist(RV_GROUP0, "TEXT", 1, label, 10, start, 11, end, 40,
                                              1.0, 72, 3, 0)));
    return true;
}

bool pxt_import(const char* path, const char* label, int (*decoder)(std::FILE* stream)) {
    std::FILE* stream = platform::open_stream(platform::native_path(path).c_str(), "rb");
    if (stream == nullptr) {
        pxt_print(kPxtModuleProgram, kMessageCannotOpen, path);
        return false;
    }
    // Cleared before decoding, so that a failed decoder cannot leave the flag of the previous
    // image standing over a partly filled matrix.
    pxt_image().valid = false;
    const int decoded = decoder(stream);
    // Closed before the result is looked at, so success and failure both release the stream; the
    // decoder must leave it open.
    std::fclose(stream);
    if (decoded != 0) {
        pxt_print(kPxtModuleProgram, kMessageCannotImport, path);
        return false;
    }
    return convert_and_insert(label);
}

// Chosen by the parameter type of the decoder. The path is passed on as it came, without
// platform::native_path, and opening it is up to the decoder.
bool pxt_import(const char* path, const char* label, int (*decoder)(const char* path)) {
    pxt_image().valid = false;
    if (decoder(path) != 0) {
        pxt_print(kPxtModuleProgram, kMessageCannotImport, path);
        return false;
    }
    return convert_and_insert(label);
}
