// The LISP form of the command rmat: options N, M, C, A, D and L over the finishes' materials,
// with the material properties read in the order of the material's kind and answered in the
// same order.
#include <bit>
#include <cstdio>
#include <cstring>

#include "platform/endian.h"
#include "render/data/data_memory.h"
#include "render/data/finishes.h"
#include "render/data/material.h"
#include "render/frame/lisp_args.h"
#include "render/frame/lisp_forms.h"

namespace {

// Message group used for the refusals and texts of this command.
constexpr int kRmatGroup = 10;
constexpr std::size_t kMapNameSize = 512;
// Equals the elements 0 to 5 that mat_lsp_map reads and map_list answers: file name, amount,
// tiling, scale, offset, rotation.
constexpr int kMapElements = 6;
constexpr int kReflectionElements = 3;
constexpr std::uint32_t kReflectionSwitch = 0x4;

// One element of a property order.
enum class Element {
    kDiffuseColour,
    kDiffuseValue,
    kDiffuseMap,
    kAmbientColour,
    kAmbientValue,
    kSpecularColour,
    kSpecularValue,
    kReflectionMap,
    kRoughness,
    kTransparency,
    kTransparencyMap,
    kRefraction,
    kBumpMap,
    kBlockColour,  // three doubles of the kind's block at `offset`
    kBlockUnit,    // a double 0..1
    kBlockReal,    // a double
    kBlockShort,   // a 32-bit integer read as a short
    kBlockScale,   // three doubles, 1 / the value
    kEnd,
};
// One position in a property order. `offset` counts bytes within the kind's block and matters for
// the kBlock elements alone; the others carry 0.
struct Step {
    Element element;
    int offset;
};
using E = Element;

// Used when no kind word is given. The order is what LISP callers rely on, since properties are
// recognised by position. kEnd stops the loops that walk an order, so each table must finish with
// it.
constexpr Step kBasicOrder[] = {{E::kDiffuseColour, 0}, {E::kDiffuseValue, 0},
                                {E::kAmbientColour, 0}, {E::kAmbientValue, 0},
                                {E::kSpecularColour, 0}, {E::kSpecularValue, 0},
                                {E::kRoughness, 0},      {E::kEnd, 0}};
// Chosen by the word STANDARD; it adds maps, transparency and refraction to the basic properties,
// so the same argument position can mean something else than in the basic order.
constexpr Step kStandardOrder[] = {
    {E::kDiffuseColour, 0}, {E::kDiffuseValue, 0},    {E::kDiffuseMap, 0},
    {E::kAmbientColour, 0}, {E::kAmbientValue, 0},    {E::kSpecularColour, 0},
    {E::kSpecularValue, 0}, {E::kReflectionMap, 0},   {E::kRoughness, 0},
    {E::kTransparency, 0},  {E::kTransparencyMap, 0}, {E::kRefraction, 0},
    {E::kBumpMap, 0},       {E::kEnd, 0}};
// The four colours lie 32 bytes apart though three doubles fill only 24, and the units at 128,
// 136, 144 and 152 are paired with them in turn. The scale takes 168 to 191.
constexpr Step kGraniteOrder[] = {
    {E::kBlockColour, 0},    {E::kBlockUnit, 128},    {E::kBlockColour, 32},
    {E::kBlockUnit, 136},    {E::kBlockColour, 64},   {E::kBlockUnit, 144},
    {E::kBlockColour, 96},   {E::kBlockUnit, 152},    {E::kSpecularColour, 0},
    {E::kSpecularValue, 0},  {E::kReflectionMap, 0},  {E::kRoughness, 0},
    {E::kBlockUnit, 160},    {E::kBlockScale, 168},   {E::kBumpMap, 0},
    {E::kEnd, 0}};
// The integer at 64 is four bytes wide, and the next double starts at 72.
constexpr Step kMarbleOrder[] = {
    {E::kBlockColour, 0},   {E::kBlockColour, 32},   {E::kSpecularColour, 0},
    {E::kSpecularValue, 0}, {E::kReflectionMap, 0},  {E::kRoughness, 0},
    {E::kBlockShort, 64},   {E::kBlockUnit, 72},     {E::kBlockScale, 80},
    {E::kBumpMap, 0},       {E::kEnd, 0}};
// The offsets jump from 88 to 120; the bytes from 96 to 119 are not reached by these steps, so a
// form never changes them.
constexpr Step kWoodOrder[] = {
    {E::kBlockColour, 0},   {E::kBlockColour, 32},  {E::kSpecularColour, 0},
    {E::kSpecularValue, 0}, {E::kReflectionMap, 0}, {E::kRoughness, 0},
    {E::kBlockReal, 64},    {E::kBlockReal, 72},    {E::kBlockReal, 80},
    {E::kBlockReal, 88},    {E::kBlockScale, 120},  {E::kBumpMap, 0},
    {E::kEnd, 0}};

// The kind -1, which mat_lsp_props uses when there is no keyword, falls to the basic order.
const Step* order_of(int kind) {
    switch (kind) {
        case kMatStandard: return kStandardOrder;
        case kMatGranite: return kGraniteOrder;
        case kMatMarble: return kMarbleOrder;
        case kMatWood: return kWoodOrder;
        default: return kBasicOrder;
    }
}

// Indexed by the kind number itself, so the words must stay in the order of the constants from
// kMatStandard to kMatWood.
const char* const kKindWords[] = {"STANDARD", "GRANITE", "MARBLE", "WOOD"};

// Null for the kinds whose properties all lie in the material itself; only granite, marble and
// wood have a block.
unsigned char* block_of(Material* material, int kind) {
    switch (kind) {
        case kMatGranite: return mat_granite(material);
        case kMatMarble: return mat_marble(material);
        case kMatWood: return mat_wood(material);
        default: return nullptr;
    }
}

// Blocks hold doubles as little-endian bytes, so they are assembled from bytes instead of read
// through a double pointer; this keeps the offsets independent of the machine's byte order and
// alignment.
double get_double(const unsigned char* block, int at) {
    return std::bit_cast<double>(platform::load_le64(block + at));
}

void put_double(unsigned char* block, int at, double value) {
    platform::store_le64(block + at, std::bit_cast<std::uint64_t>(value));
}

// Channels store floats, so a colour loses precision on the way in: 0.1 is read back as about
// 0.100000001.
void set_channel_colour(ColorChannel& channel, const double* rgb) {
    for (int i = 0; i < 3; ++i) channel.colour[i] = static_cast<float>(rgb[i]);
}

// A unit value into `target`; nil leaves it.
bool read_unit(const QelItem* item, float& target) {
    // The target is written only after both the type and the range have been accepted, so a
    // refusal leaves it as it was.
    double value = target;
    if (!lsp_arg_number(item, &value) || !lsp_unit_value(value)) return false;
    target = static_cast<float>(value);
    return true;
}

// A colour read over `channel`'s, allowing none: true and the colour, or false after a refusal.
bool read_channel_colour(const QelItem* item, ColorChannel& channel, bool* given) {
    double rgb[3];
    // Starting from the present colour lets a nil argument pass through unchanged. `given` then
    // stays false, which tells read_element not to touch flags or locks.
    mat_colour(&channel, rgb);
    if (!lsp_arg_colour(item, rgb, true)) return false;
    *given = item->type != RV_NIL;
    if (*given) set_channel_colour(channel, rgb);
    return true;
}

MapSlot* ensure_slot(MapSlot** slot) {
    if (*slot == nullptr) *slot = data_new<MapSlot>();
    return *slot;
}

// The file name element of a map sub-list: the slot made a file map of that name (nil: its
// current name).
bool read_map_file(const QelItem* item, MapSlot** slot) {
    // With a nil name and no slot yet the name stays empty, but a slot is still made below. A nil
    // name inside a sub-list thus differs from a nil sub-list, which mat_lsp_map answers before
    // any slot is touched.
    char name[kMapNameSize] = "";
    if (item->type == RV_NIL) {
        // The name is copied out first, because the map it is read from is the one map_set_file
        // then rewrites.
        if (*slot != nullptr) std::snprintf(name, sizeof name, "%s", map_file_name_or_empty(&(*slot)->map));
    } else if (!lsp_arg_string(item, name, sizeof name)) {
        return false;
    }
    map_set_file(&ensure_slot(slot)->map, name, 0, 3, 0);
    return true;
}

// A divisor of a scale: refused when 0.
bool nonzero(double value) {
    return lsp_range_real(value, 0.0, 0.0, 12) != 0;
}

}  // namespace

