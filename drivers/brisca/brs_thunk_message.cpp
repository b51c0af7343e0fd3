// Filling and sending the companion's message buffers.
#include "drivers/brisca/brs_thunk_message.h"

#include <algorithm>
#include <vector>

#include "platform/endian.h"

namespace brisca {

namespace {

// Header words of a polyline or polygon record: code, count, colour.
constexpr std::size_t kShapeHeaderWords = 3;
// Code, colour and two points of two words each: 1 + 1 + 4.
constexpr std::size_t kSegmentWords = 6;
// Points of the longest polyline record an empty buffer holds.
constexpr std::size_t kMostPolylinePoints = (kBrsThunkBufferWords - 2 - kShapeHeaderWords) / 2;

// A two-point shape of length zero gets y2 + 1.
void lengthen_zero(std::vector<platform::Point>& points) {
    if (points.size() == 2 && points[0] == points[1]) ++points[1].y;
}

}  // namespace

BrsThunkMessage::BrsThunkMessage(std::uint16_t dc_word, Send send)
    : dc_word_(dc_word), send_(std::move(send)) {
    start();
}

void BrsThunkMessage::start() {
    // The context word opens each buffer, so `used_` is 1 when no record has been added yet.
    used_ = 0;
    put(dc_word_);
}

// Does not check for space: callers go through `make_room` first.
void BrsThunkMessage::put(std::uint16_t word) {
    platform::store_le16(&buffer_[2 * used_], word);
    ++used_;
}

void BrsThunkMessage::put_coordinate(std::int32_t value) {
    // Clamped rather than cut to 16 bits: 40000 becomes 32767, where plain truncation would wrap
    // to -25536.
    put(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(value, -32768, 32767))));
}

void BrsThunkMessage::put_point(platform::Point point) {
    put_coordinate(point.x);
    put_coordinate(point.y);
}

void BrsThunkMessage::send_buffer() {
    // The end mark is not counted in `used_`, so one word must stay free for it.
    platform::store_le16(&buffer_[2 * used_], brs_record::kEnd);
    send_(buffer_);
    start();
}

void BrsThunkMessage::make_room(std::size_t words) {
    // A buffer holding just the context word is not sent, as that would gain no room.
    if (room() < words && used_ > 1) send_buffer();
}

void BrsThunkMessage::polyline(std::uint16_t colour, std::span<const platform::Point> points) {
    if (points.size() < 2) return;
    std::vector<platform::Point> shape(points.begin(), points.end());
    lengthen_zero(shape);
    // Asks for the whole shape first, so one that fits an empty buffer is not split.
    make_room(kShapeHeaderWords + 2 * shape.size());
    std::span<const platform::Point> rest(shape);
    for (;;) {
        const std::size_t count = std::min(rest.size(), kMostPolylinePoints);
        make_room(kShapeHeaderWords + 2 * count);
        put(brs_record::kPolyline);
        put(static_cast<std::uint16_t>(count));
        put(colour);
        for (const platform::Point& point : rest.first(count)) put_point(point);
        if (count == rest.size()) return;
        // The next record starts at the last point sent, which keeps the line unbroken. With 1021
        // points a record, 2500 points go out as 1021, 1021 and 460.
        rest = rest.subspan(count - 1);
    }
}

void BrsThunkMessage::polygon(std::uint16_t colour, std::span<const platform::Point> points) {
    // A filled shape cannot be split like a line, so one too long for a single buffer is left out.
    if (points.size() < 3 || points.size() > kMostPolylinePoints) return;
    make_room(kShapeHeaderWords + 2 * points.size());
    put(brs_record::kPolygon);
    put(static_cast<std::uint16_t>(points.size()));
    put(colour);
    for (const platform::Point& point : points) put_point(point);
}

void BrsThunkMessage::segment(std::uint16_t colour, platform::Point a, platform::Point b) {
    if (a == b) ++b.y;
    make_room(kSegmentWords);
    put(brs_record::kSegment);
    put(colour);
    put_point(a);
    put_point(b);
}

void BrsThunkMessage::finish() {
    // Sends what is pending, even with no records, and starts a fresh buffer.
    send_buffer();
}

}  // namespace brisca
