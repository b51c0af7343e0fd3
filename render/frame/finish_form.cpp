// The LISP form of the command finish: options N, A, I, E, M, D, R, L and P over the finish list.
#include <cstdio>
#include <cstring>

#include "render/data/finishes.h"
#include "render/data/shaders.h"
#include "render/frame/lisp_args.h"
#include "render/frame/lisp_forms.h"

namespace {

// Carries out the finish command's LISP options on the finishes held in fin_state(). lsp_finish
// reads the option letter and the name, checks them and passes the remaining arguments to the
// option's handler. New, modified and imported properties are gathered in the shared scratch
// finish first, so a refused argument leaves the real finish as it was. A refusal is reported and
// answers nil, while queries build their answer in an LspList.
constexpr char kFinishBlockName[] = "RM_SDB";
constexpr int kFinishGroup = 6;

// A present finish of `name`, or null after (6,4); "*" names the global finish when `global`.
Finish* loaded_finish(const char* name, bool global) {
    if (global && std::strcmp(name, "*") == 0) return fin_state().global;
    int number = 0;
    Finish* found = fin_find(name, &number, nullptr);
    // The null test has to come first, because the other two use the finish. After
    // fin_drop_if_missing answers true only the name is used, not the pointer.
    if (found == nullptr || (found->flags & kFinishPresent) == 0 || fin_drop_if_missing(found)) {
        lsp_refuse(kFinishGroup, 4, name);
        return nullptr;
    }
    return found;
}

// 1 when no finish is named `name`; else 0 after (6,3) for one of the drawing, (6,9) otherwise.
int name_is_new(const char* name, int group) {
    int number = 0;
    const Finish* found = fin_find(name, &number, nullptr);
    if (found == nullptr) return 1;
    lsp_refuse(group, (found->flags & kFinishPresent) != 0 ? 3 : 9, name);
    return 0;
}

int block_needed(int group) {
    if (fin_state().block_available) return 1;
    lsp_refuse(group, 5, kFinishBlockName);
    return 0;
}

// ka, kd, ks, roughness and colour, each optional from the end, into `finish`: 1, or 0 after
// a refusal.
int read_properties(const QelItem* item, Finish* finish) {
    // Factors already read are stored even if a later argument is refused, which is why the
    // callers pass the scratch finish and not a listed one.
    double* factors[3] = {&finish->ka, &finish->kd, &finish->ks};
    for (double* factor : factors) {
        if (item == nullptr) return 1;
        // Starts from the present value, and only a number that passes lsp_unit_value replaces it.
        double value = *factor;
        if (!lsp_arg_number(item, &value) || !lsp_unit_value(value)) return 0;
        *factor = value;
        item = item->next;
    }
    if (item == nullptr) return 1;
    // The finish stores an exponent, the reciprocal of the roughness LISP sees: exponent 4 is
    // offered as roughness 0.25, and the answer is turned back below.
    double roughness = 1.0 / finish->exponent;
    if (!lsp_arg_number(item, &roughness) || !lsp_unit_value(roughness)) return 0;
    finish->exponent = mth_recip_min(roughness);
    item = item->next;
    if (item == nullptr) return 1;
    double colour[3] = {finish->red, finish->green, finish->blue};
    if (!lsp_arg_colour(item, colour, true)) return 0;
    finish->red = colour[0];
    finish->green = colour[1];
    finish->blue = colour[2];
    return 1;
}

// The first item is a heading from the message file. With `all` false, the global finish and
// finishes not marked present are left out.
int list_names(bool all) {
    LspList list;
    list.add(qel_buildlist(RV_STRING, rnd_message(kFinishGroup, 14), RTEMPTY));
    for (const Finish* finish = fin_state().list; finish != nullptr; finish = finish->next) {
        const bool listed = all || ((finish->flags & kFinishPresent) != 0 &&
                                    finish != fin_state().global);
        if (listed) list.add(qel_buildlist(RV_STRING, finish->name, RTEMPTY));
    }
    return list.answer();
}

// Gives the values in the order read_properties takes them, with the exponent turned back into a
// roughness.
int answer_values(const Finish* finish) {
    const double colour[3] = {finish->red, finish->green, finish->blue};
    LspList list;
    list.add(qel_buildlist(RV_REAL, finish->ka, RV_REAL, finish->kd, RV_REAL, finish->ks, RV_REAL,
                           mth_recip_min(finish->exponent), RV_POINT3D, colour, RTEMPTY));
    return list.answer();
}

// The edited copy written back into `finish`.
int write_scratch_into(Finish* finish) {
    // Nothing needs copying when the scratch finish is itself the target.
    if (finish != fin_state().scratch) fin_copy(finish, fin_state().scratch);
    fin_state().current = finish;
    return fin_write(finish) == RTNORM ? RV_TRUE : RV_NIL;
}

int modify_finish(const char* name, const QelItem* properties) {
    Finish* finish = loaded_finish(name, true);
    if (finish == nullptr) return RV_NIL;
    Finish* scratch = fin_state().scratch;
    fin_copy(scratch, finish);
    // On a refusal here the half-edited values stay in the scratch finish, and `finish` is not
    // written.
    if (!read_properties(properties, scratch)) return RV_NIL;
    return write_scratch_into(finish);
}

int new_finish(const char* name, const QelItem* properties) {
    if (!name_is_new(name, kFinishGroup) || !block_needed(kFinishGroup)) return RV_NIL;
    // A reference to the pointer, since fin_reset receives its address and may change it; the
    // lines after it then use the pointer as it stands.
    Finish*& scratch = fin_state().scratch;
    fin_reset(&scratch);
    std::snprintf(scratch->name, sizeof scratch->name, "%s", name);
    if (!read_properties(properties, scratch)) return RV_NIL;
    fin_new_current();
    return RV_TRUE;
}

int rename_finish(const char* name, const QelItem* argument) {
    Finish* finish = loaded_finish(name, false);
    if (finish == nullptr) return RV_NIL;
    char new_name[kFinishNameLength + 1] = "";
    if (!lsp_arg_name(argument, new_name, kFinishNameLength, kFinishGroup, 2)) return RV_NIL;
    // Looks among the existing finishes, so renaming a finish to the name it already has is
    // refused as well.
    if (!name_is_new(new_name, kFinishGroup)) return RV_NIL;
    std::snprintf(finish->name, sizeof finish->name, "%s", new_name);
    return fin_write(finish) == RTNORM ? RV_TRUE : RV_NIL;
}

int export_preset(const char* name, const QelItem* argument) {
    Finish* finish = loaded_finish(name, false);
    if (finish == nullptr) return RV_NIL;
    // Overwriting stays off unless the argument turns it on.
    int overwrite = 0;
    if (!lsp_arg_bool(argument, &overwrite)) return RV_NIL;
    if (!preset_save_finish(finish, overwrite)) {
        lsp_refuse(kFinishGroup, 6, name);
        return RV_NIL;
    }
    return RV_TRUE;
}

int import_preset(const char* name, const QelItem* argument) {
    if (!block_needed(kFinishGroup)) return RV_NIL;
    int overwrite = 0;
    if (!lsp_arg_bool(argument, &overwrite)) return RV_NIL;
    int number = 0;
    Finish* existing = fin_find(name, &number, nullptr);
    if (existing != nullptr && !overwrite) {
        // Message 3 is for a finish present in the drawing, 9 for one that is only listed.
        lsp_refuse(kFinishGroup, (existing->flags & kFinishPresent) != 0 ? 3 : 9, name);
        return RV_NIL;
    }
    ShaderParam* params = nullptr;
    if (!shd_preset_load('S', &params, "nullsurf", name)) {
        lsp_refuse(kFinishGroup, 7, name);
        return RV_NIL;
    }
    Finish*& scratch = fin_state().scratch;
    fin_reset(&scratch);
    std::snprintf(scratch->name, sizeof scratch->name, "%s", name);
    const int made = fin_scratch_from_params(params);
    // Freed before `made` is tested, so the parameters are released on both paths.
    shd_params_free(&params);
    if (!made) return RV_NIL;
    if (existing == nullptr) {
        fin_new_current();
        return RV_TRUE;
    }
    // The replaced finish keeps its reference.
    char* handle = existing->handle;
    // The handle is taken out during the copy and put back afterwards with the entity names and
    // flags. The finish thus keeps its own identity in the drawing while the other fields come
    // from the preset.
    existing->handle = nullptr;
    const HostName entity[2] = {existing->entity[0], existing->entity[1]};
    const std::uint16_t flags = existing->flags;
    fin_copy(existing, scratch);
    existing->handle = handle;
    existing->entity[0] = entity[0];
    existing->entity[1] = entity[1];
    existing->flags = flags;
    fin_state().current = existing;
    return fin_write(existing) == RTNORM ? RV_TRUE : RV_NIL;
}

}  // namespace

