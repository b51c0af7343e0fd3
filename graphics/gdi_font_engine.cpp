// The GDI font engine: descriptors from the font enumeration, font objects that draw with TextOut.
#include "graphics/gdi_font_engine.h"

#include <cmath>
#include <string>

#include "graphics/rendition.h"
#include "graphics/trig.h"
#include "platform/draw/device_context.h"
#include "platform/draw/pens_brushes.h"
#include "platform/os_version.h"

namespace {

// The range test comes first: 0x80 and below, and 0xFF, stand alone in each character set.
// Shift-JIS additionally keeps 0xA0 to 0xDF as single bytes, where its half-width katakana sit. So
// 0xA4 starts a pair in Big5 but is a whole character in Shift-JIS.
bool is_lead_byte(std::uint8_t byte, std::uint8_t char_set) {
    if (byte < 0x81 || byte == 0xFF) return false;
    return char_set != platform::char_set::kShiftJis || byte < 0xA0 || byte > 0xDF;
}

platform::ColorRef rgb_of(const ZT_RGB32& color) {
    return platform::rgb(color.red, color.green, color.blue);
}

bool is_windows_nt() {
    // GetVersion sets the high bit of its result on Windows 95 and Win32s, so a clear bit means
    // NT.
    return (platform::version_word() & platform::kVersionNotNT) == 0;
}

}  // namespace

std::int32_t GDI_Character_Set_Code(std::uint8_t char_set) {
    switch (char_set) {
        case platform::char_set::kShiftJis:
            return 21;
        case platform::char_set::kBig5:
            return 22;
        case platform::char_set::kHangeul:
            return 24;
        case platform::char_set::kGb2312:
            return 29;
        default:
            return 0;
    }
}

std::u16string GDI_Wide_Font_Name(std::string_view name, std::uint8_t char_set) {
    std::u16string wide;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(name[i]);
        // The bounds test keeps the read of the trail byte inside the name. In Big5 the bytes A4
        // 40 give the one unit 0xA440, while a final A4 with nothing after it falls to the other
        // branch and gives 0x00A4.
        if (is_lead_byte(byte, char_set) && i + 1 < name.size()) {
            // The trail byte is made unsigned before the OR. A signed char of 0x82 would otherwise
            // widen to a negative int, and its sign bits would overwrite the lead byte. The
            // increment also consumes the trail byte, so the loop doesn't read it again.
            wide.push_back(static_cast<char16_t>(byte << 8 | static_cast<std::uint8_t>(name[++i])));
        } else {
            wide.push_back(static_cast<char16_t>(byte));
        }
    }
    return wide;
}

// ---- Engine --------------------------------------------------------------------------------

GDI_Font_Engine::GDI_Font_Engine(platform::DeviceContext context_) : context(context_) {
    const bool full_names = is_windows_nt();
    // Runs once for each face of each family the outer enumeration reports. Each path returns
    // true, the GDI callback's signal to go on, so a descriptor without its GDI body is dropped
    // and the remaining faces are still listed.
    const auto add_face = [&](const platform::FontFaceInfo& face) {
        auto* descriptor = new GDI_Font_Descriptor(*this);
        if (descriptor == nullptr || !descriptor->gdi) {
            delete descriptor;
            return true;
        }
        GDI_Font_Data& gdi = *descriptor->gdi;
        gdi.log_font = face.log_font;
        gdi.metrics = face.metrics;
        ZT_Font_Descriptor_Data& data = *descriptor->data;
        const bool truetype = (face.font_type & platform::kTrueTypeFontType) != 0;
        // Flags here are -1 for yes and 0 for no, and later code tests them against 0, so a
        // comparison with 1 would fail.
        gdi.truetype = truetype ? -1 : 0;
        data.variable_size = truetype ? -1 : 0;
        data.technology = truetype ? 0 : 2;
        data.character_set = GDI_Character_Set_Code(face.log_font.char_set);
        const std::string& name = full_names ? face.full_name : face.log_font.face_name;
        // Needs the character set stored just above, since that code decides whether the name is
        // kept as 16-bit or 8-bit text.
        if (ZD_Font_Name_Is_Wide(data.character_set) != 0) {
            descriptor->set_name(GDI_Wide_Font_Name(name, face.log_font.char_set).c_str());
        } else {
            descriptor->set_name(name.c_str());
        }
        data.style_code = -1;
        data.variable_slant = -1;
        data.italic = face.metrics.italic;
        data.variable_weight = -1;
        data.weight = static_cast<float>(face.metrics.weight);
        data.reserved_code = 0;
        // The low two bits hold the pitch and the upper ones the family, so the mask is needed:
        // 0x22 & 3 is 2, variable pitch, whatever the family.
        data.proportional =
            (face.log_font.pitch_and_family & 3) == platform::font_pitch::kVariable ? -1 : 0;
        data.height = static_cast<float>(face.metrics.height);
        add_descriptor(descriptor);
        return true;
    };
    (void)platform::enumerate_font_families(context, {}, [&](const platform::FontFaceInfo& family) {
        (void)platform::enumerate_font_families(context, family.log_font.face_name, add_face);
        return true;
    });
}

