// Which finish applies to an object: its own attachment, its colour index (by layer: the layer's
// colour), its layer, else the global finish; inside block references the references' in turn.
// The commands rmat and showmat, and the search of map files.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/file.h"
#include "render/data/drawing_data.h"
#include "render/data/finishes.h"
#include "render/data/xdata_codec.h"

namespace {

// Looks a finish up in steps that return null on a miss and write the where code only on a hit, so
// callers preset kFoundGlobal and the first hit ends the search. Two routes share these steps:
// mat_for_entity climbs the insert stack, while fin_for_pick climbs a container list that comes
// from a pick or from LISP arguments. The where code, the resolved colour index and the layer name
// travel back through out parameters, which showmat turns into its message. The stack walk and the
// map search keep file-wide state, so calls to them depend on one another.
constexpr int kByLayer = 256;
constexpr std::size_t kMapNameLimit = 127;

// True while mat_for_entity walks the insert stack. It makes the nested calls look only at the
// reference they are given instead of starting the same walk again without end.
bool walk_in_progress = false;

// Takes the first item with the group code. The fallback also covers an empty list, so a failed
// entity or table lookup needs no separate test.
int short_group(const QelItem* data, int code, int fallback) {
    for (; data != nullptr; data = data->next) {
        if (data->type == code) return data->value.int16;
    }
    return fallback;
}

// The buffer must hold kFinishLayerLength + 1 characters; longer names are cut to fit. Without a
// layer group the result is an empty string, which fin_for_layer treats as no layer.
void copy_layer(const QelItem* data, char* layer) {
    layer[0] = '\0';
    for (; data != nullptr; data = data->next) {
        if (data->type == 8 && data->value.string != nullptr) {
            std::snprintf(layer, kFinishLayerLength + 1, "%s", data->value.string);
            return;
        }
    }
}

int layer_colour(const char* layer) {
    QelItem* record = qel_tablefind("LAYER", layer, 0);
    // A layer that is switched off stores its colour as a negative number, so the sign is dropped:
    // -3 gives 3. A missing layer record, or one without group 62, gives 7.
    const int colour = std::abs(short_group(record, 62, 7));
    qel_freelist(record);
    return colour;
}

// The finish of the attachment an entity carries, where 0.
Finish* finish_of_data(const QelItem* data, int* where) {
    const QelItem* item = data;
    while (item != nullptr && !(item->type == 1001 && item->value.string != nullptr &&
                                std::strcmp(item->value.string, kFinishApplication) == 0)) {
        item = item->next;
    }
    // The search for the handle starts at the application's own marker, so handles that stand
    // earlier in the list are not taken for the finish.
    Finish* finish = item != nullptr ? fin_of_attachment(item) : nullptr;
    if (finish != nullptr) *where = kFoundOwn;
    return finish;
}

// The order of the three steps is the precedence. The colour step may replace a by-layer index
// with the layer's real colour, and the caller sees that change even when no finish is found. A
// null entity skips the first step.
Finish* finish_by_attachments(const HostName* entity, int* colour_index, const char* layer,
                              int* where) {
    Finish* finish = entity != nullptr ? fin_of_entity(entity, where) : nullptr;
    if (finish == nullptr) finish = fin_for_aci(colour_index, layer, where);
    if (finish == nullptr) finish = fin_for_layer(layer, where);
    return finish;
}

// The data list of a selected object: a VERTEX or an ATTRIB stands for the entity that owns it,
// found through the owner of its SEQEND.
QelItem* owner_data(const HostName* entity) {
    QelItem* data = qel_entget(entity);
    const QelItem* type = data != nullptr ? gtval(0, data) : nullptr;
    // Any other type is already the entity wanted, and its list goes to the caller, who frees it.
    // A null list is passed on as null.
    if (type == nullptr || (std::strcmp(type->value.string, "VERTEX") != 0 &&
                            std::strcmp(type->value.string, "ATTRIB") != 0)) {
        return data;
    }
    // Steps through the entities that follow until the closing SEQEND. The list of the entity just
    // left is freed at the top of each round, so one list at most is held.
    HostName at[2] = {entity[0], entity[1]};
    for (;;) {
        qel_freelist(data);
        HostName next[2] = {};
        if (qel_nextentity(at, next) != RTNORM) return nullptr;
        at[0] = next[0];
        at[1] = next[1];
        data = qel_entget(at);
        const QelItem* next_type = data != nullptr ? gtval(0, data) : nullptr;
        if (next_type == nullptr) return data;
        if (std::strcmp(next_type->value.string, "SEQEND") == 0) break;
    }
    const QelItem* owner = gtval(-2, data);
    // The owner's name is copied out before the list that holds it is freed. A SEQEND without
    // group -2 leaves zeros here, and the result is then null.
    HostName head[2] = {owner != nullptr ? owner->value.name[0] : 0,
                        owner != nullptr ? owner->value.name[1] : 0};
    qel_freelist(data);
    return head[0] != 0 ? qel_entget(head) : nullptr;
}

void print_found(const Finish* finish, int where, int colour_index, const char* layer) {
    char text[kRndSharedTextSize];
    // Each message takes its own arguments: the colour case adds the index, the layer case adds
    // the layer name. Other codes, such as a cancelled pick, print nothing.
    switch (where) {
        case kFoundOwn:
            std::snprintf(text, sizeof text, rnd_message(54, 23), finish->name);
            break;
        case kFoundAci:
            std::snprintf(text, sizeof text, rnd_message(54, 21), finish->name, colour_index);
            break;
        case kFoundLayer:
            std::snprintf(text, sizeof text, rnd_message(54, 27), finish->name, layer);
            break;
        case kFoundGlobal:
            std::snprintf(text, sizeof text, rnd_message(54, 22), finish->name);
            break;
        case kFoundNoData:
            std::snprintf(text, sizeof text, rnd_message(54, 29), finish->name);
            break;
        default:
            return;
    }
    rnd_print(text);
}

char map_path[512];

}  // namespace

