// The host's text font matched to a font of the device's font engine, for the background
// rendition (and so for every rendition copied from it).
#include <cmath>

#include "dldriver/dl_graphics.h"
#include "platform/draw/device_context.h"
#include "platform/draw/text.h"

namespace {

struct Host_Font {
    std::string face;
    platform::TextMetrics metrics;
};

// The face and metrics of the host font, read through a memory context.
std::optional<Host_Font> read_host_font(platform::DeviceContext dc, platform::GdiObject font) {
    if (font == platform::GdiObject{}) return std::nullopt;
    const auto memory = platform::create_compatible_dc(dc);
    if (!memory.ok()) return std::nullopt;
    std::optional<Host_Font> read;
    const auto old = platform::select_object(memory.value(), font);
    const auto face = platform::text_face(memory.value());
    const auto metrics = platform::text_metrics(memory.value());
    if (face.ok() && metrics.ok()) read = Host_Font{face.value(), metrics.value()};
    if (old.ok()) (void)platform::select_object(memory.value(), old.value());
    (void)platform::delete_dc(memory.value());
    return read;
}

// The descriptor has the host font's face, and its size, slant and weight where it fixes them.
bool fits(const ZT_Font_Descriptor& descriptor, const Host_Font& host) {
    const ZT_Font_Descriptor_Data& d = *descriptor.data;
    if (ZD_Font_Name_Is_Wide(d.character_set) != 0 || d.narrow_name() == nullptr ||
        host.face != d.narrow_name())
        return false;
    if (d.variable_size == 0 && std::lround(d.height) != host.metrics.height) return false;
    if (d.variable_slant == 0 && (d.italic != 0) != (host.metrics.italic != 0)) return false;
    return d.variable_weight != 0 || std::lround(d.weight) == host.metrics.weight;
}

}  // namespace

void DL_Graphics::set_text_font() {
    ZT_Font_Engine* engine = device->font_engine();
    const std::optional<Host_Font> host = read_host_font(screen_.dc, screen_.font);
    if (engine == nullptr || !host) return;
    if (host_font_ == nullptr) {
        // Loaded once per device: the engine keeps (and deletes) the fonts it loads.
        ZT_Font_Position position = nullptr;
        for (ZT_Font_Descriptor* d = engine->first_descriptor(position); d != nullptr;
             d = engine->next_descriptor(position)) {
            if (!fits(*d, *host)) continue;
            host_font_ = d->load_font();
            break;
        }
    }
    if (host_font_ == nullptr) return;
    if (ZT_Text_Rendition* text_rendition = background->w_text_rendition()) {
        text_rendition->font = host_font_;
        text_rendition->size = static_cast<float>(host->metrics.height);
        text_rendition->slant = host->metrics.italic != 0 ? 1.0f : 0.0f;
        text_rendition->weight = static_cast<float>(host->metrics.weight);
    }
}