// With no target the answer lists what the finish is attached to; with one, the type of the target
// selects the kind of attachment.
int lsp_attach_form(const char* name, const QelItem* target) {
    Finish* finish = loaded_finish(name, false);
    if (finish == nullptr) return RV_NIL;
    // Done before both branches, because fin_select_holders and fin_attach_select are not passed
    // the finish, while the layer and colour index calls get its name.
    fin_copy(fin_state().scratch, finish);
    if (target == nullptr) {
        HostName holders[2] = {};
        const int found = fin_select_holders(holders);
        // RTEMPTY is not a failure: it puts nil in the third place of the answer, after the layers
        // and the colour indices.
        if (found != RTNORM && found != RTEMPTY) return RV_NIL;
        LspList list;
        list.nil_or(layer_list_for_finish(finish->name)).nil_or(aci_list_for_finish(finish->name));
        if (found == RTNORM) {
            list.add(qel_buildlist(RV_PICKSET, holders, RTEMPTY));
        } else {
            list.add(qel_buildlist(RV_NIL, RTEMPTY));
        }
        return list.answer();
    }
    switch (target->type) {
        case RV_SHORT:
        case RV_LONG: {
            const int index = target->type == RV_SHORT ? target->value.int16 : target->value.int32;
            // Both ends are accepted, so 1 and 256 pass while 0 and 257 are refused with (6,13).
            if (index < 1 || index > 256) {
                lsp_refuse(kFinishGroup, 13, index);
                return RV_NIL;
            }
            return aci_attach(index, finish->name) ? RV_TRUE : RV_NIL;
        }
        case RV_STRING:
            if (!layer_attach(target->value.string, finish->name)) {
                lsp_refuse(kFinishGroup, 15, target->value.string);
                return RV_NIL;
            }
            return RV_TRUE;
        case RV_PICKSET:
            return fin_attach_select(target->value.name) ? RV_TRUE : RV_NIL;
        // An explicit nil attaches through a null selection, whereas leaving the target out asks
        // for the list above.
        case RV_NIL:
            return fin_attach_select(nullptr) ? RV_TRUE : RV_NIL;
        default:
            lsp_report_type(target, RV_SHORT, rnd_message(kFinishGroup, 12));
            return RV_NIL;
    }
}

