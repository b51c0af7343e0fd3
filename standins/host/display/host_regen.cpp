// The host's regen: entities to screen pixels, pixels to request packets.
#include "standins/host/display/host_regen.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "drivers/common/orbel_fields.h"

namespace quillhost {
namespace {

using model::GroupList;

// Turns the drawing into display requests in two stages. Collector walks the entity list, settles
// colour, layer visibility and block placement, and leaves a list of Pieces; send_regen then
// measures the pieces, derives one scale and offset from them, and passes each piece on as one or
// more packets. Arcs stay unsampled in their Piece because the number of chords depends on the
// scale, so they are sampled once for the extents and again for drawing. A single packet object is
// reused for all requests, so its contents last only until the callback returns.
constexpr int kRegenViewport = 1;
constexpr int kByBlock = 0;
constexpr int kByLayer = 256;
// Inserts at this depth are no longer expanded, which ends the recursion when a block contains
// itself.
constexpr int kNestingLimit = 16;
constexpr double kChordError = 0.5;  // pixels
// Bounds the points of one arc to 721 however large its radius in pixels becomes.
constexpr int kMaxChords = 720;
// Points of one request 133; a longer run goes in several, each starting where the last ended.
constexpr std::size_t kPolylinePoints = 1000;
// Request 6's viewport follows its twelve points; request 31 takes pixel coordinates with
// flag 0x8; a text longer than this is cut.
constexpr OrbelShortField kFillViewport{56};
constexpr std::int16_t kPixelCoordinates = 0x8;
constexpr std::size_t kTextCharacters = 255;

struct XY {
    double x = 0, y = 0;
};

// A placement of block members: x' = a x + b y + e, y' = c x + d y + f.
struct Placement {
    // The defaults are the identity, which send_regen passes for the main list.
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    XY apply(XY p) const { return {a * p.x + b * p.y + e, c * p.x + d * p.y + f}; }
    // The result applies this placement first and `outer` second; swapping them gives a different
    // placement. A shift of e = 5 followed by an outer a = 2 gives e = 2 * 5 = 10.
    Placement then(const Placement& outer) const {
        return {outer.a * a + outer.b * c, outer.a * b + outer.b * d,
                outer.c * a + outer.d * c, outer.c * b + outer.d * d,
                outer.a * e + outer.b * f + outer.e, outer.c * e + outer.d * f + outer.f};
    }
    // The lengths of the unit x and y vectors once placed. Taking the larger gives a circle
    // inserted with factors 3 and 1 enough chords for its long axis.
    double largest_scale() const {
        return std::max(std::hypot(a, c), std::hypot(b, d));
    }
};

// One piece to draw: a run of world points, a filled quadrilateral (its four corners in
// boundary order), a text at its point, or an arc (counter-clockwise from `start` to `end`,
// radians) whose chords are chosen once the scale is known.
struct Piece {
    int colour = 7;
    std::vector<XY> points;
    bool filled = false;
    std::string text;
    bool arc = false;
    // Centre, radius and angles are kept in the block's own coordinates, whereas `points` has
    // already been through the placement. arc_points applies `placement` to each sample, which is
    // how a circle under unequal factors becomes an ellipse.
    XY centre;
    double radius = 0, start = 0, end = 0;
    Placement placement;
};

// `visible` is written only when the layer has a record, so the caller must preset it. A negative
// colour means the layer is off and bit 1 of group 70 that it is frozen: -3 returns colour 3 with
// `visible` false. An unknown layer, or one without a readable colour, counts as 7.
int layer_colour(const model::Tables& tables, const std::string& layer, bool& visible) {
    const model::TableRecord* record = tables.find("LAYER", layer);
    if (record == nullptr) return 7;
    const model::Group* colour = model::find_group(record->data, 62);
    const model::Group* flags = model::find_group(record->data, 70);
    const int value = colour != nullptr ? model::as_integer(colour->value).value_or(7) : 7;
    const int frozen = flags != nullptr ? model::as_integer(flags->value).value_or(0) & 1 : 0;
    visible = value >= 0 && frozen == 0;
    return std::abs(value);
}

class Collector {
  public:
    explicit Collector(const model::HostModel& model) : model_(model) {}