// ---- Descriptor ----------------------------------------------------------------------------

GDI_Font_Descriptor::GDI_Font_Descriptor(const GDI_Font_Engine& engine) : gdi(new GDI_Font_Data) {
    if (gdi) {
        // The engine passes itself while its constructor is still running. That works because its
        // context is set in the initialiser list, before the body makes a descriptor.
        gdi->engine = &engine;
        gdi->context = engine.context;
    }
}

ZT_Font_Classification GDI_Font_Descriptor::classification() {
    // A nonzero first byte marks a classification already filled in, so the costly font creation
    // below is skipped.
    if (gdi->truetype == 0 || data->classification.bytes[0] != 0) return data->classification;
    const platform::DeviceContext context = gdi->context;
    const auto font = platform::create_font(gdi->log_font);
    if (!font) return data->classification;
    // The earlier selection is remembered and put back before the temporary font is deleted,
    // because GDI must not delete a font that is still selected.
    const auto previous = platform::select_object(context, *font);
    if (const auto metrics = platform::outline_text_metrics(context)) {
        if (ZT_Font_Descriptor_Data* body = data.write_access()) {
            for (int i = 0; i < 10; ++i) body->classification.bytes[i] = metrics->panose[i];
        }
    }
    if (previous) (void)platform::select_object(context, *previous);
    (void)platform::delete_object(*font);
    return data->classification;
}

// Only the description is prepared here. The current font stays empty, so the first draw makes the
// GDI font.
ZT_Font_Object* GDI_Font_Descriptor::load_font() const {
    auto* object_data = new GDI_Font_Object_Data(*this);
    if (object_data == nullptr) return nullptr;
    auto* font = new GDI_Font_Object(object_data);
    if (font == nullptr) {
        delete object_data;
        return nullptr;
    }
    object_data->log_font = gdi->log_font;
    // The LOGFONT takes the whole part of the height, while the object keeps the full float for
    // comparison with a rendition's size. A height of 16.7 is stored as 16 and 16.7.
    object_data->log_font.height = static_cast<std::int32_t>(data->height);
    object_data->height = data->height;
    // Orientation is in tenths of a degree, so 900 becomes an angle of 90.
    object_data->angle = static_cast<float>(gdi->log_font.orientation) * 0.1f;
    object_data->weight = gdi->log_font.weight;
    object_data->italic = gdi->log_font.italic;
    // The descriptor holds its engine as const, but adding to the font list changes the engine.
    const_cast<GDI_Font_Engine*>(gdi->engine)->add_font(font);
    return font;
}

// ---- Font object ---------------------------------------------------------------------------

GDI_Font_Object::~GDI_Font_Object() {
    // A drawn font is left selected in the context, so the stock font has to replace it before it
    // can be deleted.
    if (data->current_font != platform::GdiObject{}) {
        const platform::DeviceContext context = data->descriptor.gdi->context;
        (void)platform::select_object(context,
                                      platform::stock_object(platform::StockObject::kSystemFont));
        (void)platform::delete_object(data->current_font);
    }
}

