// The stored groups of a material, each described once for both sides of the codec (XdReader,
// XdWriter): the fields in their stored order between the group's braces.
#pragma once

#include "render/data/xdata_io.h"

namespace xd_record {

// The two axes have groups of their own, so a short u group leaves its remaining fields unchanged
// and the v fields still start at their own brace. The order of the calls is the stored format:
// moving one makes existing records unreadable or puts values into the wrong fields.
template <class Codec>
void transform(Codec& c, MapTransform& t) {
    c.group([&] {
        c.group([&] {
            c.real(t.u_scale);
            c.real(t.u_offset);
            c.int16(t.u_tiling);
        });
        c.group([&] {
            c.real(t.v_scale);
            c.real(t.v_offset);
            c.int16(t.v_tiling);
        });
        c.real(t.rotation);
    });
}

template <class Codec>
void named_list(Codec& c, NamedList& list) {
    c.group([&] {
        c.text(list.name);
        c.chain(list.chunks);
    });
}

// EXTRA: read only into a record already attached (none is, after the map was released).
template <class Codec>
void file_extra(Codec& c, FileMapExtra* extra) {
    // The group has to be consumed even when there is nothing to read it into. Otherwise the int16
    // that follows in file_map would meet a "{" where it expects 1070, and the whole read would
    // end with an error.
    if (extra == nullptr) {
        if constexpr (Codec::kReading) {
            c.group([] {});
        } else {
            c.absent();
        }
        return;
    }
    c.group([&] {
        c.int16(extra->word_a);
        c.int16(extra->word_b);
        c.int16(extra->short_a);
        c.int16(extra->short_b);
        c.int16(extra->short_c);
        c.real(extra->real);
    });
}

// The inner group holds the file's own fields and the chunk chain, and the transform follows it as
// a sibling. Extra fields at the end of the inner group are therefore skipped before the transform
// is read.
template <class Codec>
void file_map(Codec& c, FileMap& file) {
    c.group([&] {
        c.group([&] {
            c.text(file.file_name);
            file_extra(c, file.extra);
            c.int16(file.option_a);
            c.int16(file.option_b);
            c.chain(file.chunks);
        });
        transform(c, file.transform);
    });
}

inline void release_mask(MapRef** map) {
    map_ref_free_ptr(map);
}

// MAPREF: the kind, then the file map or the named list. The writer writes an unknown kind as
// an absent group after message (56,8); the reader takes one as no map.
template <class Codec>
void map_ref_body(Codec& c, MapRef& map) {
    // The kind is read into a local, so an unknown one does not reach `map.kind`; the map stays as
    // the caller emptied or zeroed it, and the caller's close() skips the fields that belong to
    // the unknown kind.
    if constexpr (Codec::kReading) {
        std::uint32_t kind = kMapNone;
        c.int16(kind);
        if (kind == kMapFile) {
            map.kind = kMapFile;
            file_map(c, map.file);
        } else if (kind == kMapNamedList) {
            map.kind = kMapNamedList;
            named_list(c, map.list);
        }
    } else {
        c.int16(map.kind);
        if (map.kind == kMapFile) file_map(c, map.file);
        if (map.kind == kMapNamedList) named_list(c, map.list);
    }
}

// For the writer: a map of an unknown kind is written as an absent group after message (56,8).
template <class Codec>
bool wrote_bad_map(Codec& c, const MapRef* map) {
    if constexpr (Codec::kReading) {
        return false;
    } else {
        // A null map is not a bad one: it returns false and the caller writes it as absent. The
        // comparison relies on kMapNamedList being the highest kind, so a new kind with a higher
        // number is refused here until this test is changed.
        if (map == nullptr || map->kind <= kMapNamedList) return false;
        rnd_print(rnd_message(56, 8));
        c.absent();
        return true;
    }
}

template <class Codec>
void map_ref(Codec& c, MapRef& map) {
    if (wrote_bad_map(c, &map)) return;
    // This must be `if constexpr`, because XdWriter has neither begin() nor Found and a plain `if`
    // would not compile for it.
    if constexpr (Codec::kReading) {
        const auto found = c.begin();
        // A missing group keeps the current map, while an absent one empties it, since the release
        // comes between the two tests.
        if (found == Codec::Found::kStop || found == Codec::Found::kMissing) return;
        map_ref_free(&map);
        // No close() here: begin() has already passed both braces of an absent group, and another
        // close would consume the enclosing "}".
        if (found == Codec::Found::kAbsent) return;
        map_ref_body(c, map);
        c.close();
    } else {
        c.group([&] { map_ref_body(c, map); });
    }
}

// A null mask is written as absent. When reading, `optional` releases the old mask and makes a
// zeroed one, so map_ref_body starts from an empty map.
template <class Codec>
void mask(Codec& c, MapRef*& mask) {
    if (wrote_bad_map(c, mask)) return;
    c.optional(mask, release_mask, [&](MapRef& map) { map_ref_body(c, map); });
}

template <class Codec>
void slot(Codec& c, MapSlot*& slot) {
    // A slot whose map has an unknown kind is written as absent as a whole, its mask included, and
    // so reads back as null. An unknown kind in the mask alone drops only the mask.
    if (slot != nullptr && wrote_bad_map(c, &slot->map)) return;
    c.optional(slot, map_free_ptr, [&](MapSlot& s) {
        map_ref(c, s.map);
        mask(c, s.mask);
    });
}

// The fields a colour and a scalar channel share, after their own.
template <class Codec, class Channel>
void channel_maps(Codec& c, Channel& channel) {
    c.text(channel.label);
    c.real(channel.label_value);
    slot(c, channel.map);
    c.real(channel.map_amount);
    slot(c, channel.map2);
    c.real(channel.map2_amount);
}

// The point sits alone in an inner group, ahead of the value. The reader accepts 1010 and 1011 for
// it; the writer makes 1010.
template <class Codec>
void colour(Codec& c, ColorChannel& channel) {
    c.group([&] {
        c.group([&] { c.point(1010, channel.colour); });
        c.real(channel.value);
        channel_maps(c, channel);
    });
}

template <class Codec>
void scalar(Codec& c, ScalarChannel& channel) {
    c.group([&] {
        c.real(channel.value);
        c.real(channel.scale);
        channel_maps(c, channel);
    });
}

// CHVALUE: the kind, then the scalar (kinds 1 and 2) or the colour (3). A changed kind releases
// what the value held; the writer writes an unknown kind as an absent group after (56,7).
template <class Codec>
void channel_value(Codec& c, ChannelValue& value) {
    if constexpr (Codec::kReading) {
        c.group([&] {
            // Stays kChannelNone when the group is present but holds no kind, which then releases
            // the old value. A missing or absent group does not run this body and leaves the value
            // alone.
            std::uint32_t kind = kChannelNone;
            c.int16(kind);
            // Kind 2 is kept as kChannelScalar in memory, so a value read as 2 is written back as
            // 1.
            if (kind == 2) kind = kChannelScalar;
            if (kind != kChannelScalar && kind != kChannelColour) kind = kChannelNone;
            // Compared before `value.kind` is overwritten, so chvalue_free still sees the old
            // kind. With an unchanged kind nothing is released, and fields missing from the group
            // keep their values.
            if (value.kind != kind) chvalue_free(&value);
            value.kind = kind;
            if (kind == kChannelScalar) scalar(c, value.scalar);
            if (kind == kChannelColour) colour(c, value.colour);
        });
    } else {
        if (value.kind != kChannelNone && value.kind != kChannelScalar && value.kind != 2 &&
            value.kind != kChannelColour) {
            rnd_print(rnd_message(56, 7));
            // The absent group holds the value's place, so the fields after it are still read in
            // step.
            c.absent();
            return;
        }
        c.group([&] {
            c.int16(value.kind);
            if (value.kind == kChannelScalar || value.kind == 2) scalar(c, value.scalar);
            if (value.kind == kChannelColour) colour(c, value.colour);
        });
    }
}

template <class Codec>
void transparency(Codec& c, TransparencyBlock& block) {
    c.group([&] {
        c.int16(block.falloff_on);
        channel_value(c, block.opacity);
        c.real(block.falloff_in);
        c.real(block.falloff_out);
        c.real(block.falloff);
    });
}

template <class Codec>
void bump(Codec& c, BumpBlock& block) {
    c.group([&] {
        c.int16(block.enabled);
        c.real(block.amount);
        slot(c, block.map);
        c.real(block.scale);
        slot(c, block.map2);
        c.real(block.map2_amount);
    });
}

template <class Codec>
void self_illum(Codec& c, SelfIllumBlock& block) {
    c.group([&] {
        c.real(block.amount);
        colour(c, block.channel);
    });
}

template <class Codec>
void reflection(Codec& c, ReflectionBlock& block) {
    c.group([&] {
        channel_value(c, block.value);
        c.real(block.map_amount);
        slot(c, block.map);
        // One point item per row, three numbers each. Code 1010 is used because the host would
        // move a 1011 position along with the entity.
        for (auto& row : block.transform) c.point(1010, row);
        c.int16(block.flags);
    });
}

// Two of the factors and the index share an inner group; the third factor comes after it, next to
// the map.
template <class Codec>
void refraction(Codec& c, RefractionBlock& block) {
    c.group([&] {
        c.group([&] {
            c.real(block.factor_a);
            c.real(block.factor_b);
            channel_value(c, block.index);
        });
        c.int16(block.word_a);
        c.real(block.factor_c);
        slot(c, block.map);
    });
}

// The parts are found by position alone, with no tag to tell one colour or scalar from the next.
// Swapping two of the same shape would still read without an error but exchange their contents.
template <class Codec>
void body(Codec& c, Material& m) {
    c.group([&] {
        c.int16(m.flags);
        colour(c, m.ambient);
        colour(c, m.diffuse);
        colour(c, m.specular);
        transparency(c, m.transparency);
        scalar(c, m.extra_scalar);
        scalar(c, m.roughness);
        bump(c, m.bump);
        self_illum(c, m.self_illum);
        reflection(c, m.reflection);
        refraction(c, m.refraction);
        c.chain(m.chunks);
    });
}

template <class Codec>
void options(Codec& c, ShadingOptions& o) {
    c.group([&] {
        // The one field here stored with all 32 bits; the int16 fields keep only their low 16.
        c.int32(o.lock_flags);
        c.int16(o.render_mode);
        c.int16(o.reserved_a);
        c.group([&] {
            c.int16(o.shading.model);
            c.int16(o.shading.smooth);
            c.int16(o.shading.reserved_b);
            c.real(o.shading.reserved_c);
        });
        c.int16(o.reserved_d);
        c.int16(o.sides);
        c.chain(o.chunks);
    });
}

// The array's size sets how many reals are written and expected. A shorter group leaves the
// remaining properties unchanged, and reals beyond the array are skipped by the group's close.
template <class Codec>
void properties(Codec& c, Material& m) {
    c.group([&] {
        for (float& value : m.properties) c.real(value);
    });
}

}  // namespace xd_record