    void entities(const std::vector<model::EntityRef>& names, const Placement& placement,
                  int block_colour, const std::string& block_layer, int depth);
    // Kept in the order of the walk, which is also the order in which the requests are sent.
    std::vector<Piece> pieces;

  private:
    // `i` is a reference because a POLYLINE consumes the vertices behind it and the loop in
    // entities() must go on after them.
    void entity(const model::Entity& e, const std::vector<model::EntityRef>& names,
                std::size_t& i, const Placement& placement, int block_colour,
                const std::string& block_layer, int depth);

    // Held by reference, so the model must outlive the collector.
    const model::HostModel& model_;
};

// Drops z: the regen shows the drawing in plan.
XY xy_of(const GroupList& data, int code) {
    const model::Point p = model::group_point(data, code);
    return {p[0], p[1]};
}

// The fallback serves both a missing group and one whose value is not a real.
double real_or(const GroupList& data, int code, double fallback) {
    const model::Group* g = model::find_group(data, code);
    if (g == nullptr) return fallback;
    return model::as_real(g->value).value_or(fallback);
}

void Collector::entities(const std::vector<model::EntityRef>& names, const Placement& placement,
                         int block_colour, const std::string& block_layer, int depth) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        const model::Entity* e = model_.drawing().entity(names[i]);
        // Names that lead to no entity, or to an erased one, are passed over.
        if (e != nullptr && !e->erased) entity(*e, names, i, placement, block_colour, block_layer, depth);
    }
}