// Reads a map sub-list by position; a shorter one sets only its leading elements. Values are
// stored as they are read, so a refusal at a later element leaves the earlier ones changed. The
// callers here cope by passing a material that is discarded on failure.
int mat_lsp_map(const QelItem* argument, MapSlot** slot, float* amount) {
    if (argument->type == RV_NIL) return 1;
    const QelItem* item = nullptr;
    const QelItem* end = nullptr;
    if (lsp_sublist_of(argument, kMapElements, &item, &end) != 1) return 0;
    for (int element = 0; item != nullptr && item != end; item = lsp_next(item), ++element) {
        // Worked out again for each element, because element 0 may have just created the slot or
        // turned it into a file map; taken once before the loop, it would be null for a new map
        // and the later elements would be lost.
        MapTransform* transform =
            *slot != nullptr && (*slot)->map.kind == kMapFile ? &(*slot)->map.file.transform : nullptr;
        switch (element) {
            case 0:
                if (!read_map_file(item, slot)) return 0;
                break;
            case 1:
                if (!read_unit(item, *amount)) return 0;
                break;
            case 2: {
                short tile = 0;
                if (!lsp_arg_short(item, &tile)) return 0;
                // The argument's type is checked even when there is no file map to hold the value.
                // One flag governs both axes: nonzero stores 1 in each, zero stores 2.
                if (item->type != RV_NIL && transform != nullptr) {
                    transform->u_tiling = transform->v_tiling = tile != 0 ? 1 : 2;
                }
                break;
            }
            case 3:
            case 4: {
                double point[3] = {0.0, 0.0, 0.0};
                // Scales are kept as reciprocals: a caller's 4.0 is stored as 0.25 and is
                // presented here as 4.0 again. Offsets are kept as given.
                if (transform != nullptr) {
                    point[0] = element == 3 ? 1.0 / transform->u_scale : transform->u_offset;
                    point[1] = element == 3 ? 1.0 / transform->v_scale : transform->v_offset;
                }
                if (!lsp_arg_point(item, point)) return 0;
                // This leaves the switch and not the loop, so the following elements are still
                // read.
                if (item->type == RV_NIL || transform == nullptr) break;
                if (element == 3) {
                    // Both divisors are tested before either is stored, so a zero in the second
                    // cannot leave the axes half changed.
                    if (!nonzero(point[0]) || !nonzero(point[1])) return 0;
                    transform->u_scale = static_cast<float>(1.0 / point[0]);
                    transform->v_scale = static_cast<float>(1.0 / point[1]);
                } else {
                    transform->u_offset = static_cast<float>(point[0]);
                    transform->v_offset = static_cast<float>(point[1]);
                }
                break;
            }
            default: {
                // The present rotation is loaded first, so nil stores the same value back. No
                // range is applied.
                double rotation = transform != nullptr ? transform->rotation : 0.0;
                if (!lsp_arg_number(item, &rotation)) return 0;
                if (transform != nullptr) transform->rotation = static_cast<float>(rotation);
                break;
            }
        }
    }
    return 1;
}