int lsp_finish(QelItem* arguments) {
    char option_text[kRndSharedTextSize];
    const char option =
        lsp_option(arguments, "N,A,I,E,M,D,R,L,P", kFinishGroup, option_text, sizeof option_text);
    // This return has to stay ahead of the next line, which reads `arguments` without testing it
    // for null.
    if (option == 0) return RV_NIL;
    const QelItem* argument = arguments->next;
    // Only L and P work without a name: L lists the present finishes, P lists them all.
    if (argument == nullptr && (option == 'L' || option == 'P')) return list_names(option == 'P');
    char name[kFinishNameLength + 1] = "";
    if (!lsp_arg_string(argument, name, sizeof name)) return RV_NIL;
    // "*" fails the name check except for M and L, the two options that call loaded_finish with
    // `global` set.
    const bool global = (option == 'M' || option == 'L') && std::strcmp(name, "*") == 0;
    if (!global && !name_valid16(name)) {
        lsp_refuse(kFinishGroup, 2, name);
        return RV_NIL;
    }
    const QelItem* rest = argument->next;
    switch (option) {
        case 'A': return lsp_attach_form(name, rest);
        case 'D': {
            Finish* finish = loaded_finish(name, false);
            if (finish == nullptr) return RV_NIL;
            // The answer becomes the new head of the list, so dropping it could leave the head
            // pointing at the wrong finish.
            fin_state().list = fin_mark_deleted(finish, fin_state().list);
            return RV_TRUE;
        }
        case 'E': return export_preset(name, rest);
        case 'I': return import_preset(name, rest);
        case 'L': {
            const Finish* finish = loaded_finish(name, true);
            return finish != nullptr ? answer_values(finish) : RV_NIL;
        }
        case 'M': return modify_finish(name, rest);
        case 'N': return new_finish(name, rest);
        case 'R': return rename_finish(name, rest);
        default: return list_names(true);  // "P" with a name lists all
    }
}
