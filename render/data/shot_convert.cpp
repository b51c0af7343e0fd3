// The older shading program's SHOT references turned into scenes: each shot names a camera or
// a light and the shot it belongs to; the shots become scene records with that view and those
// lights, and the references are erased.
#include <cctype>
#include <string>
#include <vector>

#include "render/data/lights.h"
#include "render/data/render_data_init.h"
#include "render/data/scenes.h"

namespace {
// Gathers the shot references of a selection set into a list of shots, then writes one scene for
// each shot. shot_convert drives both steps: read_shot adds a camera or a light to the shot it
// names and erases the reference, and make_scene turns a finished shot into a scene record. Scenes
// can only be made after the whole set is read, because the references of one shot may lie
// anywhere in it.
constexpr std::size_t kShotNameLength = 8;

struct Shot {
    std::string name;
    std::string camera;
    std::vector<std::string> lights;  // handles
};

std::string upper8(const std::string& text) {
    std::string out = text.substr(0, kShotNameLength);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The light list alternates name and handle, so the walk takes two items at a time and ignores a
// last name without a handle. The result points into that list; read_shot copies it at once.
const char* light_handle_of(const std::string& name) {
    for (const QelItem* pair = light_state().list; pair != nullptr && pair->next != nullptr;
         pair = pair->next->next) {
        if (name == pair->value.string) return pair->next->value.string;
    }
    return nullptr;
}

void read_shot(const HostName* reference, std::vector<Shot>& shots) {
    const std::vector<std::string> texts = ref_attribute_texts(reference);
    // A missing attribute reads as an empty text, and an empty kind ends in the branch for unknown
    // types.
    const std::string kind = texts.size() > 0 ? texts[0] : "";
    const std::string object = upper8(texts.size() > 1 ? texts[1] : "");
    const std::string name = texts.size() > 2 ? texts[2].substr(0, kShotNameLength) : "";
    Shot* shot = nullptr;
    for (Shot& existing : shots) {
        if (existing.name == name) shot = &existing;
    }
    // The pointer holds only until the vector grows again, so it is not kept beyond this call.
    if (shot == nullptr) shot = &shots.emplace_back(Shot{name, "", {}});
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(kind[0])));
    if (!kind.empty() && letter == 'C') {
        // A later camera reference of the same shot replaces an earlier one, while lights add up.
        shot->camera = object;
    } else if (!kind.empty() && letter == 'L') {
        const char* handle = light_handle_of(object);
        if (handle == nullptr) rnd_fatal(rnd_message(97, 12));
        shot->lights.emplace_back(handle);
    } else {
        rnd_fatal("BAD SHOT BLOCK, unknown object type!");
    }
    if (qel_entdel(reference) != RTNORM) rnd_fatal(rnd_message(97, 21));
}

void make_scene(const Shot& shot) {
    const std::string name = upper8(shot.name);
    QelItem* data = qel_buildlist(-3, 1001, "LUC_RENDER", 1002, "{", 1070, 0, 1000, name.c_str(),
                                  1000, shot.camera.c_str(), 1002, "{", 1070, 0, RTEMPTY);
    QelItem* last = data;
    while (last != nullptr && last->next != nullptr) last = last->next;
    // Handles are chained at the tail, inside the second brace. A failed allocation makes `last`
    // null, which ends the loop and reaches the fatal message below.
    for (const std::string& handle : shot.lights) {
        if (last == nullptr) break;
        last->next = qel_buildlist(1005, handle.c_str(), RTEMPTY);
        last = last->next;
    }
    // Closes both braces opened in the first list.
    if (last != nullptr) last->next = qel_buildlist(1002, "}", 1002, "}", RTEMPTY);
    if (last == nullptr || last->next == nullptr) rnd_fatal("qel_buildlist failed for a scene.");
    scene_make(data);
}
}  // namespace

void shot_convert(const HostName* set) {
    std::vector<Shot> shots;
    std::int32_t count = 0;
    qel_sscount(set, &count);
    // Runs from the last member to the first, which also sets the order of shots and lights.
    for (std::int32_t n = count - 1; n >= 0; --n) {
        HostName reference[2] = {};
        if (qel_ssentity(set, n, reference) == RTNORM) read_shot(reference, shots);
    }
    for (const Shot& shot : shots) make_scene(shot);
}
