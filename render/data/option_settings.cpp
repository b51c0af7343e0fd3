// The fog and background settings of the module, copied from and to the data of their option
// records: counting from the record's -3 item, items 1 to 4 are the record's header
// (application, "{", kind, kind name) and the settings follow from item 5, one item each.
#include <cstdio>
#include <cstring>
#include <vector>

#include "render/data/drawing_data.h"

namespace {

// Describes each settings object as a list of typed pointers in the order of the record's items,
// so that one reader and one writer serve both fog and background. The reader and the writer walk
// the list and the record side by side from the first setting. Both work on the single static
// object that fog_settings or bg_settings returns, and a writer stores whatever that object holds
// at the time of the call.
constexpr int kHeaderItems = 4;

// The code decides how field is cast, so it must match the real type of the member pointed to; a
// wrong pair would read or write the wrong number of bytes.
struct SettingField {
    int code;  // 1070 short, 1040 real, 1010 point, 1000 text
    void* field;
};

// The order is the record's layout. Counted from item 5, the two shorts are items 5 and 6, the
// reals 7 to 10 and the point item 11.
std::vector<SettingField> fog_fields() {
    FogSettings& fog = fog_settings();
    return {{1070, &fog.shorts[0]}, {1070, &fog.shorts[1]}, {1040, &fog.reals[0]},
            {1040, &fog.reals[1]},  {1040, &fog.reals[2]},  {1040, &fog.reals[3]},
            {1010, fog.point}};
}

// Adding or moving an entry shifts the items of those after it, and records already in drawings
// would then stop matching.
std::vector<SettingField> background_fields() {
    BackgroundSettings& bg = bg_settings();
    std::vector<SettingField> fields = {{1070, &bg.shorts[0]}, {1070, &bg.shorts[1]}};
    for (auto& point : bg.points) fields.push_back({1010, point});
    for (double& real : bg.reals) fields.push_back({1040, &real});
    fields.push_back({1000, bg.text});
    fields.push_back({1070, &bg.short_a});
    fields.push_back({1000, bg.second_text});
    fields.push_back({1070, &bg.shorts_b[0]});
    fields.push_back({1070, &bg.shorts_b[1]});
    for (double& real : bg.reals_b) fields.push_back({1040, &real});
    fields.push_back({1070, &bg.short_c});
    return fields;
}

// The first setting's item of a record's data list, or null.
template <class Item>
Item* first_setting(Item* list) {
    while (list != nullptr && list->type != -3) list = list->next;
    // Five steps lead from the -3 item past the four header items to item 5. A shorter list ends
    // in null.
    for (int item = 0; item <= kHeaderItems && list != nullptr; ++item) list = list->next;
    return list;
}

int settings_read(const QelItem* record, const std::vector<SettingField>& fields) {
    const QelItem* item = first_setting(record);
    for (const SettingField& field : fields) {
        // Reading stops at the first item that is missing or of another type. The fields before it
        // have already been changed by then, so RV_NIL can leave the settings partly updated.
        if (item == nullptr || item->type != field.code) return RV_NIL;
        switch (field.code) {
            case 1070:
                *static_cast<std::int16_t*>(field.field) = item->value.int16;
                break;
            case 1040:
                *static_cast<double*>(field.field) = item->value.real;
                break;
            case 1010:
                std::memcpy(field.field, item->value.point, sizeof item->value.point);
                break;
            default:  // texts of at most 91 characters
                // A longer text is cut to fit the field, and a null string becomes an empty one.
                std::snprintf(static_cast<char*>(field.field), kSettingsTextSize, "%s",
                              item->value.string != nullptr ? item->value.string : "");
        }
        item = item->next;
    }
    return RTNORM;
}

bool item_holds_text(int type) {
    return (type >= 1000 && type <= 1003) || type == 1005;
}

bool item_set(QelItem* item, const SettingField& field) {
    if (field.code == 1000) {
        char* text = rnd_strdup(static_cast<const char*>(field.field));
        // The old string is freed when the item held a text; for a number, the same storage is not
        // a string pointer and must not be freed.
        if (item_holds_text(item->type)) rnd_free(item->value.string);
        item->value.string = text;
    } else if (item_holds_text(item->type) || item->type == 1004) {
        return false;  // an item of another kind stands there
    } else if (field.code == 1070) {
        item->value.int16 = *static_cast<const std::int16_t*>(field.field);
    } else if (field.code == 1040) {
        item->value.real = *static_cast<const double*>(field.field);
    } else {
        std::memcpy(item->value.point, field.field, sizeof item->value.point);
    }
    // A number may take the place of a number of another type, so the type has to follow the
    // value: a 1070 field written over a 1040 item makes it a 1070 item.
    item->type = static_cast<std::int16_t>(field.code);
    return true;
}

// The changes are made in a fetched copy of the record, which goes back to the drawing once each
// field has found its item. A record that is too short or does not fit is left as it was in the
// drawing.
int settings_write(const HostName* record, const std::vector<SettingField>& fields) {
    QelItem* list = qel_entgetx(record, rnd_app_names());
    QelItem* item = first_setting(list);
    bool done = list != nullptr;
    for (const SettingField& field : fields) {
        if (item == nullptr || !item_set(item, field)) {
            done = false;
            break;
        }
        item = item->next;
    }
    done = done && qel_entmod(list) == RTNORM;
    qel_freelist(list);
    return done ? RTNORM : RV_NIL;
}

}  // namespace

FogSettings& fog_settings() {
    static FogSettings settings{};
    return settings;
}

BackgroundSettings& bg_settings() {
    static BackgroundSettings settings{};
    return settings;
}

int fog_settings_read(const QelItem* record) {
    return settings_read(record, fog_fields());
}

int fog_settings_write(const HostName* record) {
    return settings_write(record, fog_fields());
}

int bg_settings_read(const QelItem* record) {
    return settings_read(record, background_fields());
}

int bg_settings_write(const HostName* record) {
    return settings_write(record, background_fields());
}