// Follows the rules of mat_lsp_map, but the third and last element is a switch instead of the
// tiling, and there is no scale, offset or rotation to read.
int mat_lsp_reflection_map(const QelItem* argument, Material* material) {
    if (argument->type == RV_NIL) return 1;
    const QelItem* item = nullptr;
    const QelItem* end = nullptr;
    if (lsp_sublist_of(argument, kReflectionElements, &item, &end) != 1) return 0;
    ReflectionBlock& reflection = material->reflection;
    for (int element = 0; item != nullptr && item != end; item = lsp_next(item), ++element) {
        if (element == 0) {
            if (!read_map_file(item, &reflection.map)) return 0;
        } else if (element == 1) {
            if (!read_unit(item, reflection.map_amount)) return 0;
        } else {
            // Preset from the present bit, so nil writes the same state back. The other flag bits
            // are preserved either way.
            short on = (reflection.flags & kReflectionSwitch) != 0 ? 1 : 0;
            if (!lsp_arg_short(item, &on)) return 0;
            reflection.flags = on != 0 ? reflection.flags | kReflectionSwitch
                                       : reflection.flags & ~kReflectionSwitch;
        }
    }
    return 1;
}

namespace {

// One element of the properties into `material`: true, or false after a refusal.
bool read_element(const QelItem* item, const Step& step, int kind, Material* m) {
    // Works in two stages: elements held by the material itself return from the first switch, and
    // the block elements fall through to the second, which needs the kind's block.
    bool given = false;
    switch (step.element) {
        case E::kDiffuseColour:
            if (!read_channel_colour(item, m->diffuse, &given)) return false;
            if (given) {
                m->flags |= kMatDiffuse;
                // While bit 1 or bit 2 of the lock flags is set, the ambient or the specular
                // colour follows the diffuse one: with both set, a diffuse of (1,0,0) is copied to
                // both. The orders put diffuse first, so an ambient or specular colour given later
                // in the same form still wins.
                if ((m->options.lock_flags & 1) != 0) std::memcpy(m->ambient.colour, m->diffuse.colour, sizeof m->ambient.colour);
                if ((m->options.lock_flags & 2) != 0) std::memcpy(m->specular.colour, m->diffuse.colour, sizeof m->specular.colour);
            }
            return true;
        case E::kAmbientColour:
            if (!read_channel_colour(item, m->ambient, &given)) return false;
            if (given) {
                m->flags |= kMatAmbient;
                // An ambient colour of its own ends the lock, otherwise the next diffuse change
                // would overwrite it. A nil argument does not get here and keeps the lock.
                m->options.lock_flags &= ~1u;
            }
            return true;
        case E::kSpecularColour:
            if (!read_channel_colour(item, m->specular, &given)) return false;
            if (given) {
                m->flags |= kMatSpecular;
                m->options.lock_flags &= ~2u;
            }
            return true;
        case E::kDiffuseValue: return read_unit(item, m->diffuse.value);
        case E::kAmbientValue: return read_unit(item, m->ambient.value);
        case E::kSpecularValue:
            if (!read_unit(item, m->specular.value)) return false;
            // The specular value also becomes the reflection value: 0.4 sets both to 0.4. Nil must
            // skip this, or it would replace a reflection value that was set separately.
            if (item->type != RV_NIL) {
                chvalue_set_scalar(&m->reflection.value, m->specular.value);
                m->flags |= kMatReflection;
            }
            return true;
        case E::kRoughness: {
            // Roughness is reached only through its getter and setter, so it is read into a local;
            // nil skips the setter and leaves the stored form untouched.
            float roughness = mat_roughness(m);
            if (!read_unit(item, roughness)) return false;
            if (item->type != RV_NIL) mat_set_roughness(m, roughness);
            return true;
        }
        case E::kTransparency: {
            float transparency = mat_transparency(m);
            if (!read_unit(item, transparency)) return false;
            // Stored as opacity, the complement: a transparency of 0.25 becomes an opacity of
            // 0.75.
            if (item->type != RV_NIL) mat_set_opacity(m, 1.0f - transparency);
            return true;
        }
        case E::kRefraction: {
            // A refraction index may exceed 1, so it is read as a plain number and not through
            // read_unit.
            double index = mat_refraction_index(m);
            if (!lsp_arg_number(item, &index)) return false;
            if (item->type != RV_NIL) mat_set_refraction(m, static_cast<float>(index));
            return true;
        }
        case E::kDiffuseMap: return mat_lsp_map(item, &m->diffuse.map, &m->diffuse.map_amount) != 0;
        case E::kTransparencyMap: {
            ChannelValue& opacity = m->transparency.opacity;
            // The map belongs to the scalar form of the channel, so any other form is first turned
            // into a fully opaque scalar. This happens before the argument is looked at, even when
            // it is nil.
            if (opacity.kind != kChannelScalar) chvalue_set_scalar(&opacity, 1.0f);
            return mat_lsp_map(item, &opacity.scalar.map, &opacity.scalar.map_amount) != 0;
        }
        case E::kBumpMap:
            if (!mat_lsp_map(item, &m->bump.map, &m->bump.amount)) return false;
            m->bump.scale = 1.0f;
            m->flags |= kMatBump;
            return true;
        case E::kReflectionMap: return mat_lsp_reflection_map(item, m) != 0;
        default: break;
    }
    unsigned char* block = block_of(m, kind);
    // The basic and standard orders contain no block element, so this is reached only if an order
    // and a kind do not belong together.
    if (block == nullptr) return false;
    switch (step.element) {
        case E::kBlockColour: {
            double rgb[3];
            for (int i = 0; i < 3; ++i) rgb[i] = get_double(block, step.offset + 8 * i);
            // The last argument is false, where read_channel_colour passes true to allow none.
            if (!lsp_arg_colour(item, rgb, false)) return false;
            for (int i = 0; i < 3; ++i) put_double(block, step.offset + 8 * i, rgb[i]);
            return true;
        }
        case E::kBlockUnit:
        case E::kBlockReal: {
            double value = get_double(block, step.offset);
            if (!lsp_arg_number(item, &value)) return false;
            // The two elements share their reading and storing; only the unit is held to its
            // range.
            if (step.element == E::kBlockUnit && !lsp_unit_value(value)) return false;
            put_double(block, step.offset, value);
            return true;
        }
        case E::kBlockShort: {
            short value = static_cast<short>(platform::load_le32(block + step.offset));
            if (!lsp_arg_short(item, &value)) return false;
            // The short is sign-extended to fill the 32 bits: -1 is stored as 0xFFFFFFFF and its
            // low half reads back as -1.
            platform::store_le32(block + step.offset, static_cast<std::uint32_t>(value));
            return true;
        }
        default: {  // kBlockScale
            // One number stands for three axes. The first axis supplies the present value, and a
            // given scale is written to all three: 4 stores 0.25 three times.
            double scale = 1.0 / get_double(block, step.offset);
            if (!lsp_arg_number(item, &scale)) return false;
            // Nil returns before the write, so a block whose three axes differ keeps them.
            if (item->type == RV_NIL) return true;
            if (!nonzero(scale)) return false;
            for (int i = 0; i < 3; ++i) put_double(block, step.offset + 8 * i, 1.0 / scale);
            return true;
        }
    }
}

}  // namespace

