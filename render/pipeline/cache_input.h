// The geometry cache file as a byte source: a platform file read through a buffer, with its
// position and size known so that every count can be checked against what is left to read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/file.h"

class CacheInput {
  public:
    bool open(const char* path);  // false when it cannot be opened or measured
    void close();
    bool is_open() const { return file_.is_open(); }

    // False on a short read, which leaves the position at the end of the file.
    bool read(void* bytes, std::size_t count);
    bool skip(std::uint64_t count);
    bool seek(std::uint64_t position);
    std::uint64_t position() const { return position_; }
    std::uint64_t remaining() const { return size_ - position_; }

  private:
    bool fill();

    platform::File file_;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
    // The bytes of the file from buffer_start_ on.
    std::uint64_t buffer_start_ = 0;
    std::size_t buffer_length_ = 0;
    unsigned char buffer_[16384];
};