void Collector::entity(const model::Entity& e, const std::vector<model::EntityRef>& names,
                       std::size_t& i, const Placement& placement, int block_colour,
                       const std::string& block_layer, int depth) {
    const GroupList& data = e.data;
    std::string layer = model::group_text(data, 8, "0");
    // Block members on layer 0 take the insert's layer.
    if (layer == "0" && !block_layer.empty()) layer = block_layer;
    bool visible = true;
    const int by_layer = layer_colour(model_.tables(), layer, visible);
    const model::Group* own = model::find_group(data, 62);
    // A missing or unreadable group 62 counts as BYLAYER. `block_colour` arrives already resolved,
    // so a BYBLOCK entity inside a BYBLOCK insert takes the colour of the next insert outwards,
    // and 7 when no insert sets one.
    int colour = own != nullptr ? model::as_integer(own->value).value_or(kByLayer) : kByLayer;
    if (colour == kByLayer) colour = by_layer;
    if (colour == kByBlock) colour = block_colour;
    const std::string type = e.type();
    Piece piece;
    piece.colour = std::clamp(colour, 0, 255);
    piece.placement = placement;
    if (type == "LINE") {
        piece.points = {placement.apply(xy_of(data, 10)), placement.apply(xy_of(data, 11))};
    } else if (type == "POLYLINE") {
        // Its vertices follow it in the main list, up to the SEQEND.
        for (; i + 1 < names.size(); ++i) {
            // Looking one name ahead leaves `i` on the last vertex, so the increment in entities()
            // lands on the entity that ended the run.
            const model::Entity* v = model_.drawing().entity(names[i + 1]);
            if (v == nullptr || v->type() != "VERTEX") break;
            piece.points.push_back(placement.apply(xy_of(v->data, 10)));
        }
        const model::Group* flags = model::find_group(data, 70);
        // Bit 1 marks a closed polyline. Repeating the first point draws the closing side: three
        // vertices become four points.
        if (flags != nullptr && (model::as_integer(flags->value).value_or(0) & 1) != 0 &&
            !piece.points.empty())
            piece.points.push_back(piece.points.front());
    } else if (type == "SOLID" || type == "TRACE") {
        // The third and fourth corners are stored crosswise: the boundary runs 1, 2, 4, 3.
        piece.filled = true;
        piece.points = {placement.apply(xy_of(data, 10)), placement.apply(xy_of(data, 11)),
                        placement.apply(xy_of(data, 13)), placement.apply(xy_of(data, 12))};
    } else if (type == "TEXT") {
        piece.text = model::group_text(data, 1);
        piece.points = {placement.apply(xy_of(data, 10))};
    } else if (type == "CIRCLE" || type == "ARC") {
        piece.arc = true;
        piece.centre = xy_of(data, 10);
        piece.radius = real_or(data, 40, 0);
        piece.start = type == "ARC" ? real_or(data, 50, 0) : 0;
        piece.end = type == "ARC" ? real_or(data, 51, 0) : 2 * std::numbers::pi;
        // An arc across angle zero has its end below its start. From 6.11 to 0.17 becomes 6.11 to
        // 6.45, keeping the sweep positive and counter-clockwise; equal angles give a full turn.
        if (piece.end <= piece.start) piece.end += 2 * std::numbers::pi;
    } else if (type == "INSERT") {
        // An insert on a hidden layer hides its whole block, even members whose own layers are
        // visible.
        if (visible && depth < kNestingLimit) {
            const std::string block = model::group_text(data, 2);
            const std::vector<model::EntityRef> members = model_.drawing().block_members(block);
            XY base;
            if (!members.empty()) {
                // The first member supplies the block's base point; without members the base stays
                // at the origin.
                if (const model::Entity* begin = model_.drawing().entity(members.front()))
                    base = xy_of(begin->data, 10);
            }
            const double sx = real_or(data, 41, 1), sy = real_or(data, 42, 1);
            const double angle = real_or(data, 50, 0);
            const XY at = xy_of(data, 10);
            const double cs = std::cos(angle), sn = std::sin(angle);
            // Scales, rotates, then shifts so that the base point lands on the insertion point.
            // With factor 2, no rotation, base x 1 and insertion x 10, e is 10 - 2 = 8, and x = 1
            // maps to 2 + 8 = 10.
            const Placement own_placement{cs * sx,  -sn * sy, sn * sx, cs * sy,
                                          at.x - (cs * sx * base.x - sn * sy * base.y),
                                          at.y - (sn * sx * base.x + cs * sy * base.y)};
            // The insert's own placement comes first and the surrounding one after it. The colour
            // and layer passed down are the resolved ones, so nested BYBLOCK and layer 0 members
            // inherit through several levels.
            entities(members, own_placement.then(placement), piece.colour, layer, depth + 1);
        }
        return;
    } else {
        // Other types draw nothing; the SEQEND behind a polyline ends up here too.
        return;
    }
    // Drops an empty text, which has just one point, along with single-point runs and arcs without
    // a positive radius. send_regen relies on this: it divides by the radius of an arc and reads
    // the first point of a text.
    const bool drawable = piece.arc              ? piece.radius > 0
                          : !piece.text.empty() ? true
                                                : piece.points.size() >= 2;
    if (visible && drawable) pieces.push_back(std::move(piece));
}

// `scale` is in pixels per world unit. The result has one point more than there are chords, both
// ends included, and at least five, so an arc is never sent as a single vector.
std::vector<XY> arc_points(const Piece& piece, double scale) {
    const double pixels = piece.radius * piece.placement.largest_scale() * scale;
    const double sweep = piece.end - piece.start;
    int chords = 4;
    // Below a quarter of a pixel the acos argument would fall under -1 and give NaN; such tiny
    // arcs keep the four chords.
    if (pixels > kChordError) {
        // A chord over the angle `step` strays from the arc by r * (1 - cos(step / 2)); solving
        // that for the permitted error gives the step. At a radius of 100 pixels it is about 0.2,
        // so a full circle takes 32 chords.
        const double step = 2 * std::acos(1 - kChordError / pixels);
        chords = std::clamp(static_cast<int>(std::ceil(sweep / step)), 4, kMaxChords);
    }
    std::vector<XY> points;
    for (int k = 0; k <= chords; ++k) {
        const double t = piece.start + sweep * k / chords;
        points.push_back(piece.placement.apply(
            {piece.centre.x + piece.radius * std::cos(t), piece.centre.y + piece.radius * std::sin(t)}));
    }
    return points;
}

