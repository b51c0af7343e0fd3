// The windows that accept dropped files, and drops as DROPFILES blocks.
#include "platform/dropped_files.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

#include "platform/endian.h"
#include "platform/os_failure.h"
#include "platform/window.h"
#include "platform/window_family.h"

namespace platform {
namespace {

// Keeps the set of windows that accept dropped files and turns a drop into a global memory block
// posted to one of them. A drop climbs from the window it hits to the nearest accepting parent,
// packs point and paths into a block, and hands that block's handle over in the message. The query
// functions each lock the block through DropBytes, decode it afresh and unlock it on return, so no
// state is kept between calls. The receiver's drag_finish must come last, since it frees what the
// queries read.
constexpr std::size_t kDropHeaderSize = 20;

struct AcceptTable {
    std::mutex lock;
    std::set<WindowHandle> accepting;
};

// Declared ahead because accept_table registers it as a hook, while its own body needs
// accept_table.
void forget_accepting(WindowHandle window);

AcceptTable& accept_table() {
    // Never destroyed: windows may still be destroyed while statics are.
    static auto* table = [] {
        // Runs once, with the table's first use, so the hook is registered a single time however
        // many windows accept files.
        add_window_destroy_hook(&forget_accepting);
        return new AcceptTable;
    }();
    return *table;
}

// An entry left behind would count as accepting again if the same handle value came to name a
// later window. Erasing a window that never accepted does nothing.
void forget_accepting(WindowHandle window) {
    const std::lock_guard guard(accept_table().lock);
    accept_table().accepting.erase(window);
}

bool accepts(WindowHandle window) {
    const std::lock_guard guard(accept_table().lock);
    return accept_table().accepting.contains(window);
}

// The bytes of a drop's block while it is locked.
class DropBytes {
  public:
    explicit DropBytes(GlobalHandle drop) : drop_(drop) {
        auto size = global_size(drop);
        // When the size is unavailable the block is not locked at all; the size's error is passed
        // on instead.
        auto at = size ? global_lock(drop) : Result<void*>(size.error());
        // A block under 20 bytes is unlocked at once and leaves bytes_ empty, so the destructor,
        // which goes by bytes_, does not unlock it a second time.
        if (at && *size >= kDropHeaderSize) {
            bytes_ = {static_cast<const unsigned char*>(*at), *size};
        } else if (at) {
            (void)global_unlock(drop);
        }
    }
    ~DropBytes() {
        if (!bytes_.empty()) (void)global_unlock(drop_);
    }
    // A copy would unlock the same block twice.
    DropBytes(const DropBytes&) = delete;
    DropBytes& operator=(const DropBytes&) = delete;

    bool valid() const { return !bytes_.empty(); }
    Point point() const {
        return {static_cast<std::int32_t>(load_le32(&bytes_[4])),
                static_cast<std::int32_t>(load_le32(&bytes_[8]))};
    }
    // The names, each up to its zero or the end of the block, up to the empty one.
    std::vector<std::string_view> names() const {
        std::vector<std::string_view> found;
        // The start comes from the block itself; an offset at or past the end yields no names.
        std::size_t at = load_le32(&bytes_[0]);
        while (at < bytes_.size()) {
            const auto* start = reinterpret_cast<const char*>(&bytes_[at]);
            // Bounded by what is left of the block, so a last name without its zero ends at the
            // block's end.
            const std::size_t length = strnlen(start, bytes_.size() - at);
            if (length == 0) break;
            found.emplace_back(start, length);
            at += length + 1;
        }
        return found;
    }

