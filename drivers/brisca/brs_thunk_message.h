// The message buffers brisca sends the 16-bit companion through the thunk: 4096 bytes, 2048
// little-endian 16-bit words:
//
//   word 0    the DC's handle word (universal_thunk.h)
//   records   2001 polyline          2001, n, colour, n pairs x, y
//             2002 filled polygon    2002, n, colour, n pairs x, y
//             2003 segment           2003, colour, x1, y1, x2, y2
//   end       2000
//
// A segment or two-point polyline of length zero gets y2 + 1, so the companion draws its one
// pixel (a GDI line leaves out its last pixel). Coordinates beyond the 16-bit range are held at
// its edges. When a record does not fit into what is left, the buffer is ended and sent, and a
// new one starts with the DC's word; a polyline too long for an empty buffer goes as several
// polyline records, each starting at the last point of the one before.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "drivers/brisca/brs_thunk.h"
#include "platform/draw/gdi_types.h"

namespace brisca {

inline constexpr std::size_t kBrsThunkBufferWords = sizeof(BrsThunkBuffer) / 2;

namespace brs_record {
inline constexpr std::uint16_t kEnd = 2000;
inline constexpr std::uint16_t kPolyline = 2001;
inline constexpr std::uint16_t kPolygon = 2002;
inline constexpr std::uint16_t kSegment = 2003;
}  // namespace brs_record

class BrsThunkMessage {
  public:
    // Sends one full buffer (its end word written).
    using Send = std::function<void(BrsThunkBuffer& buffer)>;

    BrsThunkMessage(std::uint16_t dc_word, Send send);

    // `colour` is a palette index. A polygon of fewer than three points, or more than a buffer
    // holds, is left out.
    void polyline(std::uint16_t colour, std::span<const platform::Point> points);
    void polygon(std::uint16_t colour, std::span<const platform::Point> points);
    void segment(std::uint16_t colour, platform::Point a, platform::Point b);

    // Ends and sends the last buffer.
    void finish();

  private:
    // Words left before the end word.
    std::size_t room() const { return kBrsThunkBufferWords - 1 - used_; }
    // Sends the buffer when it holds records and fewer than `words` are left.
    void make_room(std::size_t words);
    void put(std::uint16_t word);
    void put_coordinate(std::int32_t value);
    void put_point(platform::Point point);
    void send_buffer();
    void start();

    std::uint16_t dc_word_;
    Send send_;
    BrsThunkBuffer buffer_{};
    std::size_t used_ = 0;  // words written
};

}  // namespace brisca