// The clamp keeps coordinates within 16 bits, since most requests narrow them to shorts: 40000
// becomes 30000 instead of wrapping to a negative number.
std::int32_t round_pixel(double v) {
    return static_cast<std::int32_t>(std::clamp(std::lround(v), -30000L, 30000L));
}

}  // namespace

// An empty drawing still sends three requests: the viewport, its window and the closing event.
int send_regen(const model::HostModel& model, int right_edge, int top,
               const std::function<void(OrbelPacket&)>& send) {
    Collector collector(model);
    // Outside any block, BYBLOCK means colour 7, and the empty layer name leaves layer 0 as it is.
    collector.entities(model.drawing().main_list(), Placement{}, 7, {}, 0);

    // The extents, arcs by a fine sampling.
    double min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
    for (const Piece& piece : collector.pieces) {
        // The real scale is not known yet, so 64 / radius samples an unscaled circle as if it were
        // 64 pixels in radius, giving 26 chords at any size. A text counts with its insertion
        // point alone.
        for (const XY& p : piece.arc ? arc_points(piece, 64 / piece.radius) : piece.points) {
            min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x);
            min_y = std::min(min_y, p.y), max_y = std::max(max_y, p.y);
        }
    }
    // A twentieth of the shorter side: an area of 1000 by 800 gets 40 on each side, leaving 920 by
    // 720.
    const double margin = std::min(right_edge, top) * 0.05;
    // The lower bound avoids a division by zero when the drawing has no extent in one direction,
    // as with a single horizontal line.
    const double width = std::max(max_x - min_x, 1e-9), height = std::max(max_y - min_y, 1e-9);
    // The smaller ratio serves both axes, so the drawing fits and circles stay round.
    const double scale = collector.pieces.empty()
                             ? 1
                             : std::min((right_edge - 2 * margin) / width,
                                        (top - 2 * margin) / height);
    // Centred in the graphics area.
    const double left = (right_edge - width * scale) / 2, bottom = (top - height * scale) / 2;
    const auto to_pixel = [&](const XY& p) {
        return std::pair{round_pixel(left + (p.x - min_x) * scale),
                         round_pixel(bottom + (p.y - min_y) * scale)};
    };

    int sent = 0;
    auto packet = std::make_unique<OrbelPacket>();
    const auto send_packet = [&] {
        send(*packet);
        ++sent;
    };
    {
        using F = OrbelCreateViewportFields;
        *packet = OrbelPacket(OREQ_CREATE_VIEWPORT);
        packet->set(F::kViewport, kRegenViewport);
        packet->set(F::kX0, 0);
        packet->set(F::kY0, 0);
        packet->set(F::kX1, static_cast<std::int16_t>(right_edge));
        packet->set(F::kY1, static_cast<std::int16_t>(top));
        // `right_edge` is the last column, not a count: 639 means a width of 640.
        packet->set(F::kWindowWidth, right_edge + 1);
        packet->set(F::kWindowHeight, top + 1);
        send_packet();
    }
    {
        using F = OrbelViewportWindowFields;
        *packet = OrbelPacket(OREQ_VIEWPORT_WINDOW);
        packet->set(F::kViewport, kRegenViewport);
        packet->set(F::kX0, 0);
        packet->set(F::kY0, 0);
        packet->set(F::kX1, right_edge);
        packet->set(F::kY1, top);
        send_packet();
    }
    for (const Piece& piece : collector.pieces) {
        // Arcs are sampled again, now at the scale they are drawn at.
        const std::vector<XY> points = piece.arc ? arc_points(piece, scale) : piece.points;
        if (piece.filled) {
            using F = OrbelFillPolygonFields;
            *packet = OrbelPacket(OREQ_FILL_POLYGON);
            packet->set(F::kColour, static_cast<std::int16_t>(piece.colour));
            packet->set(F::kCount, static_cast<std::int16_t>(points.size()));
            for (std::size_t k = 0; k < points.size(); ++k) {
                const auto [x, y] = to_pixel(points[k]);
                packet->set(F::kX[k], static_cast<std::int16_t>(x));
                packet->set(F::kY[k], static_cast<std::int16_t>(y));
            }
            packet->set(kFillViewport, kRegenViewport);
            send_packet();
            continue;
        }
        if (!piece.text.empty()) {
            using F = OrbelTextFields;
            // Collector gives each text exactly one point.
            const auto [x, y] = to_pixel(points[0]);
            const std::size_t length = std::min(piece.text.size(), kTextCharacters);
            *packet = OrbelPacket(OREQ_TEXT);
            packet->set(F::kX, static_cast<std::int16_t>(x));
            packet->set(F::kY, static_cast<std::int16_t>(top - y));  // rows from the top
            packet->set(F::kFlags, kPixelCoordinates);
            packet->set(F::kLength, static_cast<std::int16_t>(length));
            packet->set(F::kColour, static_cast<std::int16_t>(piece.colour));
            const auto characters = packet->bytes(F::kCharacters, length);
            std::copy_n(piece.text.begin(), length, characters.begin());
            send_packet();
            continue;
        }
        if (points.size() == 2) {
            using F = OrbelVectorFields;
            const auto [x1, y1] = to_pixel(points[0]);
            const auto [x2, y2] = to_pixel(points[1]);
            *packet = OrbelPacket(OREQ_VIEWPORT_VECTOR);
            packet->set(F::kX1, static_cast<std::int16_t>(x1));
            packet->set(F::kY1, static_cast<std::int16_t>(y1));
            packet->set(F::kX2, static_cast<std::int16_t>(x2));
            packet->set(F::kY2, static_cast<std::int16_t>(y2));
            packet->set(F::kColour, static_cast<std::int16_t>(piece.colour));
            packet->set(OrbelShortField{14}, kRegenViewport);
            send_packet();
            continue;
        }
        using F = OrbelPolylineFields;
        // Steps by 999 so that neighbouring requests share a point: 2500 points go as 0-999,
        // 999-1998 and 1998-2499. The condition stops when just the shared point is left, so
        // exactly 1000 points need one request.
        for (std::size_t first = 0; first + 1 < points.size(); first += kPolylinePoints - 1) {
            const std::size_t count = std::min(kPolylinePoints, points.size() - first);
            *packet = OrbelPacket(OREQ_POLYLINE);
            packet->set(OrbelShortField{2}, kRegenViewport);
            packet->set(F::kColour, static_cast<std::int16_t>(piece.colour));
            packet->set(F::kCount, static_cast<std::int16_t>(count));
            for (std::size_t k = 0; k < count; ++k) {
                const auto [x, y] = to_pixel(points[first + k]);
                packet->set(F::kX[k], x);
                packet->set(F::kY[k], y);
            }
            send_packet();
        }
    }
    {
        using F = OrbelViewportEventFields;
        *packet = OrbelPacket(OREQ_VIEWPORT_EVENT);
        packet->set(F::kViewport, kRegenViewport);
        packet->set(F::kSubCode, 0);
        // Goes last, so that the update follows all the drawing requests.
        send_packet();
    }
    return sent;
}

}  // namespace quillhost