  private:
    GlobalHandle drop_;
    std::span<const unsigned char> bytes_;
};

}  // namespace

Win32Error drag_accept_files(WindowHandle window, bool accept) {
    if (!is_window(window)) {
        return detail::record_failure("DragAcceptFiles", std::to_string(window),
                                      Win32Error::kInvalidWindowHandle, "no such window");
    }
    const std::lock_guard guard(accept_table().lock);
    if (accept) {
        accept_table().accepting.insert(window);
    } else {
        accept_table().accepting.erase(window);
    }
    return Win32Error::kSuccess;
}

Win32Error drop_files(WindowHandle window, std::span<const std::string> paths, Point point) {
    // An empty path would read back as the end of the list, and a zero inside a path would split
    // it into two names.
    const bool bad_path = std::ranges::any_of(paths, [](const std::string& path) {
        return path.empty() || path.find('\0') != std::string::npos;
    });
    if (paths.empty() || bad_path) {
        return detail::record_failure("drop files", "", Win32Error::kInvalidParameter,
                                      "no path, or an empty one");
    }
    // Ends at the first accepting window, or at 0 when the parents run out. The table's lock is
    // taken anew for each step, not held across parent_window.
    WindowHandle target = window;
    while (target != 0 && !accepts(target)) target = parent_window(target);
    if (target == 0) {
        return detail::record_failure("drop files", std::to_string(window),
                                      Win32Error::kAccessDenied, "no window accepts files");
    }
    // The extra 1 is the list's closing zero. For "/a" and "/bc" the size is 21 + 3 + 4 = 28:
    // names at 20 and 23, closing zero at 27.
    std::size_t size = kDropHeaderSize + 1;
    for (const std::string& path : paths) size += path.size() + 1;
    // Zero-filling matters: the two flags, the zero behind each name and the closing zero are
    // never written below.
    auto drop = global_alloc(global_flag::kMoveable | global_flag::kZeroInit, size);
    if (!drop) return drop.error();
    auto at = global_lock(*drop);
    if (!at) {
        (void)global_free(*drop);
        return at.error();
    }
    auto* bytes = static_cast<unsigned char*>(*at);
    auto in_client = screen_to_client(target, point);
    // If the conversion fails, the drop still goes out, with the screen point unchanged.
    const Point local = in_client ? *in_client : point;
    store_le32(&bytes[0], kDropHeaderSize);
    store_le32(&bytes[4], static_cast<std::uint32_t>(local.x));
    store_le32(&bytes[8], static_cast<std::uint32_t>(local.y));
    std::size_t offset = kDropHeaderSize;
    for (const std::string& path : paths) {
        std::memcpy(&bytes[offset], path.data(), path.size());
        offset += path.size() + 1;
    }
    (void)global_unlock(*drop);
    const Win32Error posted = post_message(target, message::kDropFiles,
                                           static_cast<std::uintptr_t>(*drop), 0);
    // Once posted, the block belongs to the receiver; only a failed post leaves it to be freed
    // here.
    if (posted != Win32Error::kSuccess) (void)global_free(*drop);
    return posted;
}

std::uint32_t drag_query_file(GlobalHandle drop, std::uint32_t index, char* buffer,
                              std::uint32_t size) {
    const DropBytes bytes(drop);
    if (!bytes.valid()) return 0;
    const std::vector<std::string_view> names = bytes.names();
    // Must precede the range check, which would refuse 0xFFFFFFFF as an index.
    if (index == kDropFileCount) return static_cast<std::uint32_t>(names.size());
    if (index >= names.size()) return 0;
    const std::string_view name = names[index];
    if (buffer == nullptr) return static_cast<std::uint32_t>(name.size());
    // Keeps size - 1 below from wrapping round to a huge count.
    if (size == 0) return 0;
    // A 10-byte name with size 5 gives 4 bytes and a zero, and answers 4.
    const std::size_t copied = std::min<std::size_t>(name.size(), size - 1);
    std::memcpy(buffer, name.data(), copied);
    buffer[copied] = '\0';
    return static_cast<std::uint32_t>(copied);
}

bool drag_query_point(GlobalHandle drop, Point& point) {
    const DropBytes bytes(drop);
    // On a bad block the caller's point keeps its value.
    if (!bytes.valid()) return false;
    point = bytes.point();
    return true;
}

void drag_finish(GlobalHandle drop) {
    (void)global_free(drop);
}

}  // namespace platform
