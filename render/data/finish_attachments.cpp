// Finishes attached to colour indexes, layers and objects, and finishes deleted with their
// attachments.
#include <cstdio>
#include <cstring>

#include "render/data/drawing_data.h"
#include "render/data/finishes.h"
#include "render/data/xdata_codec.h"

namespace {


// Walks only the `next` chain and stops at the first item with the code. A null list gives null,
// so callers may pass an attachment that was never set.
const QelItem* first_of(int code, const QelItem* list) {
    for (; list != nullptr; list = list->next) {
        if (list->type == code) return list;
    }
    return nullptr;
}

// Compares the 1005 item that finish_ref_list writes with the handle of the finish. An attachment
// without such an item, or a finish without a handle, counts as not attached.
bool attached_to(const QelItem* attachment, const Finish* finish) {
    const QelItem* handle = first_of(1005, attachment);
    return handle != nullptr && finish->handle != nullptr &&
           std::strcmp(handle->value.string, finish->handle) == 0;
}

Finish* present_finish(const char* name) {
    int number = 0;
    return fin_find(name, &number, nullptr);
}

}  // namespace

// Builds the application data shared by colour indexes, layers and entities: the finish handle
// (1005) in a braced group under the registered application name. Null means the application could
// not be registered or the finish has no handle. The caller owns the list and must free it or link
// it into one that is freed.
QelItem* finish_ref_list(const Finish* finish) {
    if (!appid_ensure(kFinishApplication) || finish->handle == nullptr) return nullptr;
    return qel_buildlist(-3, 1001, kFinishApplication, 1002, "{", 1070, 0, 1005, finish->handle,
                         1002, "}", RTEMPTY);
}

int aci_attach(int index, const char* name) {
    if (index < 0 || index > 255) return 0;
    const Finish* finish = present_finish(name);
    if (finish == nullptr) return 0;
    // Index 0 stands for the global finish, which needs no table entry.
    if (index == 0) return 1;
    QelItem* list = finish_ref_list(finish);
    if (list == nullptr) return 0;
    const int done = aci_table_set(index, list);
    qel_freelist(list);
    return done;
}

int aci_detach(int index) {
    if (index < 0 || index > 255) return 0;
    // A null list clears the table entry. Index 0 has no entry, so detaching it succeeds without a
    // change.
    return index == 0 ? 1 : aci_table_set(index, nullptr);
}

QelItem* aci_list_for_finish(const char* name) {
    const Finish* finish = present_finish(name);
    if (finish == nullptr) return nullptr;
    QelItem* head = nullptr;
    QelItem** tail = &head;
    for (int index = 0; index < kFinishNumberBase; ++index) {
        int where = kFoundGlobal;
        // fin_for_aci takes the number by address, so it gets a copy and the loop counter stays
        // its own.
        int number = index;
        if (fin_for_aci(&number, nullptr, &where) != finish) continue;
        *tail = qel_buildlist(RV_SHORT, index, RTEMPTY);
        tail = &(*tail)->next;
    }
    return head;
}

int layer_attach(const char* layer, const char* name) {
    if (!appid_ensure(kFinishApplication)) return 0;
    const Finish* finish = present_finish(name);
    QelItem* list = finish != nullptr ? finish_ref_list(finish) : nullptr;
    if (list == nullptr) return 0;
    const int done = layer_finish_set(layer, list);
    qel_freelist(list);
    // The message is printed only when the layer could not be set. An unknown finish returns 0
    // silently above.
    if (!done) rnd_print(rnd_message(54, 25));
    return done;
}

void layer_detach(const char* layer) {
    layer_finish_set(layer, nullptr);
}

QelItem* layer_list_for_finish(const char* name) {
    const Finish* finish = present_finish(name);
    if (finish == nullptr) return nullptr;
    QelItem* head = nullptr;
    QelItem** tail = &head;
    // The argument 1 starts the layer table from its first record and 0 goes on from there. Each
    // record and attachment is freed within its own pass, after the layer name has been used.
    for (QelItem* record = qel_tablenext("LAYER", 1); record != nullptr;
         record = qel_tablenext("LAYER", 0)) {
        const QelItem* layer = gtval(2, record);
        QelItem* attachment = layer_finish_get(layer->value.string);
        if (attached_to(attachment, finish)) {
            *tail = qel_buildlist(RV_STRING, layer->value.string, RTEMPTY);
            tail = &(*tail)->next;
        }
        qel_freelist(attachment);
        qel_freelist(record);
    }
    return head;
}

int entmat_store(const HostName* entity, const EntityMaterial* record) {
    if (!appid_ensure("LUC_ENTITY_MATERIAL")) rnd_unwind();
    QelItem* data = qel_buildlist(-1, entity, RTEMPTY);
    // The entity name heads the list and the material data hangs behind it, so the one
    // qel_freelist below releases both.
    data->next = xd_write_entity_material(record);
    const int status = xdata_write(data);
    qel_freelist(data);
    return status;
}

// Writes the finish reference first and the material record second, so a failed reference leaves
// the record unwritten. A record with no name skips the reference. Returns 1 on success and 3 on
// any failure.
int entmat_attach(const HostName* entity, EntityMaterial* record) {
    if (record->name != nullptr && record->name[0] != '\0') {
        const Finish* finish = present_finish(record->name);
        QelItem* list = finish != nullptr ? finish_ref_list(finish) : nullptr;
        QelItem* data = list != nullptr ? qel_entget(entity) : nullptr;
        if (data == nullptr) {
            // Here the list is not yet joined to entity data and has to be freed on its own. After
            // the join below, freeing `data` frees it too.
            qel_freelist(list);
            return 3;
        }
        rb_last(data)->next = list;
        const int status = xdata_write(data);
        qel_freelist(data);
        if (status != RTNORM) return 3;
    }
    return entmat_store(entity, record) == RTNORM ? 1 : 3;
}

Finish* fin_mark_deleted(Finish* finish, Finish* list) {
    HostName entity[2] = {};
    if (finish->handle == nullptr || qel_handletoentity(finish->handle, entity) != RTNORM) {
        rnd_report_errno();
        return list;
    }
    qel_entdel(entity);
    return fin_drop_references(finish, list);
}

// Detaches the finish from its colour indexes, unlinks it and frees it. `finish` is dangling
// afterwards, so callers must go on with the returned head.
Finish* fin_drop_references(Finish* finish, Finish* list) {
    for (int index = 0; index < kFinishNumberBase; ++index) {
        int where = kFoundGlobal;
        int number = index;
        if (fin_for_aci(&number, nullptr, &where) == finish) aci_detach(index);
    }
    Finish** link = &list;
    while (*link != nullptr && *link != finish) link = &(*link)->next;
    if (*link == finish) *link = finish->next;
    FinishState& state = fin_state();
    // `list` is a local copy of the head, so the shared head has to be moved separately when it is
    // the finish being dropped. With a list A, B and A dropped, both heads become B.
    if (state.list == finish) state.list = finish->next;
    fin_free(&finish);
    state.current = state.global;
    return list;
}

int fin_mark_deleted_by_mat(const Material* material) {
    if (material == nullptr || material->name == nullptr) return 3;
    Finish* finish = present_finish(material->name);
    if (finish != nullptr) fin_state().list = fin_mark_deleted(finish, fin_state().list);
    // A material that no finish is named after still answers 1; 3 is kept for a missing material
    // or name.
    return 1;
}
