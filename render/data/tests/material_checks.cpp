/*
 * Compares two materials part by part and builds random ones to compare. Each comparison helper
 * returns the empty text when its two values agree, or a short tag when they differ, and `first`
 * puts a field name and a dot before the tag, so nested calls build a dotted path. `Maker` draws
 * every choice from one generator, so the order of its calls decides what a seed produces.
 * `random_material` starts from a zeroed record and fills it through `Maker`, which relies on that
 * zeroing wherever it leaves a member alone.
 */
#include "render/data/tests/material_checks.h"

#include <cstring>
#include <vector>

namespace {

// Two null pointers count as equal, but null against an empty string is a difference and gives
// "null". The callers only test whether the result is empty or add it to a path.
std::string text_difference(const char* a, const char* b) {
    if ((a == nullptr) != (b == nullptr)) return "null";
    return a != nullptr && std::strcmp(a, b) != 0 ? "text" : "";
}

// Equality is exact, floats included, so a value that lost a bit in storage is reported. On a
// difference the tag itself is returned: `{"flags", field("value", ...)}` ends up as
// "flags.value".
template <class Value>
std::string field(const char* name, const Value& a, const Value& b) {
    return a == b ? "" : name;
}

// The first non-empty difference, prefixed by its field's name.
std::string first(std::initializer_list<std::pair<const char*, std::string>> parts) {
    // The whole list is built before this loop starts, so every comparison in it has already run
    // even when the first one differs. Each helper must therefore cope with its own null pointers
    // and cannot count on an earlier entry having matched.
    for (const auto& [name, difference] : parts) {
        if (!difference.empty()) return std::string(name) + "." + difference;
    }
    return "";
}

// Compares the raw bytes of the structure, so 0.0 and -0.0 differ here although `field` would call
// them equal.
std::string transform_difference(const MapTransform& a, const MapTransform& b) {
    return std::memcmp(&a, &b, sizeof a) == 0 ? "" : "transform";
}

std::string map_difference(const MapRef* a, const MapRef* b) {
    if ((a == nullptr) != (b == nullptr)) return "null";
    if (a == nullptr) return "";
    // The kind is settled first because it selects whether `file` or `list` is read below. For a
    // kind other than these two, equal kinds are enough and nothing else is looked at.
    if (a->kind != b->kind) return "kind";
    if (a->kind == kMapFile) {
        // Only the presence of `extra` is compared: two non-null pointers count as equal whatever
        // they point to.
        return first({{"file", text_difference(a->file.file_name, b->file.file_name)},
                      {"extra", field("null", a->file.extra == nullptr, b->file.extra == nullptr)},
                      {"option_a", field("value", a->file.option_a, b->file.option_a)},
                      {"option_b", field("value", a->file.option_b, b->file.option_b)},
                      {"chunks", chain_difference(a->file.chunks, b->file.chunks)},
                      {"map", transform_difference(a->file.transform, b->file.transform)}});
    }
    if (a->kind == kMapNamedList) {
        return first({{"name", text_difference(a->list.name, b->list.name)},
                      {"chunks", chain_difference(a->list.chunks, b->list.chunks)}});
    }
    return "";
}

std::string slot_difference(const MapSlot* a, const MapSlot* b) {
    if ((a == nullptr) != (b == nullptr)) return "null";
    if (a == nullptr) return "";
    // The mask goes through the same comparison as the map, so a mask present on one side only is
    // reported as "mask.null".
    return first({{"map", map_difference(&a->map, &b->map)},
                  {"mask", map_difference(a->mask, b->mask)}});
}

// Works for both channel types because they share these member names. What differs between them,
// `colour` or `scale`, is checked by the two callers before they come here.
template <class Channel>
std::string channel_fields(const Channel& a, const Channel& b) {
    return first({{"value", field("value", a.value, b.value)},
                  {"label", text_difference(a.label, b.label)},
                  {"label_value", field("value", a.label_value, b.label_value)},
                  {"map", slot_difference(a.map, b.map)},
                  {"map_amount", field("value", a.map_amount, b.map_amount)},
                  {"map2", slot_difference(a.map2, b.map2)},
                  {"map2_amount", field("value", a.map2_amount, b.map2_amount)}});
}

std::string colour_difference(const ColorChannel& a, const ColorChannel& b) {
    if (std::memcmp(a.colour, b.colour, sizeof a.colour) != 0) return "colour";
    return channel_fields(a, b);
}

std::string scalar_difference(const ScalarChannel& a, const ScalarChannel& b) {
    if (a.scale != b.scale) return "scale";
    return channel_fields(a, b);
}

// With equal kinds only the member that the kind selects is compared. For a kind that is neither
// scalar nor colour, whatever the other members hold is ignored.
std::string value_difference(const ChannelValue& a, const ChannelValue& b) {
    if (a.kind != b.kind) return "kind";
    if (a.kind == kChannelScalar) return scalar_difference(a.scalar, b.scalar);
    if (a.kind == kChannelColour) return colour_difference(a.colour, b.colour);
    return "";
}

// The members of `shading` are listed flat, so a differing model is reported by
// `material_difference` as "options.model.value", without a "shading" step.
std::string options_difference(const ShadingOptions& a, const ShadingOptions& b) {
    return first({{"lock_flags", field("value", a.lock_flags, b.lock_flags)},
                  {"render_mode", field("value", a.render_mode, b.render_mode)},
                  {"reserved_a", field("value", a.reserved_a, b.reserved_a)},
                  {"model", field("value", a.shading.model, b.shading.model)},
                  {"smooth", field("value", a.shading.smooth, b.shading.smooth)},
                  {"reserved_b", field("value", a.shading.reserved_b, b.shading.reserved_b)},
                  {"reserved_c", field("value", a.shading.reserved_c, b.shading.reserved_c)},
                  {"reserved_d", field("value", a.reserved_d, b.reserved_d)},
                  {"sides", field("value", a.sides, b.sides)},
                  {"chunks", chain_difference(a.chunks, b.chunks)}});
}

// ---- Random materials

class Maker {
  public:
    // The generator is the only state a `Maker` has. One extra draw anywhere shifts all the draws
    // that follow it.
    explicit Maker(std::uint32_t seed) : random_(seed) {}