Finish* fin_global() {
    return fin_state().global;
}

// The first 1005 item decides, even if its handle leads to no finish; later ones are not tried.
// The finish is looked up by handle and not created here, so callers free only the attachment
// list.
Finish* fin_of_attachment(const QelItem* attachment) {
    for (; attachment != nullptr; attachment = attachment->next) {
        if (attachment->type == 1005) return fin_find_by_handle(attachment->value.string);
    }
    return nullptr;
}

Finish* fin_of_entity(const HostName* entity, int* where) {
    QelItem* applications = qel_buildlist(RV_STRING, kFinishApplication, RTEMPTY);
    // Without the application list the extended data can't be requested, so a failure to build it
    // is treated as fatal.
    if (applications == nullptr) {
        char text[kRndSharedTextSize];
        std::snprintf(text, sizeof text, rnd_message(54, 4), kFinishApplication);
        rnd_fatal(text);
    }
    QelItem* data = qel_entgetx(entity, applications);
    qel_freelist(applications);
    // Must run before the data list is freed, since the handle is read from it. Null data gives a
    // null finish and leaves where unchanged.
    Finish* finish = finish_of_data(data, where);
    qel_freelist(data);
    return finish;
}

Finish* fin_for_aci(int* index, const char* layer, int* where) {
    // Resolves a by-layer index in place, so the caller can report the real colour. For example,
    // 256 on a layer with colour 5 becomes 5, and the finish attached to index 5 is used. With a
    // null layer the index stays 256.
    if (*index == kByLayer && layer != nullptr) *index = layer_colour(layer);
    QelItem* attachment = aci_table_get(*index);
    Finish* finish = fin_of_attachment(attachment);
    qel_freelist(attachment);
    if (finish != nullptr) *where = kFoundAci;
    return finish;
}

Finish* fin_for_layer(const char* layer, int* where) {
    // A null or empty name means no layer is known, and the lookup goes on to the global finish.
    if (layer == nullptr || layer[0] == '\0') return nullptr;
    QelItem* attachment = layer_finish_get(layer);
    Finish* finish = fin_of_attachment(attachment);
    qel_freelist(attachment);
    if (finish != nullptr) *where = kFoundLayer;
    return finish;
}