// Walks the arguments and the kind's order side by side. A refusal part way leaves the material
// partly changed, so it must be a working copy that the caller throws away unless RTNORM comes
// back.
int mat_lsp_props(const QelItem* argument, Material* material, const char* keyword) {
    int kind = -1;  // the basic order
    if (keyword != nullptr) {
        // The comparison is exact, so the word must already be in upper case, as read_keyword
        // leaves it.
        for (int k = kMatStandard; k <= kMatWood; ++k) {
            if (std::strcmp(keyword, kKindWords[k]) == 0) kind = k;
        }
        if (kind < 0) {
            lsp_refuse(kRmatGroup, 14, keyword);
            return RV_NIL;
        }
    }
    const Step* step = order_of(kind);
    // Stops at whichever runs out first: missing trailing properties keep their values, and
    // arguments beyond the order's last element are not looked at.
    for (const QelItem* item = argument; item != nullptr && step->element != E::kEnd;
         item = lsp_next(item), ++step) {
        if (!read_element(item, *step, kind, material)) return RV_NIL;
    }
    return RTNORM;
}

namespace {

// The present finish of material `name`, or null after (10,4).
Finish* material_finish(const char* name) {
    int number = 0;
    Finish* finish = fin_find(name, &number, nullptr);
    // A finish that is unknown, not present or without a material gets the same refusal, so
    // callers may use the result's material without testing it.
    if (finish == nullptr || (finish->flags & kFinishPresent) == 0 || finish->material == nullptr) {
        lsp_refuse(kRmatGroup, 4, name);
        return nullptr;
    }
    return finish;
}

// Answers the elements in the order mat_lsp_map reads them. A missing slot gives a null map, for
// which the scales start at 1 and the offsets at 0.
QelItem* map_list(const MapSlot* slot, float amount) {
    const MapRef* map = slot != nullptr ? &slot->map : nullptr;
    double scales[2] = {1.0, 1.0};
    double offsets[2] = {0.0, 0.0};
    map_tiling(map, &scales[0], &scales[1]);
    map_offsets(map, &offsets[0], &offsets[1]);
    return qel_buildlist(RV_LISTBEGIN, RV_STRING, map_file_name_or_empty(map), RV_REAL,
                         static_cast<double>(amount), RV_SHORT, map_tiles(map) ? 1 : 0,
                         RV_POINT2D, scales, RV_POINT2D, offsets, RV_REAL, map_rotation(map),
                         RV_LISTEND, RTEMPTY);
}

QelItem* colour_item(const ColorChannel& channel) {
    double rgb[3];
    mat_colour(&channel, rgb);
    return qel_buildlist(RV_POINT3D, rgb, RTEMPTY);
}

QelItem* block_colour(const unsigned char* block, int at) {
    double rgb[3];
    for (int i = 0; i < 3; ++i) rgb[i] = get_double(block, at + 8 * i);
    return qel_buildlist(RV_POINT3D, rgb, RTEMPTY);
}

// The answer repeats the name and then the properties in the order they are read. A standard
// material is answered in the basic order without a kind word, so the values after the name can be
// given back to option M as they are.
int answer_material(const char* name, Material* m) {
    LspList list;
    list.add(qel_buildlist(RV_STRING, name, RTEMPTY));
    const int kind = mat_kind(m);
    if (kind == kMatStandard) {
        list.add(colour_item(m->diffuse))
            .add(qel_buildlist(RV_REAL, static_cast<double>(m->diffuse.value), RTEMPTY))
            .add(colour_item(m->ambient))
            .add(qel_buildlist(RV_REAL, static_cast<double>(m->ambient.value), RTEMPTY))
            .add(colour_item(m->specular))
            .add(qel_buildlist(RV_REAL, static_cast<double>(m->specular.value), RV_REAL,
                               static_cast<double>(mat_roughness(m)), RTEMPTY));
        return list.answer();
    }
    // The same order table drives the reading in read_element, so a changed offset or position
    // takes effect in both directions at once.
    const unsigned char* block = block_of(m, kind);
    list.add(qel_buildlist(RV_STRING, kKindWords[kind], RTEMPTY));
    for (const Step* step = order_of(kind); step->element != E::kEnd; ++step) {
        switch (step->element) {
            case E::kBlockColour: list.add(block_colour(block, step->offset)); break;
            case E::kBlockUnit:
            case E::kBlockReal:
                list.add(qel_buildlist(RV_REAL, get_double(block, step->offset), RTEMPTY));
                break;
            case E::kBlockShort:
                list.add(qel_buildlist(RV_SHORT,
                                       static_cast<short>(platform::load_le32(block + step->offset)),
                                       RTEMPTY));
                break;
            case E::kBlockScale:
                list.add(qel_buildlist(RV_REAL, 1.0 / get_double(block, step->offset), RTEMPTY));
                break;
            case E::kSpecularColour: list.add(colour_item(m->specular)); break;
            case E::kSpecularValue:
                list.add(qel_buildlist(RV_REAL, static_cast<double>(m->specular.value), RTEMPTY));
                break;
            case E::kRoughness:
                list.add(qel_buildlist(RV_REAL, static_cast<double>(mat_roughness(m)), RTEMPTY));
                break;
            case E::kReflectionMap: {
                const MapRef* map = m->reflection.map != nullptr ? &m->reflection.map->map : nullptr;
                list.add(qel_buildlist(RV_LISTBEGIN, RV_STRING, map_file_name_or_empty(map), RV_REAL,
                                       static_cast<double>(m->reflection.map_amount), RV_SHORT,
                                       (m->reflection.flags & kReflectionSwitch) != 0 ? 1 : 0,
                                       RV_LISTEND, RTEMPTY));
                break;
            }
            // In the granite, marble and wood orders the bump map is the only element without a
            // case above. Another element added to one of them would be answered as a bump map
            // unless it gets its own case.
            default:  // the bump map
                list.add(map_list(m->bump.map, m->bump.amount));
                break;
        }
    }
    return list.answer();
}

// The kind keyword when the first property argument is a string (at most 31 characters).
bool read_keyword(const QelItem*& item, char* keyword, std::size_t size, bool* given) {
    *given = item != nullptr && item->type == RV_STRING;
    // Without a keyword the item is not advanced, since it is already the first property.
    if (!*given) return true;
    if (!lsp_arg_string(item, keyword, size)) return false;
    // Makes lower-case words match the upper-case kind words.
    text_upper_sbcs(keyword);
    item = item->next;
    return true;
}

// Writes `material` as the material of its finish (the global one when so named).
int store_material(Material* material) {
    // The target is chosen by the material's name alone, so the caller must set that name before
    // storing.
    const bool global = std::strcmp(material->name, rnd_message(kRmatGroup, 15)) == 0;
    if (!global) return material_store(material) == 1 ? RV_TRUE : RV_NIL;
    Finish* finish = fin_global();
    // The finish keeps a material of its own, as the caller frees the one it passed in. The copy
    // is made before the old material is released.
    Material* copy = mat_copy(material);
    mat_free(&finish->material);
    finish->material = copy;
    // The finish takes over the new material's values before it is written and stored; the other
    // way round the old values would go out.
    material_to_fin(copy, finish);
    fin_write(finish);
    return fin_store_material(finish) == 1 ? RV_TRUE : RV_NIL;
}

int modify_material(const char* name, const QelItem* rest) {
    Finish* finish = material_finish(name);
    if (finish == nullptr) return RV_NIL;
    // A name with no properties only confirms that the material exists; nothing is copied or
    // stored.
    if (rest == nullptr) return RTNORM;
    char keyword[32] = "";
    bool keyword_given = false;
    if (!read_keyword(rest, keyword, sizeof keyword, &keyword_given)) return RV_NIL;
    // All changes go to a copy, so a refused property leaves the finish's material as it was.
    Material* copy = mat_copy(finish->material);
    if (copy->name != nullptr) rnd_free(copy->name);
    // store_material goes by this name, so it is set from the finish instead of trusting the one
    // copied along with the material.
    copy->name = rnd_strdup(finish->name);
    const int kind = mat_kind(copy);
    // The word may only repeat the present kind; this option does not convert a material to
    // another kind.
    if (keyword_given && std::strcmp(keyword, kKindWords[kind]) != 0) {
        mat_free(&copy);
        lsp_refuse(kRmatGroup, 16, keyword);
        return RV_NIL;
    }
    // Without a keyword the basic order applies whatever the kind is, so a granite's block can be
    // changed only when GRANITE is given.
    int result = mat_lsp_props(rest, copy, keyword_given ? keyword : nullptr);
    if (result == RTNORM) result = store_material(copy);
    mat_free(&copy);
    return result;
}

int new_material(const char* name, const QelItem* rest) {
    int number = 0;
    // Any finish found under the name blocks it, even one that is not present, which
    // material_finish would refuse to use.
    if (fin_find(name, &number, nullptr) != nullptr) {
        lsp_refuse(kRmatGroup, 3, name);
        return RV_NIL;
    }
    if (!fin_state().block_available) {
        lsp_bad_args(rnd_message(kRmatGroup, 5));
        return RV_NIL;
    }
    char keyword[32] = "";
    bool keyword_given = false;
    // The early returns up to here come before the material is made, so they have nothing to free.
    if (!read_keyword(rest, keyword, sizeof keyword, &keyword_given)) return RV_NIL;
    Material* material = mat_init(mat_new_zeroed());
    material->name = rnd_strdup(name);
    int kind = -1;
    if (keyword_given) {
        // An unknown word leaves the kind at -1 without a message, because mat_lsp_props compares
        // it again and makes the refusal.
        for (int k = kMatStandard; k <= kMatWood; ++k) {
            if (std::strcmp(keyword, kKindWords[k]) == 0) kind = k;
        }
        // The pointer is dropped, as read_element asks block_of again for each block element.
        // Kinds up to kMatStandard have no block to fetch.
        if (kind > kMatStandard) block_of(material, kind);
    }
    int result = mat_lsp_props(rest, material, keyword_given ? keyword : nullptr);
    if (result == RTNORM) result = material_store(material) == 1 ? RV_TRUE : RV_NIL;
    mat_free(&material);
    return result;
}

int copy_material(const char* name, const QelItem* argument) {
    Finish* finish = material_finish(name);
    if (finish == nullptr) return RV_NIL;
    char new_name[kFinishNameLength + 1] = "";
    if (!lsp_arg_name(argument, new_name, kFinishNameLength, kRmatGroup, 2)) return RV_NIL;
    int number = 0;
    // The new name is checked before the copy is made, so that storing cannot fall on an existing
    // finish.
    if (fin_find(new_name, &number, nullptr) != nullptr) {
        lsp_refuse(kRmatGroup, 3, new_name);
        return RV_NIL;
    }
    if (!fin_state().block_available) {
        lsp_bad_args(rnd_message(kRmatGroup, 5));
        return RV_NIL;
    }
    Material* copy = mat_copy(finish->material);
    if (copy->name != nullptr) rnd_free(copy->name);
    // The copy carries the source's name until this line; stored without the change it would go
    // back under the old name.
    copy->name = rnd_strdup(new_name);
    const int stored = material_store(copy);
    mat_free(&copy);
    return stored == 1 ? RV_TRUE : RV_NIL;
}

// The argument's type selects what is detached: an integer is an index for aci_detach, a string
// names a layer and a selection set goes to fin_detach_select.
int detach_material(const QelItem* target) {
    if (target == nullptr) {
        lsp_bad_args(rnd_message(kRmatGroup, 19));
        return RV_NIL;
    }
    switch (target->type) {
        case RV_SHORT:
        case RV_LONG: {
            const int index = target->type == RV_SHORT ? target->value.int16 : target->value.int32;
            if (!aci_detach(index)) {
                lsp_refuse(kRmatGroup, 17, index);
                return RV_NIL;
            }
            return RV_TRUE;
        }
        case RV_STRING:
            // The layer is looked up first because the outcome of layer_detach is not examined:
            // for an existing layer the answer is RV_TRUE in any case.
            if (!tbl_exists("LAYER", target->value.string)) {
                lsp_refuse(kRmatGroup, 20, target->value.string);
                return RV_NIL;
            }
            layer_detach(target->value.string);
            return RV_TRUE;
        case RV_PICKSET: return fin_detach_select(target->value.name) ? RV_TRUE : RV_NIL;
        default:
            lsp_report_type(target, RV_SHORT, rnd_message(kRmatGroup, 18));
            return RV_NIL;
    }
}

// The answer starts with message (6,14) and then gives the finishes in list order. No flag is
// tested, so a listed name can still be refused by material_finish.
int list_materials() {
    LspList list;
    list.add(qel_buildlist(RV_STRING, rnd_message(6, 14), RTEMPTY));
    for (const Finish* finish = fin_state().list; finish != nullptr; finish = finish->next) {
        list.add(qel_buildlist(RV_STRING, finish->name, RTEMPTY));
    }
    return list.answer();
}

}  // namespace

int lsp_rmat(QelItem* arguments) {
    char option_text[kRndSharedTextSize];
    const char option =
        lsp_option(arguments, "N,M,C,A,D,L", kRmatGroup, option_text, sizeof option_text);
    if (option == 0) return RV_NIL;
    const QelItem* argument = arguments->next;
    // D and a bare L are settled before the name is read: the target of D may be a number or a
    // selection set, and a bare L has no argument at all.
    if (option == 'D') return detach_material(argument);
    if (option == 'L' && argument == nullptr) return list_materials();
    char name[kFinishNameLength + 1] = "";
    if (!lsp_arg_name(argument, name, kFinishNameLength, kRmatGroup, 2)) return RV_NIL;
    const QelItem* rest = argument->next;
    switch (option) {
        case 'A': return lsp_attach_form(name, rest);
        case 'C': return copy_material(name, rest);
        case 'L': {
            Finish* finish = material_finish(name);
            return finish != nullptr ? answer_material(name, finish->material) : RV_NIL;
        }
        case 'M': return modify_material(name, rest);
        // N is the only letter of the option list without a case of its own.
        default: return new_material(name, rest);
    }
}
