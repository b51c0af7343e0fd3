#include "render/output/rwin_frame.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "render/frame/rnd.h"
#include "render/output/rwin_device.h"
#include "render/output/rwin_maths.h"
#include "render/output/rwin_settings.h"

namespace {

// The text after the last "\" or "/".
std::string last_component(const char* path) {
    const std::string whole(path);
    const std::size_t slash = whole.find_last_of("\\/");
    return slash == std::string::npos ? whole : whole.substr(slash + 1);
}

std::string drawing_name() {
    QelItem value{};
    std::string name;
    if (qel_getvar("DWGNAME", &value) == RTNORM && value.type == RV_STRING &&
        value.value.string != nullptr) {
        name = last_component(value.value.string);
        qel_free(value.value.string);
    }
    return name;
}

// The instance number of a new rendering named `name`; children of that name numbered 0 get 1.
int number_among_children(const std::string& name) {
    std::vector<RwinNamedChild> named;
    for (const RenderChild* child : rwin_frame().children) {
        named.push_back({child->name, child->instance});
    }
    std::vector<int> renumbered;
    const int instance = rwin_next_instance(named, name, renumbered);
    for (const int i : renumbered) {
        rwin_frame().children[static_cast<std::size_t>(i)]->instance = 1;
    }
    return instance;
}

void set_identity(RenderChild& child, int kind, const std::string& name, int instance) {
    const std::size_t length = std::min(name.size(), static_cast<std::size_t>(kRwinNameSize - 1));
    std::memcpy(child.name, name.data(), length);
    child.name[length] = '\0';
    child.kind = kind;
    child.instance = instance;
}

}  // namespace

RwinFrame& rwin_frame() {
    static RwinFrame frame;
    return frame;
}

RenderChild* rwin_new_child(int kind, const char* file) {
    RwinFrame& frame = rwin_frame();
    const std::string name = file != nullptr ? last_component(file) : drawing_name();
    const int instance = file != nullptr ? 0 : number_among_children(name);
    if (rwin_settings().reuse != 0 && frame.active != nullptr) {
        RenderChild* reused = frame.active;
        if (!reused->replaying) {
            rwin_release_pixels(*reused);
            *reused = RenderChild{};
            set_identity(*reused, kind, name, instance);
            return reused;
        }
        reused->replaying = false;
        rwin_destroy_child(reused);
    }
    void* block = rnd_alloc_if_room(sizeof(RenderChild));
    if (block == nullptr) return nullptr;
    RenderChild* child = new (block) RenderChild{};
    set_identity(*child, kind, name, instance);
    frame.children.push_back(child);
    frame.active = child;
    return child;
}

void rwin_destroy_child(RenderChild* child) {
    RwinFrame& frame = rwin_frame();
    std::erase(frame.children, child);
    if (frame.active == child) frame.active = nullptr;
    if (frame.replaying == child) frame.replaying = nullptr;
    mdidev_forget_child(child);
    rwin_release_pixels(*child);
    child->~RenderChild();
    rnd_free(child);
}

void rwin_close_all() {
    RwinFrame& frame = rwin_frame();
    while (!frame.children.empty()) rwin_destroy_child(frame.children.front());
    frame.closing = true;
}

std::string rwin_child_title(const RenderChild& child) {
    const bool replay_shown =
        child.kind == kRwinMetafileChild && (child.replaying || child.replay_pending);
    return rwin_caption(child.name, child.instance, replay_shown, child.played_records,
                        child.total_records);
}