    // Gives 0 to `bound` - 1. The bound must be positive, since zero would divide by zero.
    int below(int bound) { return static_cast<int>(random_() % static_cast<unsigned>(bound)); }
    // Yields multiples of 1/64 from -156.25 to 156.25: a draw of 0 gives -10000 / 64 and a draw of
    // 20000 gives 10000 / 64. These are exact in a float, which suits the exact comparisons above.
    float real() { return static_cast<float>(below(20001) - 10000) / 64.0f; }
    // Stays within 0 to 32767, so the value also fits a signed 16-bit number.
    std::uint32_t word16() { return static_cast<std::uint32_t>(below(32768)); }
    // One to twelve characters: the leading "T" and up to eleven capitals, so a name is never
    // empty.
    std::string text() {
        std::string name = "T";
        for (int i = below(12); i > 0; --i) name += static_cast<char>('A' + below(26));
        return name;
    }
    // `text()` returns a temporary that dies at the end of this expression, so the record has to
    // keep the pointer from `rnd_strdup` and not the one from `c_str()`.
    char* new_text() { return rnd_strdup(text().c_str()); }
    char* maybe_text() { return below(2) ? new_text() : nullptr; }

    // Makes zero to three chunks and puts each new one in front, so the list runs in the reverse
    // of the order of creation. The lengths sit around multiples of 127: 127 bytes fill one item,
    // 128 spill one byte into a second, 254 fill two and 255 need a third.
    NamedChunk* chain() {
        static const int kLengths[] = {0, 1, 126, 127, 128, 254, 255};
        NamedChunk* head = nullptr;
        for (int i = below(4); i > 0; --i) {
            const int length = kLengths[below(7)];
            std::vector<unsigned char> bytes(static_cast<std::size_t>(length));
            for (auto& byte : bytes) byte = static_cast<unsigned char>(below(256));
            NamedChunk* chunk = chunk_new(text().c_str(), bytes.data(),
                                          static_cast<std::int16_t>(length));
            chunk->next = head;
            head = chunk;
        }
        return head;
    }
    // Expects a zeroed record, because one draw in three leaves it untouched and the caller's
    // zeroes then are the result.
    void map(MapRef& map) {
        switch (below(3)) {
            case 0:
                break;
            case 1:
                map_set_file(&map, text().c_str(), 0, static_cast<std::uint8_t>(below(200)),
                             static_cast<std::uint8_t>(below(200)));
                map.file.chunks = chain();
                // Braced values are evaluated from left to right, so the seven draws go to the
                // members in the order written.
                map.file.transform = {real(), real(), word16(), real(), real(), word16(), real()};
                break;
            default:
                map_set_named_list(&map, text().c_str(), chain());
        }
    }
    // Null one time in three. Otherwise the memory is cleared before use, since `map` may write
    // nothing and `mask` must stay null when the second draw adds none.
    MapSlot* slot() {
        if (below(3) == 0) return nullptr;
        auto* slot = static_cast<MapSlot*>(rnd_alloc(sizeof(MapSlot)));
        std::memset(static_cast<void*>(slot), 0, sizeof *slot);
        map(slot->map);
        if (below(2)) {
            slot->mask = static_cast<MapRef*>(rnd_alloc(sizeof(MapRef)));
            std::memset(static_cast<void*>(slot->mask), 0, sizeof(MapRef));
            map(*slot->mask);
        }
        return slot;
    }
    // Sets the members that the comparison function of the same name reads. Pointers are
    // overwritten without being freed, so the channel must not own anything yet.
    template <class Channel>
    void channel_fields(Channel& channel) {
        channel.value = real();
        channel.label = maybe_text();
        channel.label_value = real();
        channel.map = slot();
        channel.map_amount = real();
        channel.map2 = slot();
        channel.map2_amount = real();
    }
    void colour(ColorChannel& channel) {
        // Components range from -156.25 to 156.25 and are not held to 0 to 1: these colours are
        // for storing and comparing, not for shading.
        for (float& component : channel.colour) component = real();
        channel_fields(channel);
    }
    void scalar(ScalarChannel& channel) {
        channel.scale = real();
        channel_fields(channel);
    }
    // Fills just the member that matches the drawn kind. With `kChannelNone` the rest of the value
    // stays as the caller left it.
    void value(ChannelValue& value) {
        static const std::uint32_t kKinds[] = {kChannelNone, kChannelScalar, kChannelColour};
        value.kind = kKinds[below(3)];
        if (value.kind == kChannelScalar) scalar(value.scalar);
        if (value.kind == kChannelColour) colour(value.colour);
    }
    void options(ShadingOptions& options) {
        // `lock_flags` takes a full 32-bit draw, while the other integer members stay below 32768.
        // The assignment replaces the whole structure, so an earlier `chunks` pointer would be
        // lost.
        options = {static_cast<std::uint32_t>(random_()),
                   word16(),
                   word16(),
                   {word16(), word16(), word16(), real()},
                   word16(),
                   word16(),
                   chain()};
    }

