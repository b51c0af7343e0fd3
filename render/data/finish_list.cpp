// The finish list of the drawing: records, numbers, names and lookups.
#include <cstdio>
#include <cstring>

#include "render/data/data_memory.h"
#include "render/data/finishes.h"

namespace {

void set_name(Finish* finish, const char* name) {
    // Names that are too long are cut to the field and null becomes an empty name.
    std::snprintf(finish->name, sizeof finish->name, "%s", name != nullptr ? name : "");
}

// Whether any finish attached to a colour index 0..255 or in the list is named `name`.
bool name_taken(const char* name) {
    for (int index = 0; index < kFinishNumberBase; ++index) {
        int where = kFoundGlobal;
        int number = index;
        const Finish* attached = fin_for_aci(&number, nullptr, &where);
        if (attached != nullptr && std::strcmp(attached->name, name) == 0) return true;
    }
    for (const Finish* finish = fin_state().list; finish != nullptr; finish = finish->next) {
        if (std::strcmp(finish->name, name) == 0) return true;
    }
    return false;
}

}  // namespace

FinishState& fin_state() {
    // The one state shared by all finish functions, made at the first call.
    static FinishState state;
    return state;
}

// Converts between exponent and roughness. Values below kMinRoughness, zero and negative ones
// included, are treated as kMinRoughness, which avoids a division by zero.
double mth_recip_min(double x) {
    return x < kMinRoughness ? 1.0 / kMinRoughness : 1.0 / x;
}

// Makes the record and a zeroed material only. fin_reset must follow before the shading values
// mean anything.
void fin_alloc(Finish** slot) {
    *slot = data_new<Finish>();
    (*slot)->material = mat_new_zeroed();
}

// Releases the handle and material, then takes the shading from a freshly initialised material. It
// also clears `next`, so resetting a record inside the list cuts off everything after it.
void fin_reset(Finish** slot) {
    Finish* finish = *slot;
    data_free(&finish->handle);
    finish->entity[0] = finish->entity[1] = 0;
    finish->flags = 0;
    finish->next = nullptr;
    mat_free(&finish->material);
    finish->material = mat_init(mat_new_zeroed());
    material_to_fin(finish->material, finish);
}

// Does not unlink the record. Callers must first take it out of the list or save its `next`.
void fin_free(Finish** slot) {
    if (*slot == nullptr) return;
    mat_free(&(*slot)->material);
    data_free(&(*slot)->handle);
    data_free(slot);
}

// Appends at the tail, because list numbers are positions: existing finishes keep theirs when one
// is added.
Finish* fin_new() {
    Finish* finish = nullptr;
    fin_alloc(&finish);
    fin_reset(&finish);
    Finish** tail = &fin_state().list;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = finish;
    return finish;
}

// Searches the colour indexes first, then the list, leaving out `skip`. `number` becomes the
// index, or kFinishNumberBase plus the list position, so the third record gets kFinishNumberBase +
// 2. A match at index 0 also gives 0, so test the returned pointer to tell it from a miss.
Finish* fin_find(const char* name, int* number, const Finish* skip) {
    for (int index = 0; index < kFinishNumberBase; ++index) {
        int where = kFoundGlobal;
        int found_index = index;
        Finish* attached = fin_for_aci(&found_index, nullptr, &where);
        if (attached != nullptr && attached != skip && std::strcmp(attached->name, name) == 0) {
            *number = index;
            return attached;
        }
    }
    int counted = kFinishNumberBase;
    for (Finish* finish = fin_state().list; finish != nullptr; finish = finish->next, ++counted) {
        if (finish != skip && std::strcmp(finish->name, name) == 0) {
            *number = counted;
            return finish;
        }
    }
    *number = 0;
    return nullptr;
}

Finish* fin_find_by_handle(const char* handle) {
    if (handle == nullptr) return nullptr;
    for (Finish* finish = fin_state().list; finish != nullptr; finish = finish->next) {
        // Records without the present flag are passed over even when their handle matches.
        if ((finish->flags & kFinishPresent) != 0 && finish->handle != nullptr &&
            std::strcmp(finish->handle, handle) == 0) {
            return finish;
        }
    }
    return nullptr;
}

// The inverse of the numbering in fin_find. kFinishNumberBase + 2 takes two steps from the head,
// and a number past the end gives null, as does a negative one.
Finish* fin_by_number(int number) {
    if (number < 0) return nullptr;
    if (number == 0) return fin_global();
    if (number < kFinishNumberBase) {
        int where = kFoundGlobal;
        return fin_for_aci(&number, nullptr, &where);
    }
    Finish* finish = fin_state().list;
    for (int k = kFinishNumberBase; finish != nullptr && k < number; ++k) finish = finish->next;
    return finish;
}

