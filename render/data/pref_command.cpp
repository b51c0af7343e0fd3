// The command rpref called from LISP, renderer options from LISP and the rescaling of icons.
#include <cmath>
#include <cstring>
#include <string>

#include "render/data/pref_records_state.h"
#include "render/data/pref_setters.h"

namespace {

// Turns the arguments of rpref into calls of the preference setters. The first word chooses a
// keyword, the next its value, and both are matched by position in a keyword string, so the order
// of the words fixes the numbers used in the switch and passed to the setters. An argument that is
// not accepted prints a message and gives RV_NIL. Renderer options are first changed in a fetched
// copy of the option record, and icon sizes are changed by transforming the block references in
// the drawing.
constexpr const char* kRendererWords = "QRENDER QUICK QSCAN QRAY 3PARTY";
// Serves both as the smallest size or angle accepted and as the tolerance when two scales are
// compared.
constexpr double kSmallest = 1e-6;

int refuse(int number) {
    rnd_print(rnd_message(61, number));
    return RV_NIL;
}

// A null string gives an empty word, which matches no keyword.
std::string upper_word(const QelItem* item) {
    std::string word = item->value.string != nullptr ? item->value.string : "";
    for (char& c : word) c = static_cast<char>(qel_toupper(static_cast<unsigned char>(c)));
    return word;
}

// The keyword index of a string argument, or `count` for another argument.
int word_index(const QelItem* item, const char* keywords, int count) {
    if (item == nullptr || item->type != RV_STRING) return count;
    return kw_index(keywords, upper_word(item).c_str(), count);
}

// Short, long and real arguments are accepted; for another type, value is left untouched.
bool number_of(const QelItem* item, double* value) {
    if (item == nullptr) return false;
    if (item->type == RV_REAL) *value = item->value.real;
    else if (item->type == RV_SHORT) *value = item->value.int16;
    else if (item->type == RV_LONG) *value = item->value.int32;
    else return false;
    return true;
}

// The scale matrix of `factor` about `point`.
void scale_about(const double* point, double factor, double (*matrix)[4]) {
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) matrix[row][column] = row == column ? 1.0 : 0.0;
    }
    for (int axis = 0; axis < 3; ++axis) {
        matrix[axis][axis] = factor;
        // This shift keeps the point in place. For a coordinate of 10 and a factor of 2 it is -10,
        // and 2 * 10 - 10 is 10 again.
        matrix[axis][3] = point[axis] * (1.0 - factor);
    }
}

QelItem* item_of(QelItem* list, int code) {
    while (list != nullptr && list->type != code) list = list->next;
    return list;
}

// The reference scaled to `scale` about its insertion point; the extended data of a finish
// reference is put back as it was.
void rescale_reference(const HostName* entity, double scale) {
    QelItem* data = qel_entgetx(entity, rnd_app_names());
    QelItem* name = item_of(data, 2);
    QelItem* insertion = item_of(data, 10);
    QelItem* x_scale = item_of(data, 41);
    // The present scale is divided by further down, so a reference with a scale near zero is left
    // alone, as is one lacking a needed item.
    if (name == nullptr || insertion == nullptr || x_scale == nullptr ||
        std::fabs(x_scale->value.real) < kSmallest) {
        qel_freelist(data);
        return;
    }
    QelItem* from = qel_buildlist(RV_ENTITY, entity, RTEMPTY);
    QelItem* to = qel_buildlist(RV_SHORT, 0, RTEMPTY);
    double point[3];
    // The insertion point is converted from the entity's own coordinate system to the system
    // numbered 0 before the matrix is built around it.
    qel_transform(insertion->value.point, from, to, 0, point);
    qel_freelist(from);
    qel_freelist(to);
    const bool finish = std::strncmp(name->value.string, "RM_", 3) == 0;
    double matrix[4][4];
    // The factor is relative to the present scale: a reference at 2 that should be at 3 is scaled
    // by 1.5. Repeating the call with the same scale therefore changes nothing further.
    scale_about(point, scale / x_scale->value.real, matrix);
    HostName set[2] = {};
    if (qel_ssadd(entity, nullptr, set) == RTNORM) {
        qel_sstransform(set, matrix);
        qel_ssrelease(set);
    }
    QelItem* marker = item_of(data, -3);
    if (finish && marker != nullptr) {
        // The entity is fetched again after the transformation, so that writing it keeps its new
        // size. From the earlier data only the extended part is attached.
        QelItem* moved = qel_entget(entity);
        QelItem* last = moved;
        while (last != nullptr && last->next != nullptr) last = last->next;
        if (last != nullptr) {
            last->next = marker;
            qel_entmod(moved);
            // The marker still belongs to data. Without unhooking it, both lists would free it.
            last->next = nullptr;
        }
        qel_freelist(moved);
    }
    qel_freelist(data);
}