  private:
    std::mt19937 random_;
};

}  // namespace

// Walks both chains in step and goes on while either has a chunk left. The null check in the body
// comes before the loop's step reads both `next` pointers. For chains of two and three chunks that
// agree so far, the third pass finds one side ended and returns "[2]length of chain".
std::string chain_difference(const NamedChunk* a, const NamedChunk* b) {
    for (int index = 0; a != nullptr || b != nullptr; a = a->next, b = b->next, ++index) {
        const std::string at = "[" + std::to_string(index) + "]";
        if (a == nullptr || b == nullptr) return at + "length of chain";
        if (!text_difference(a->name, b->name).empty()) return at + "name";
        if (a->length != b->length) return at + "length";
        // The lengths are known to be equal here, so one size serves both sides. A length of zero
        // skips `memcmp`, and with it any look at the data pointers.
        if (a->length > 0 && std::memcmp(a->data, b->data, static_cast<std::size_t>(a->length)))
            return at + "data";
    }
    return "";
}

// `reserved` is left out on purpose of the list: a copy that resets it still compares equal, which
// the deep copy test relies on.
std::string material_difference(const Material& a, const Material& b) {
    const auto& ta = a.transparency;
    const auto& tb = b.transparency;
    const auto& ra = a.reflection;
    const auto& rb = b.reflection;
    const auto& fa = a.refraction;
    const auto& fb = b.refraction;
    // The order of this list decides which difference is reported when there are several. Each
    // nested `first` adds one step to the path: a differing bump scale passes through as "value",
    // then "scale.value", then "bump.scale.value".
    return first({
        {"name", text_difference(a.name, b.name)},
        {"version", text_difference(a.version, b.version)},
        {"description", text_difference(a.description, b.description)},
        {"flags", field("value", a.flags, b.flags)},
        {"ambient", colour_difference(a.ambient, b.ambient)},
        {"diffuse", colour_difference(a.diffuse, b.diffuse)},
        {"specular", colour_difference(a.specular, b.specular)},
        {"transparency", first({{"falloff_on", field("value", ta.falloff_on, tb.falloff_on)},
                                {"opacity", value_difference(ta.opacity, tb.opacity)},
                                {"falloff_in", field("value", ta.falloff_in, tb.falloff_in)},
                                {"falloff_out", field("value", ta.falloff_out, tb.falloff_out)},
                                {"falloff", field("value", ta.falloff, tb.falloff)}})},
        {"extra_scalar", scalar_difference(a.extra_scalar, b.extra_scalar)},
        {"roughness", scalar_difference(a.roughness, b.roughness)},
        {"bump", first({{"enabled", field("value", a.bump.enabled, b.bump.enabled)},
                        {"scale", field("value", a.bump.scale, b.bump.scale)},
                        {"map", slot_difference(a.bump.map, b.bump.map)},
                        {"amount", field("value", a.bump.amount, b.bump.amount)},
                        {"map2", slot_difference(a.bump.map2, b.bump.map2)},
                        {"map2_amount", field("value", a.bump.map2_amount, b.bump.map2_amount)}})},
        {"self_illum", first({{"amount", field("value", a.self_illum.amount, b.self_illum.amount)},
                              {"channel", colour_difference(a.self_illum.channel,
                                                            b.self_illum.channel)}})},
        {"reflection",
         first({{"flags", field("value", ra.flags, rb.flags)},
                {"value", value_difference(ra.value, rb.value)},
                {"map_amount", field("value", ra.map_amount, rb.map_amount)},
                {"map", slot_difference(ra.map, rb.map)},
                {"transform",
                 std::memcmp(ra.transform, rb.transform, sizeof ra.transform) ? "matrix" : ""}})},
        {"refraction", first({{"factor_a", field("value", fa.factor_a, fb.factor_a)},
                              {"factor_b", field("value", fa.factor_b, fb.factor_b)},
                              {"index", value_difference(fa.index, fb.index)},
                              {"word_a", field("value", fa.word_a, fb.word_a)},
                              {"factor_c", field("value", fa.factor_c, fb.factor_c)},
                              {"map", slot_difference(fa.map, fb.map)}})},
        {"chunks", chain_difference(a.chunks, b.chunks)},
        {"options", options_difference(a.options, b.options)},
        {"properties",
         std::memcmp(a.properties, b.properties, sizeof a.properties) ? "values" : ""},
    });
}