// Starts at 1 because 0 is the answer for a finish that is not found. A finish without an index
// gets its list number, so callers that want a colour index must check for less than
// kFinishNumberBase.
int fin_aci_of(const Finish* finish) {
    for (int index = 1; index < kFinishNumberBase; ++index) {
        int where = kFoundGlobal;
        int number = index;
        if (fin_for_aci(&number, nullptr, &where) == finish) return index;
    }
    int counted = kFinishNumberBase;
    for (const Finish* entry = fin_state().list; entry != nullptr; entry = entry->next, ++counted) {
        if (entry == finish) return counted;
    }
    return 0;
}

// Tries rising counters until the name is free: "Red" becomes "Red *1*", or "Red *2*" if that is
// taken. `name` is both input and result, and needs room for kFinishNameLength + 1 bytes.
void fin_unique_name(char* name) {
    char text[kFinishNameLength + 32];
    for (int counter = 1;; ++counter) {
        std::snprintf(text, sizeof text, "%s *%d*", name, counter);
        if (!name_taken(text)) break;
    }
    std::snprintf(name, kFinishNameLength + 1, "%.16s", text);
}

// Copies the contents but not `next`, so the destination keeps its place in the list. The colour
// index is not copied either; fin_create_reference and fin_write work it out from the colour.
void fin_copy(Finish* destination, const Finish* source) {
    set_name(destination, source->name);
    if (source->handle != nullptr) data_set_text(&destination->handle, source->handle);
    destination->entity[0] = source->entity[0];
    destination->entity[1] = source->entity[1];
    destination->flags = source->flags;
    destination->ka = source->ka;
    destination->kd = source->kd;
    destination->ks = source->ks;
    destination->exponent = source->exponent;
    destination->red = source->red;
    destination->green = source->green;
    destination->blue = source->blue;
    Material* copy = mat_copy(source->material);
    mat_free(&destination->material);
    destination->material = copy;
}

Finish* fin_load_current(const char* name) {
    int number = 0;
    Finish* found = fin_find(name, &number, nullptr);
    if (found != nullptr && (found->flags & kFinishPresent) != 0) {
        // The scratch finish receives a copy, so changes to it leave the listed finish alone. A
        // finish without the present flag is returned but not loaded.
        fin_copy(fin_state().scratch, found);
        fin_state().current_number = fin_aci_of(found);
    }
    return found;
}

void fin_new_current() {
    Finish* finish = fin_new();
    // The copy also carries over the scratch's handle and entity. fin_create_reference then ties
    // the record to its own reference, so it has to come second.
    fin_copy(finish, fin_state().scratch);
    fin_create_reference(finish);
    fin_state().current = finish;
}

// Returns 0 when the finish may stay: the global finish, or one whose reference can still be read.
// Otherwise it warns, drops the finish and returns 1, after which `finish` must not be used.
int fin_drop_if_missing(Finish* finish) {
    FinishState& state = fin_state();
    if (finish == state.global) return 0;
    HostName entity[2] = {};
    const bool converted =
        finish->handle != nullptr && qel_handletoentity(finish->handle, entity) == RTNORM;
    if (converted) {
        QelItem* data = qel_entget(entity);
        if (data != nullptr) {
            qel_freelist(data);
            return 0;
        }
    }
    char text[kRndSharedTextSize];
    // Message 1 is for a handle that resolves to an entity without data, message 5 for a missing
    // or unresolved handle. The text is built before the drop because it uses the finish's name.
    std::snprintf(text, sizeof text, rnd_message(46, converted ? 1 : 5), finish->name);
    rnd_alert(text);
    state.list = fin_drop_references(finish, state.list);
    state.current = state.global;
    state.current_number = 0;
    return 1;
}

void fin_list_free() {
    FinishState& state = fin_state();
    while (state.list != nullptr) {
        // The next record is saved first, as it can't be read once the current one has been freed.
        Finish* next = state.list->next;
        fin_free(&state.list);
        state.list = next;
    }
    fin_free(&state.scratch);
    // The global and current pointers refer to records freed with the list, so they are only
    // cleared. The scratch finish is not in the list and was freed separately.
    state.global = state.current = nullptr;
    state.current_number = 0;
}