int rpref_icon(const QelItem* value) {
    double scale = 0.0;
    if (!number_of(value, &scale) || scale < kSmallest) return refuse(33);
    pref_set(13, pref_real_value(scale));
    // The comparison needs the previous scale, so the setting is replaced afterwards. Icons are
    // left alone when the scale has not really changed.
    if (std::fabs(scale - pref_settings().icon_scale) > kSmallest) icon_rescale(scale);
    pref_settings().icon_scale = scale;
    return RV_TRUE;
}

int rpref_smooth(const QelItem* value) {
    double angle = 0.0;
    if (!number_of(value, &angle) || angle < kSmallest) return refuse(33);
    pref_set_smooth_angle(angle, true);
    return RV_TRUE;
}

int rpref_toggle(const QelItem* name) {
    // The position of the word is the toggle number given to pref_toggle: SMOOTH is 0 and SKIPRDLG
    // is 5. New words have to keep those numbers.
    const int which = word_index(name, "SMOOTH MERGE RMAN FINISH SHADOW SKIPRDLG", 6);
    if (which == 6) return refuse(11);
    if (name->next == nullptr) return refuse(12);
    const int value = word_index(name->next, "ON OFF", 2);
    if (value == 2) return refuse(13);
    // ON is word 0 and OFF word 1, so the index is turned into 1 for on and 0 for off.
    pref_toggle(which, value == 0 ? 1 : 0, true);
    return RV_TRUE;
}

// One option value of the record: an integer or real argument in [low, high]; nil keeps it.
struct OptionSlot {
    int item;
    bool real;
    double low, high;
    bool clamp;  // out of range values are brought into range instead of refused
};

bool read_option(QelItem* record, const QelItem* argument, const OptionSlot& slot) {
    // nil keeps the record's value but still uses up its place among the arguments.
    if (argument->type == RV_NIL) return true;
    double value = 0.0;
    if (!number_of(argument, &value)) return false;
    // An integer is accepted for a real option, but a real is refused for an integer one, even if
    // it is a whole number.
    if (!slot.real && argument->type == RV_REAL) return false;
    // With limits 2 and 5 an argument of 9 is stored as 5. Slots that do not clamp refuse such a
    // value in the next line.
    if (slot.clamp) value = std::fmin(std::fmax(value, slot.low), slot.high);
    if (value < slot.low || value > slot.high) return false;
    PrefValue stored = slot.real ? pref_real_value(value)
                                 : pref_short_value(static_cast<int>(value));
    return xd_item_rw(record, slot.item, &stored, true) == RTNORM;
}

// The order of the slots is the order of the arguments in LISP. Renderer 30 takes three, 50 takes
// nine and 60 two more, with item 12 going up to 3 instead of 1. Other renderers have no slots, so
// their arguments are not looked at.
std::vector<OptionSlot> option_slots(int renderer) {
    constexpr double kAny = 32767.0;
    if (renderer == 30) {
        return {{10, false, -kAny, kAny, false}, {11, false, -kAny, kAny, false},
                {12, false, -kAny, kAny, false}};
    }
    if (renderer != 50 && renderer != 60) return {};
    std::vector<OptionSlot> slots = {
        {5, false, 2, 5, true},           {6, false, -kAny, kAny, false},
        {7, false, -kAny, kAny, false},   {8, true, -1e300, 1e300, false},
        {9, true, -1e300, 1e300, false},  {10, false, -kAny, kAny, false},
        {11, false, -kAny, kAny, false},  {12, false, 0, renderer == 50 ? 1.0 : 3.0, false},
        {13, true, 0, 1, false}};
    if (renderer == 60) slots.insert(slots.end(), {{14, false, 0, kAny, false}, {15, true, 0, 1, false}});
    return slots;
}

}  // namespace