// The caller owns the result and releases it with `mat_free`. The statements below are also the
// order of the draws, so moving or adding one changes what existing seeds produce.
Material* random_material(std::uint32_t seed) {
    Maker make(seed);
    Material* material = mat_new_zeroed();
    material->name = make.new_text();
    material->version = rnd_strdup("1");
    material->description = make.maybe_text();
    material->flags = make.word16();
    make.colour(material->ambient);
    make.colour(material->diffuse);
    make.colour(material->specular);
    // The braces reset `opacity` to empty, so its value has to be drawn after this assignment and
    // not before.
    material->transparency = {make.word16(), {}, make.real(), make.real(), make.real()};
    make.value(material->transparency.opacity);
    make.scalar(material->extra_scalar);
    make.scalar(material->roughness);
    material->bump = {make.word16(), make.real(), make.slot(), make.real(), make.slot(),
                      make.real()};
    material->self_illum.amount = make.real();
    make.colour(material->self_illum.channel);
    material->reflection.flags = make.word16();
    make.value(material->reflection.value);
    material->reflection.map_amount = make.real();
    material->reflection.map = make.slot();
    for (auto& row : material->reflection.transform) {
        for (float& value : row) value = make.real();
    }
    material->refraction.factor_a = make.real();
    material->refraction.factor_b = make.real();
    make.value(material->refraction.index);
    material->refraction.word_a = make.word16();
    material->refraction.factor_c = make.real();
    material->refraction.map = make.slot();
    material->chunks = make.chain();
    make.options(material->options);
    for (float& value : material->properties) value = make.real();
    // Every fourth material is procedural: its block replaces the diffuse map.
    switch (seed % 4) {
        // Remainders 1, 2 and 3 give granite, marble and wood, while a seed divisible by four,
        // such as 12, keeps its random diffuse map. This has to follow the filling of `diffuse`,
        // which would overwrite the map pointer.
        case 1:
            mat_granite(material);
            break;
        case 2:
            mat_marble(material);
            break;
        case 3:
            mat_wood(material);
            break;
        default:
            break;
    }
    return material;
}
