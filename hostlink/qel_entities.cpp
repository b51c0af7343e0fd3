// The qel_ functions of the drawing database: walking and picking entities, data lists with and
// without extended data, changing and making entities, symbol tables, application names, object
// snaps and intersections.
#include <cstring>
#include <initializer_list>

#include "hostlink/qel.h"
#include "hostlink/qlk_area.h"
#include "hostlink/qlk_link.h"
#include "hostlink/qlk_request.h"
#include "hostlink/qlk_texts.h"

namespace {

using namespace qlk;

// Builds requests in the shared exchange area, sends them to the host and reads the replies out of
// the same slots, so a reply has to be read before anything else is written there. Arguments go in
// at fixed slots or at the link's cursor. The two pick calls share a helper that fills their local
// buffers, and qel_tablenext and qel_tablefind share one that turns the reply into a group-coded
// list. The caller releases returned lists with qel_freelist.
constexpr int kRequestNextEntity = 30;
constexpr int kRequestLastEntity = 39;
constexpr int kRequestPickEntity = 32;
constexpr int kRequestPickNested = 65;
constexpr int kRequestEntGet = 28;
constexpr int kRequestEntMod = 36;
constexpr int kRequestEntMake = 60;
constexpr int kRequestEntSend = 31;
constexpr int kRequestEntityOther = 38;
constexpr int kRequestTableNext = 49;
constexpr int kRequestTableFind = 50;
constexpr int kRequestTableObject = 228;
constexpr int kRequestRegisterApp = 55;
constexpr int kRequestSnapPoint = 21;
constexpr int kRequestIntersect = 47;
constexpr int kDataListContinuation = 28;

bool data_answer(int answer) {
    if (answer == 4 || answer == 11) return true;
    if (!link_ended(answer)) print_error(kTextRejected);
    return false;
}

// The group-coded data list of the answer: null when the answer is not data or its slot 0 is
// empty.
QelItem* data_list(int answer) {
    if (!data_answer(answer) || slot_type(current_area(), 0) == kSlotEnd) return nullptr;
    // The reply still lies in the area and is read from slot 0; 28 is the code under which a list
    // longer than one batch goes on.
    begin_request(kDataListContinuation);
    return qlk_reply_to_grouplist(nullptr, false, 0);
}

// The entity name of answer slot 0 after `status` into `out` (cleared otherwise).
int name_answer(int status, std::int32_t* out) {
    // A null out turns a good answer into RTFAULT, because the name has nowhere to go; a failed
    // status passes through unchanged.
    if (status == RTNORM && out != nullptr && qlk_get_name(0, out)) return RTNORM;
    if (out != nullptr) out[0] = out[1] = 0;
    return status == RTNORM ? RTFAULT : status;
}

// Sends a pick request (prompt in slot 0, slot 3 type 0) and reads name and point; nothing
// read on RTKWORD or a failure.
int pick(int code, const char* prompt, std::int32_t* entity, double* point) {
    begin_request(code);
    if (!put_inline_text(prompt, 0, true)) return RTFAULT;
    put_empty(3);
    const int answer = qlk_request(code);
    if (answer != 4 && answer != 11) return qlk_status(map_answer(answer));
    if (slot_type(current_area(), 0) == kSlotString) return RTKWORD;
    // The name is already stored when the point turns out unreadable, so the callers pass local
    // buffers and copy them on only after RTNORM.
    if (!qlk_get_name(0, entity) || !qlk_get_point(1, point)) return RTFAULT;
    return RTNORM;
}

// Writes the names in a row from the cursor and an end marker; false when they do not fit one
// batch.
bool put_names(std::initializer_list<const char*> names) {
    // Room is checked for the whole row first, so a row that is too long leaves no half-written
    // names in the area.
    if (!texts_fit(link().cursor, names)) return false;
    for (const char* name : names) {
        if (!put_next_text(name)) return false;
    }
    return put_end();
}

}  // namespace

int qel_nextentity(const std::int32_t* entity, std::int32_t* next) {
    begin_request(kRequestNextEntity);
    qlk_put_name(entity, 0, kSlotEntity);
    return name_answer(transact_status(kRequestNextEntity), next);
}