int icon_rescale(double scale) {
    HostName set[2] = {};
    if (blk_select_inserts("DIRECT,OVERHEAD,SH_SPOT,RM_SDB,RM_RCB", set) == 0) return RTEMPTY;
    std::int32_t count = 0;
    qel_sscount(set, &count);
    for (std::int32_t index = 0; index < count; ++index) {
        HostName entity[2] = {};
        // An entity that cannot be fetched is passed over and the rest are still rescaled.
        if (qel_ssentity(set, index, entity) == RTNORM) rescale_reference(entity, scale);
    }
    qel_ssrelease(set);
    return RTNORM;
}

int pref_set_ropt(int index, const QelItem* arguments) {
    constexpr int kRenderers[] = {30, 40, 50, 60};
    // The index is a position in kRendererWords, so QRAY, at 3, becomes 60. 3PARTY, at 4, becomes
    // 0, which pref_find_opt refuses.
    const int renderer = index >= 0 && index < 4 ? kRenderers[index] : 0;
    QelItem* record = nullptr;
    if (pref_find_opt(renderer, &record) != RTNORM) return 0;
    bool valid = true;
    const QelItem* argument = arguments;
    for (const OptionSlot& slot : option_slots(renderer)) {
        // Options beyond the last argument given keep their values in the record.
        if (argument == nullptr) break;
        // Item 6 is set to 0 whatever the argument says, though the argument is still counted so
        // that the later ones stay in step.
        if (slot.item == 6) {
            PrefValue zero = pref_short_value(0);
            xd_item_rw(record, 6, &zero, true);
        } else if (!read_option(record, argument, slot)) {
            valid = false;
            break;
        }
        argument = argument->next;
    }
    // The record is stored after the arguments have been accepted. One refused argument discards
    // the changed copy, including the values before it.
    if (valid) {
        opt_store(renderer, record);
    } else {
        rnd_print(rnd_message(61, 47));
    }
    qel_freelist(record);
    return valid ? 1 : 0;
}

int cmd_rpref_text(QelItem* arguments) {
    if (arguments == nullptr || arguments->type != RV_STRING) return refuse(6);
    const int keyword = word_index(arguments, "STYPE DEST TOGGLE SELECT ACMAP ICON ROPT SMOOTH", 8);
    if (keyword == 8) return refuse(7);
    const QelItem* value = arguments->next;
    if (value == nullptr) return refuse(8);
    switch (keyword) {
        case 0: {
            const int renderer = word_index(value, kRendererWords, 5);
            // QRENDER, QSCAN and QRAY can be chosen here; QUICK and 3PARTY are known words but are
            // refused like an unknown one.
            if (renderer != 0 && renderer != 2 && renderer != 3) return refuse(9);
            pref_set_renderer(renderer, true);
            return RV_TRUE;
        }
        case 1: {
            const int side = word_index(value, "FRAMEBUFFER HARDCOPY FILE", 3);
            if (side == 3) return refuse(10);
            return pref_set_dest(side, true) != 0 ? RV_TRUE : RV_NIL;
        }
        case 2:
            return rpref_toggle(value);
        case 3: {
            const int choice = word_index(value, "ALL ASK", 2);
            if (choice == 2) return refuse(14);
            pref_set_select(choice, true);
            return RV_TRUE;
        }
        case 4: {
            const int choice = word_index(value, "QMRK FOLD NOFOLD", 3);
            if (choice == 3) return refuse(15);
            pref_set_acmap(choice, true);
            return RV_TRUE;
        }
        case 5:
            return rpref_icon(value);
        case 6: {
            const int renderer = word_index(value, kRendererWords, 5);
            if (renderer == 5) return refuse(45);
            return pref_set_ropt(renderer, value->next) != 0 ? RV_TRUE : RV_NIL;
        }
        default:
            // Keyword 7, SMOOTH, is the one that arrives here, because an unknown word was refused
            // before the switch.
            return rpref_smooth(value);
    }
}