void GDI_Font_Object::draw(const ZT_Renderer*, const ZT_Rendition* rendition,
                           const ZT_Point3D* point, const char* text) {
    // The wanted look is built in local copies and written back only once a font has been made.
    // After a failed creation the stored values still describe the old font, and the next draw
    // finds the same difference and tries again.
    const GDI_Font_Object_Data& now = *data;
    const platform::DeviceContext context = now.descriptor.gdi->context;
    const ZT_Text_Rendition& attributes = rendition->text();
    const ZT_Font_Descriptor_Data& flags = *now.descriptor.data;
    platform::LogFont lf = now.log_font;
    float height = now.height, angle = now.angle;
    std::int32_t weight = now.weight, italic = now.italic;
    bool changed = false;

    if (now.descriptor.gdi->truetype != 0) {
        if (attributes.size > 0.0f && attributes.size != height) {
            height = attributes.size;
            lf.height = static_cast<std::int32_t>(attributes.size);
            // Width 0 lets GDI choose a width that suits the new height, instead of stretching the
            // glyphs to the enumerated face's width.
            lf.width = 0;
            changed = true;
        }
        if (attributes.rotation != 0.0f && (changed || attributes.rotation != angle)) {
            angle = attributes.rotation;
            lf.orientation = static_cast<std::int32_t>(attributes.rotation) * 10;
            changed = true;
        }
    }
    if (flags.variable_slant != 0 && static_cast<float>(italic) != attributes.slant) {
        italic = attributes.slant != 0.0f ? 1 : 0;
        lf.italic = static_cast<std::uint8_t>(italic);
        changed = true;
    }
    if (flags.variable_weight != 0 && static_cast<float>(weight) != attributes.weight) {
        weight = static_cast<std::int32_t>(attributes.weight);
        lf.weight = weight;
        changed = true;
    }
    // Normalising a copy leaves the rendition untouched and makes only direction count: a path of
    // (5, 0, 0) becomes (1, 0, 0) and needs no escapement.
    ZT_Vector3D path = attributes.path;
    path.normalize();
    if (path.x != 1.0f || path.y != 0.0f || path.z != 0.0f) {
        lf.escapement = static_cast<std::int32_t>(ZD_ACos(path.x) * 10.0f);
        changed = true;
    } else if (lf.escapement != 0) {
        // The stored LOGFONT may still carry the escapement of an earlier slanted string, which
        // has to be cleared before horizontal text is drawn.
        lf.escapement = 0;
        changed = true;
    }

    // On the first draw there is no font yet, so one is created even if nothing in the rendition
    // differs.
    if (now.current_font != platform::GdiObject{} && !changed) {
        (void)platform::select_object(context, now.current_font);
    } else if (const auto font = platform::create_font(lf)) {
        (void)platform::select_object(context, *font);
        if (GDI_Font_Object_Data* body = data.write_access()) {
            // The replacement is already selected at this point, so the old font is free to be
            // deleted. Its handle must be released before the next line overwrites it.
            if (body->current_font != platform::GdiObject{}) {
                (void)platform::delete_object(body->current_font);
            }
            body->current_font = *font;
            body->log_font = lf;
            body->height = height;
            body->angle = angle;
            body->weight = weight;
            body->italic = italic;
        } else {
            (void)platform::delete_object(*font);
        }
    } else if (now.current_font != platform::GdiObject{}) {
        (void)platform::select_object(context, now.current_font);
    }

    if (attributes.background_mode == 1) {
        (void)platform::set_background_mode(context, platform::kTransparent);
    } else {
        (void)platform::set_background_mode(context, platform::kOpaque);
        (void)platform::set_background_color(context,
                                             rgb_of(rendition->misc().background_color.color));
    }
    (void)platform::set_text_align(context, platform::text_align::kBottom);
    (void)platform::set_text_color(context, rgb_of(attributes.color.color));
    // A string_view can't be built from a null pointer, so null text is drawn as an empty string.
    const std::string_view characters = text != nullptr ? text : "";
    (void)platform::text_out(context,
                             {static_cast<std::int32_t>(std::lrint(point->x)),
                              static_cast<std::int32_t>(std::lrint(point->y))},
                             characters);
}
