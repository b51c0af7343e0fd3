/*
 * Writes nested chunks as little-endian bytes. begin puts down the id and a zero length and
 * remembers where the chunk starts; end takes the innermost open start and patches the length, so
 * it needs an open chunk. The number writers all end in u8.
 */
#include "render/data/library/tests/mli_stream.h"

#include <bit>

ChunkBuilder& ChunkBuilder::begin(std::uint16_t id) {
    open_.push_back(bytes_.size());
    u16(id);
    return u32(0);
}

ChunkBuilder& ChunkBuilder::end() {
    const std::size_t start = open_.back();
    open_.pop_back();
    // The length includes the 6-byte header and the children: a chunk with one u16 gets 8.
    const auto length = static_cast<std::uint32_t>(bytes_.size() - start);
    for (int i = 0; i < 4; ++i) {
        bytes_[start + 2 + i] = static_cast<char>(length >> (8 * i));
    }
    return *this;
}

ChunkBuilder& ChunkBuilder::u8(std::uint8_t value) {
    bytes_ += static_cast<char>(value);
    return *this;
}

ChunkBuilder& ChunkBuilder::u16(std::uint16_t value) {
    return u8(value & 0xFF).u8(value >> 8);
}

ChunkBuilder& ChunkBuilder::u32(std::uint32_t value) {
    return u16(value & 0xFFFF).u16(value >> 16);
}

ChunkBuilder& ChunkBuilder::f32(float value) {
    return u32(std::bit_cast<std::uint32_t>(value));
}

ChunkBuilder& ChunkBuilder::text(const std::string& text) {
    bytes_ += text;
    return u8(0);
}