const Material* mat_for_entity(const HostName* entity, int* where, int colour_index,
                               const char* layer, int has_entity) {
    *where = kFoundGlobal;
    // With has_entity at zero the object's own attachment is not read, and the search begins at
    // the colour. The index is a local copy here, so its change doesn't reach the caller.
    Finish* finish =
        finish_by_attachments(has_entity != 0 ? entity : nullptr, &colour_index, layer, where);
    // Needs a global finish whenever nothing else is found, since its material is read without a
    // test.
    const Material* material = (finish != nullptr ? finish : fin_global())->material;
    std::vector<InsertStackEntry>& stack = fcache_insert_stack();
    // The walk is only for an object that found nothing itself. Nested calls stop here because the
    // flag is set, and return the result for their one reference.
    if (*where != kFoundGlobal || walk_in_progress || stack.empty()) return material;
    // The references around the object, from the innermost out, until one has a finish.
    walk_in_progress = true;
    // Iterates over a copy, so changes to the shared stack during the nested lookups can't
    // invalidate the loop.
    const std::vector<InsertStackEntry> references = stack;
    for (const InsertStackEntry& reference : references) {
        QelItem* data = qel_entget(reference.entity);
        char reference_layer[kFinishLayerLength + 1];
        copy_layer(data, reference_layer);
        const int reference_colour = short_group(data, 62, kByLayer);
        qel_freelist(data);
        // Each call resets where to kFoundGlobal first, so after the last miss both where and the
        // material stand for the global finish.
        material = mat_for_entity(reference.entity, where, reference_colour, reference_layer,
                                  reference.has_entity ? 1 : 0);
        if (*where != kFoundGlobal) break;
    }
    walk_in_progress = false;
    return material;
}

// The layer and colour index are set on every path, so callers may print them even without data.
// Missing data still returns the global finish, but marks it kFoundNoData, which also ends the
// container loop in fin_for_pick.
Finish* fin_for_entity_data(const QelItem* data, int* where, int* colour_index, char* layer) {
    layer[0] = '\0';
    *colour_index = kByLayer;
    if (data == nullptr) {
        *where = kFoundNoData;
        return fin_global();
    }
    *where = kFoundGlobal;
    *colour_index = short_group(data, 62, kByLayer);
    copy_layer(data, layer);
    // Group -1 carries the entity's own name. If it is absent, the own attachment is skipped and
    // colour and layer still count.
    const QelItem* name = gtval(-1, const_cast<QelItem*>(data));
    Finish* finish = finish_by_attachments(name != nullptr ? name->value.name : nullptr,
                                           colour_index, layer, where);
    return finish != nullptr ? finish : fin_global();
}

Finish* fin_for_pick(const HostName* entity, const QelItem* nesting, int* where, int* colour_index,
                     char* layer) {
    QelItem* data = owner_data(entity);
    Finish* finish = fin_for_entity_data(data, where, colour_index, layer);
    qel_freelist(data);
    // Goes through the containers in list order and stops at the first with a finish. The colour
    // index and layer are overwritten each round, so they describe the entity examined last, the
    // one the finish came from.
    for (const QelItem* item = nesting; *where == kFoundGlobal && item != nullptr;
         item = item->next) {
        // Points and matrices may stand between the entity names in this list and are passed over.
        if (item->type != RV_ENTITY && item->type != -1) continue;
        QelItem* container = qel_entget(item->value.name);
        finish = fin_for_entity_data(container, where, colour_index, layer);
        qel_freelist(container);
    }
    return finish;
}

