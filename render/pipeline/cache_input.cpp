// The cache file's buffered byte source.
#include "render/pipeline/cache_input.h"

#include <algorithm>
#include <cstring>

// Serves reads from a buffer that is refilled only when position_ falls outside it. Skipping and
// seeking just move position_, so a jump within the buffered bytes costs no file access. Opening
// takes the file over only once its size is known, so a failed open leaves the object closed.
bool CacheInput::open(const char* path) {
    close();
    auto opened = platform::File::open(path, platform::FileAccess::kRead,
                                       platform::Disposition::kOpenExisting);
    if (!opened) return false;
    const auto size = opened->size();
    if (!size) return false;
    file_ = std::move(*opened);
    size_ = *size;
    return true;
}

void CacheInput::close() {
    if (file_.is_open()) (void)file_.close();
    size_ = position_ = buffer_start_ = 0;
    buffer_length_ = 0;
}

bool CacheInput::fill() {
    // The seek is needed each time because skip and seek never move the platform file's own
    // pointer.
    if (!file_.seek(static_cast<std::int64_t>(position_), platform::SeekOrigin::kBegin)) {
        return false;
    }
    const auto got = file_.read(buffer_, sizeof buffer_);
    if (!got || *got == 0) return false;
    buffer_start_ = position_;
    buffer_length_ = *got;
    return true;
}

bool CacheInput::read(void* bytes, std::size_t count) {
    auto* out = static_cast<unsigned char*>(bytes);
    while (count > 0) {
        const bool inside = position_ >= buffer_start_ && position_ < buffer_start_ + buffer_length_;
        if (!inside && !fill()) {
            position_ = size_;
            return false;
        }
        const std::size_t offset = static_cast<std::size_t>(position_ - buffer_start_);
        // One request can span refills: 20 bytes wanted with 8 left in the buffer copies 8,
        // refills, then copies 12.
        const std::size_t part = std::min(count, buffer_length_ - offset);
        std::memcpy(out, buffer_ + offset, part);
        out += part;
        count -= part;
        position_ += part;
    }
    return true;
}

bool CacheInput::skip(std::uint64_t count) {
    if (count > remaining()) {
        position_ = size_;
        return false;
    }
    position_ += count;
    return true;
}

bool CacheInput::seek(std::uint64_t position) {
    if (position > size_) return false;
    position_ = position;
    return true;
}