int qel_lastentity(std::int32_t* last) {
    return name_answer(transact_status(kRequestLastEntity), last);
}

int qel_pickentity(const char* prompt, std::int32_t* entity, double* point) {
    std::int32_t name[2];
    double at[3];
    const int status = pick(kRequestPickEntity, prompt, name, at);
    if (status == RTNORM) {
        if (entity != nullptr) std::memcpy(entity, name, sizeof name);
        if (point != nullptr) std::memcpy(point, at, sizeof at);
    }
    return status;
}

int qel_picknested(const char* prompt, std::int32_t* entity, double* point, double (*matrix)[3],
                   QelItem** containers) {
    std::int32_t name[2];
    double at[3];
    const int status = pick(kRequestPickNested, prompt, name, at);
    if (status != RTNORM) return status;
    // Identity axes with a zero origin: the matrix given when slot 2 of the reply is already the
    // end marker and no rows follow.
    double rows[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    QelItem* outer = nullptr;
    QelItem** tail = &outer;
    begin_request(kDataListContinuation, 2);
    int slot = qlk_next_slot();
    if (slot >= 0 && slot_type(current_area(), slot) != kSlotEnd) {
        for (int row = 0; row < 4 && slot >= 0; ++row) {
            if (!qlk_get_point(slot, rows[row])) qel_printf("%s", link_text(kTextExpectedPoint));
            slot = qlk_next_slot();
        }
        for (; slot >= 0 && slot_type(current_area(), slot) != kSlotEnd; slot = qlk_next_slot()) {
            std::int32_t container[2];
            if (!qlk_get_name(slot, container)) {
                qel_printf("%s", link_text(kTextExpectedName));
                // The bad slot is skipped and the loop's own step fetches the next one, so the
                // list may hold fewer containers than the reply.
                continue;
            }
            QelItem* item = qel_newitem(-1);
            if (item == nullptr) {
                // A negative slot also stands for a walk that broke off, so running out of memory
                // takes the same exit below, which frees the partial list.
                slot = -1;
                break;
            }
            std::memcpy(item->value.name, container, sizeof container);
            *tail = item;
            tail = &item->next;
        }
    }
    // The outputs are written only after this test, so a failure leaves the caller's variables as
    // they were.
    if (slot < 0) {
        qel_freelist(outer);
        return RTFAULT;
    }
    if (entity != nullptr) std::memcpy(entity, name, sizeof name);
    if (point != nullptr) std::memcpy(point, at, sizeof at);
    if (matrix != nullptr) std::memcpy(matrix, rows, sizeof rows);
    // The caller takes over the container list; without a place to put it, it is freed here.
    if (containers != nullptr) {
        *containers = outer;
    } else {
        qel_freelist(outer);
    }
    return RTNORM;
}

QelItem* qel_entgetx(const std::int32_t* entity, const QelItem* applications) {
    if (entity == nullptr) return nullptr;
    begin_request(kDataListContinuation);
    qlk_put_name(entity, 0, kSlotEntity);
    if (qlk_send_list("qel_entgetx", applications, 1) < 0) return nullptr;
    if (!data_answer(qlk_request(kRequestEntGet))) return nullptr;
    // The reply gives the entity name in slot 0, apart from the data; it is handed over as a -1
    // item along with the data read from slot 1.
    QelItem name{nullptr, -1, {}};
    if (!qlk_get_name(0, name.value.name)) return nullptr;
    begin_request(kDataListContinuation, 1);
    return qlk_reply_to_grouplist(&name, false, 1);
}

QelItem* qel_entget(const std::int32_t* entity) {
    return qel_entgetx(entity, nullptr);
}

int qel_entmod(const QelItem* data) {
    begin_request(kRequestEntMod);
    if (qlk_send_list("qel_entmod", data, 0) < 0) return RTFAULT;
    const int status = transact_status(kRequestEntMod);
    if (status != RTNORM) return status;
    // RTNORM from the transaction only means that the host answered; a zero in slot 0 says it
    // refused the change.
    return load_i16(current_area(), value_offset(0)) != 0 ? RTNORM : RTREJECT;
}

int qel_entmake(const QelItem* data) {
    begin_request(kRequestEntMake);
    if (qlk_send_list("qel_entmake", data, 0) < 0) return RTFAULT;
    const int status = transact_status(kRequestEntMake);
    if (status != RTNORM) return status;
    // A text gives RTKWORD, a short of 0 gives RTREJECT and another short RTNORM. The text is
    // tested first, since answer_short would turn it into RTFAULT.
    if (slot_type(current_area(), 0) == kSlotString) return RTKWORD;
    const auto made = answer_short(0);
    if (!made) return RTFAULT;
    return *made != 0 ? RTNORM : RTREJECT;
}

int qlk_entity_request(const std::int32_t* entity, int code) {
    begin_request(code);
    // Only codes 31 and 38 take an entity; with another code the argument is ignored.
    if (code == kRequestEntSend || code == kRequestEntityOther) {
        qlk_put_name(entity, 0, kSlotEntity);
    }
    const int result = qlk_transact(code);
    if (result != 100) return result;
    std::int32_t name[2];
    // The raw code 100 is kept as the success value, and an answer without a name in slot 0
    // becomes -1; qel_entsend turns either into a status.
    return qlk_get_name(0, name) ? 100 : -1;
}

int qel_entsend(const std::int32_t* entity) {
    return qlk_status(qlk_entity_request(entity, kRequestEntSend));
}

QelItem* qel_tablenext(const char* table, int rewind) {
    begin_request(kRequestTableNext);
    put_short(0, rewind);
    if (!put_inline_text(table, 1)) return nullptr;
    return data_list(qlk_request(kRequestTableNext));
}

QelItem* qel_tablefind(const char* table, const char* name, int flag) {
    // The cursor starts at 1 because the flag fills slot 0 and put_names writes from the cursor.
    begin_request(kRequestTableFind, 1);
    put_short(0, flag);
    if (!put_names({table, name})) return nullptr;
    return data_list(qlk_request(kRequestTableFind));
}

int qel_tableobject(const char* table, const char* name, std::int32_t* entity) {
    begin_request(kRequestTableObject);
    if (!put_names({table, name})) return RTFAULT;
    const int status = transact_status(kRequestTableObject);
    if (status != RTNORM || entity == nullptr || !qlk_get_name(0, entity)) return RTFAULT;
    return RTNORM;
}

int qel_registerapp(const char* name) {
    begin_request(kRequestRegisterApp);
    if (!put_names({name})) return RTFAULT;
    if (qlk_transact(kRequestRegisterApp) != 100) return RTFAULT;
    return slot_type(current_area(), 0) == kSlotString ? RTNORM : RTFAULT;
}

int qel_snappoint(const double* point, const char* modes, double* result) {
    if (link_lost()) return RTREJECT;
    begin_request(kRequestSnapPoint);
    if (qlk_put_point(point, 0) == 0) {
        print_error(kTextBadPoint);
        return RTFAULT;
    }
    if (!put_inline_text(modes, 1)) return RTFAULT;
    const int status = transact_status(kRequestSnapPoint);
    if (status != RTNORM) return status;
    // Slot 1 says whether a point was found, and only then is the one in slot 0 read.
    const auto found = answer_short(1);
    if (!found || *found == 0 || result == nullptr || !qlk_get_point(0, result)) return RTFAULT;
    return RTNORM;
}

int qel_intersect(const double* a1, const double* a2, const double* b1, const double* b2,
                  int segments_only, double* result) {
    begin_request(kRequestIntersect);
    const double* points[] = {a1, a2, b1, b2};
    // The points fill slots 0 to 3, which leaves slot 4 for the flag; one bad point ends the call
    // before anything is sent.
    for (int i = 0; i < 4; ++i) {
        if (qlk_put_point(points[i], i) == 0) {
            print_error(kTextBadPoint);
            return RTFAULT;
        }
    }
    put_short(4, segments_only);
    const int status = transact_status(kRequestIntersect);
    if (status != RTNORM) return status;
    return result != nullptr && qlk_get_point(0, result) ? RTNORM : RTFAULT;
}
