// Chunk streams built in a test from the chunk layout: begin a chunk, write its payload and its
// children, end it; lengths are patched when a chunk ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ChunkBuilder {
  public:
    ChunkBuilder& begin(std::uint16_t id);
    ChunkBuilder& end();
    ChunkBuilder& u8(std::uint8_t value);
    ChunkBuilder& u16(std::uint16_t value);
    ChunkBuilder& u32(std::uint32_t value);
    ChunkBuilder& f32(float value);
    ChunkBuilder& text(const std::string& text);  // with its NUL
    ChunkBuilder& leaf(std::uint16_t id) { return begin(id).end(); }
    const std::string& bytes() const { return bytes_; }

  private:
    std::string bytes_;
    std::vector<std::size_t> open_;
};