Finish* fin_pick(int* where, int* colour_index, char* layer) {
    HostName entity[2] = {};
    double point[3];
    double matrix[4][3];
    QelItem* containers = nullptr;
    for (;;) {
        // Clears ERRNO before each prompt, so that a value left by an earlier call isn't taken for
        // the result of this pick.
        QelItem zero{};
        zero.type = RV_SHORT;
        qel_setvar("ERRNO", &zero);
        const int status = qel_picknested(rnd_message(54, 30), entity, point, matrix,
                                          &containers, 0);
        if (status == RTCANCEL) {
            *where = kFoundCancelled;
            return nullptr;
        }
        if (status != RTNORM && rnd_report_errno()) continue;
        // Landscape objects are refused with a message and the user picks again. The containers of
        // the refused pick are freed first, as the next pick fills the same pointer.
        if (status == RTNORM && is_landscape_object(entity)) {
            rnd_print(rnd_message(54, 28));
            qel_freelist(containers);
            containers = nullptr;
            continue;
        }
        break;
    }
    Finish* finish = fin_for_pick(entity, containers, where, colour_index, layer);
    qel_freelist(containers);
    return finish;
}

int cmd_showmat(QelItem* arguments) {
    int where = kFoundGlobal;
    int colour_index = kByLayer;
    char layer[kFinishLayerLength + 1] = "";
    Finish* finish = nullptr;
    // Without arguments the user picks. A single entity name is looked up without containers, so
    // finishes of surrounding references count only in the pick and list forms.
    if (arguments == nullptr) {
        finish = fin_pick(&where, &colour_index, layer);
    } else if (arguments->type == RV_ENTITY) {
        QelItem* data = qel_entget(arguments->value.name);
        finish = fin_for_entity_data(data, &where, &colour_index, layer);
        qel_freelist(data);
    } else if (arguments->type == RV_LISTBEGIN) {
        const QelItem* first = arguments->next;
        if (first == nullptr || first->type != RV_ENTITY) return RV_NIL;
        // (entity point [matrix] [(containers ...)]): the containers are the entity items after
        // the pick.
        finish = fin_for_pick(first->value.name, first->next, &where, &colour_index, layer);
    } else {
        return RV_NIL;
    }
    if (finish != nullptr) print_found(finish, where, colour_index, layer);
    // With arguments the result is true even if the lookup printed nothing; the interactive form
    // returns the plain success code.
    return arguments != nullptr ? RV_TRUE : RTNORM;
}

int cmd_rmat(QelItem* arguments) {
    const bool lisp = rnd_flags().lisp_mode;
    if (is_paper_space(1)) return lisp ? RV_NIL : RTNORM;
    FinishState& state = fin_state();
    // The dialog and the LISP form start from a current finish, so the global one is taken if none
    // has been chosen yet.
    if (state.current == nullptr) state.current = state.global;
    rnd_shared_text_buffer()[0] = '\0';
    state.block_available = blk_available("rm_sdb") != 0;
    return lisp ? lsp_rmat(arguments) : rmatdlg_run();
}

// Returns a pointer to a shared buffer that the next successful search overwrites; copy it to keep
// it. Null means not found.
const char* map_find_file(const char* name) {
    const char* maps = host_getenv_str("LUCMAPS");
    // When LUCMAPS is set, only its paths are searched, and the working directory isn't tried as a
    // fallback.
    if (maps != nullptr) {
        char paths[512];
        std::snprintf(paths, sizeof paths, "%s", maps);
        if (map_find_on_paths(name, paths, map_path, sizeof map_path)) return map_path;
        // A second try with the name in lower case finds maps whose case differs: Brick.TGA is
        // then sought as brick.tga. Names are cut to 127 characters for this try.
        char lower[kMapNameLimit + 1];
        std::snprintf(lower, sizeof lower, "%s", name);
        for (char* at = lower; *at != '\0'; ++at) {
            *at = static_cast<char>(std::tolower(static_cast<unsigned char>(*at)));
        }
        return map_find_on_paths(lower, paths, map_path, sizeof map_path) ? map_path : nullptr;
    }
    if (!platform::file_exists(name)) return nullptr;
    // A leading separator or a drive letter marks a full path, which is kept as it is. The test
    // for an empty name comes before the second character is read.
    if (name[0] == '\\' || name[0] == '/' || (name[0] != '\0' && name[1] == ':')) {
        std::snprintf(map_path, sizeof map_path, "%s", name);
        return map_path;
    }
    char directory[400];
    if (getcwd(directory, sizeof directory) == nullptr) return nullptr;
    std::snprintf(map_path, sizeof map_path, "%s%c%s", directory, '\\', name);
    return map_path;
}
