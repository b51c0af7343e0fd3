// Decoding request 81 and answering it.
#include "standins/host/dialogs/dialog_link.h"

#include <algorithm>
#include <string>

#include "hostlink/qlk_area.h"
#include "hostlink/qlk_dialog_record.h"

namespace quillhost::dialogs {
namespace {

namespace record = qlk::dialog;

// Reply codes that go into the area's code once the record is filled; the program tells a finished
// request from a refused one by them.
constexpr int kDone = 4;
constexpr int kRefused = 5;

// Offsets in this file count from the start of the record. The shift to its place in the area
// happens here, so callers pass 0 for the request number and 4 for the field after it.
std::size_t at(std::size_t offset) {
    return record::kRecordOffset + offset;
}

std::int32_t number(qlk::ConstArea area, std::size_t offset) {
    return qlk::load_i32(area, at(offset));
}

std::string text(qlk::ConstArea area, std::size_t offset) {
    return std::string(qlk::read_record_text(area, at(offset)));
}

// Stores the numbers back to back, four bytes each, from record offset 0: {x, y} lands at 0 and 4.
// An empty list stores nothing and just sets the code. The numbers overwrite the request's own
// fields, so whatever is still needed from the request must be read first.
void answer(qlk::Area area, std::initializer_list<std::int32_t> numbers) {
    std::size_t offset = 0;
    for (std::int32_t value : numbers) {
        qlk::store_i32(area, at(offset), value);
        offset += 4;
    }
    qlk::set_code(area, kDone);
}

void answer_flag(qlk::Area area, bool flag) {
    answer(area, {flag ? 1 : 0});
}

// A text answer at `offset`, cut to what the caller's buffer and the area hold.
void answer_text(qlk::Area area, std::size_t offset, std::string value, std::size_t limit) {
    // resize only ever shortens here, because the new size is the smaller of the two.
    value.resize(std::min(value.size(), limit));
    qlk::write_record_text(area, at(offset), value);
    qlk::set_code(area, kDone);
}

}  // namespace

// Turns the outcome of a run into a reply. An ended run gives its status as the first number, a
// failed one only the refusal code, and a callback goes out as a request to the program, which
// answers with kCallbackDone and so comes back through serve.
void DialogLink::answer_event(qlk::Area area, const RunEvent& event) {
    switch (event.kind) {
        case RunEvent::Kind::kEnded:
            answer(area, {event.status});
            return;
        case RunEvent::Kind::kFailed:
            qlk::set_code(area, kRefused);
            return;
        case RunEvent::Kind::kCallback:
            break;
    }
    const Callback& callback = event.callback;
    // Clears the old request after the first two elements, so that none of its bytes remain
    // between the callback's fields.
    std::fill(area.begin() + 2, area.end(), 0);
    qlk::store_i32(area, at(record::kCallbackToken), callback.token);
    qlk::store_i32(area, at(record::kCallbackDialog), callback.dialog);
    qlk::store_i32(area, at(record::kCallbackTile), callback.tile);
    qlk::store_i32(area, at(record::kCallbackClientData), callback.client_data);
    qlk::store_i32(area, at(record::kCallbackReason), callback.reason);
    qlk::store_i32(area, at(record::kCallbackX), callback.x);
    qlk::store_i32(area, at(record::kCallbackY), callback.y);
    answer_text(area, record::kCallbackValue, callback.value, record::kCallbackValueLimit);
    // Must follow answer_text, which has just set the code to kDone; in the other order the
    // program would take the callback for a finished request.
    qlk::set_code(area, record::kHostCallback);
}

// Reads the request number at record offset 0 and dispatches on it. A case that returns has
// already set its reply code; one that breaks out of the switch ends in the refusal at the bottom.
void DialogLink::serve(qlk::Area area) {
    // The program has returned from a callback, so the area holds no new request to decode. The
    // run that was waiting goes on and may yield a further callback, its end or a failure.
    if (qlk::code(area) == record::kCallbackDone) {
        answer_event(area, service_.resume());
        return;
    }
    // Read before the request is known, so its meaning varies: a dialog for many requests, a file
    // for kUnload and kNewAt, a tile for kGetTileAttribute, a count for kVectorBatch and x for
    // kImageFill and kImageSlide. kLoad and kListAdd have text at this offset and ignore the
    // number.
    const std::int32_t handle = number(area, 4);
    switch (number(area, 0)) {
        case record::kLoad:
            answer(area, {service_.load(text(area, 4))});
            return;
        case record::kUnload:
            service_.unload(handle);
            answer(area, {});
            return;
        case record::kNewAt:
            answer(area, {service_.create(handle, text(area, 20), number(area, 8), number(area, 12),
                                          number(area, 16))});
            return;
        case record::kStart:
            answer_event(area, service_.start(handle));
            return;
        case record::kDoneAt: {
            int x = 0;
            int y = 0;
            // An unknown dialog breaks out to the refusal; otherwise the answer is the dialog's
            // position.
            if (!service_.done(handle, number(area, 8), x, y)) break;
            answer(area, {x, y});
            return;
        }
        case record::kModeTile:
            answer_flag(area, service_.mode_tile(handle, text(area, 12), number(area, 8)));
            return;
        case record::kSetTile:
            answer_flag(area, service_.set_tile(handle, text(area, 8),
                                                text(area, record::kLateTextOffset)));
            return;
        case record::kGetTile: {
            const auto value = service_.get_tile(handle, text(area, 12));
            // Read before answering, since the text written at offset 4 can run over the length at
            // offset 8. A length of 10 lets 9 characters through; zero or a negative length counts
            // as 1 and gives an empty text instead of a wrapped size.
            const std::size_t length = static_cast<std::size_t>(std::max(1, number(area, 8)));
            answer_flag(area, value.has_value());
            answer_text(area, 4, value.value_or(""), length - 1);
            return;
        }
        case record::kAction:
            answer_flag(area, service_.action(handle, text(area, 12), number(area, 8)));
            return;
        case record::kClientData:
            answer_flag(area, service_.client_data(handle, text(area, 12), number(area, 8)));
            return;
        case record::kGetAttribute:
            answer_text(
                area, 0,
                service_.attribute(handle, text(area, 8), text(area, record::kLateTextOffset)),
                record::kTextLimit);
            return;
        case record::kGetTileAttribute:
            answer_text(area, 0, service_.tile_attribute(handle, text(area, 8)),
                        record::kTextLimit);
            return;
        case record::kListStart:
            // The casts keep the low 16 bits of operation and index, so an index field of 65535
            // arrives as -1, which list_start refuses.
            answer_flag(area, service_.list_start(handle, text(area, 16),
                                                  static_cast<std::int16_t>(number(area, 8)),
                                                  static_cast<std::int16_t>(number(area, 12))));
            return;
        case record::kListAdd:
            answer_flag(area, service_.list_add(text(area, 4)));
            return;
        case record::kListEnd:
            service_.list_end();
            answer(area, {});
            return;
        case record::kTileSize: {
            const auto size = service_.tile_size(handle, text(area, 8));
            // The third number tells a tile of size 0 by 0 from a missing one, which answers 0, 0,
            // 0.
            answer(area, {size ? size->first : 0, size ? size->second : 0, size ? 1 : 0});
            return;
        }
        case record::kImageStart:
            service_.image_start(handle, text(area, 8));
            answer(area, {});
            return;
        case record::kVectorBatch: {
            // The count comes from the program, so it is held between 0 and kBatchLimit before it
            // drives reads from the area.
            const int count = std::clamp(handle, 0, record::kBatchLimit);
            for (int i = 0; i < count; ++i) {
                // Entries lie kVectorSize apart, so entry 2 starts at kVectorsOffset + 2 *
                // kVectorSize; its five numbers are x1, y1, x2, y2 and the colour.
                const std::size_t entry =
                    record::kVectorsOffset + record::kVectorSize * static_cast<std::size_t>(i);
                service_.image_vector(number(area, entry), number(area, entry + 4),
                                      number(area, entry + 8), number(area, entry + 12),
                                      number(area, entry + 16));
            }
            answer(area, {});
            return;
        }
        case record::kImageFill:
            service_.image_fill(handle, number(area, 8), number(area, 12), number(area, 16),
                                number(area, 20));
            answer(area, {});
            return;
        case record::kImageSlide:
            service_.image_slide(handle, number(area, 8), number(area, 12), number(area, 16),
                                 text(area, 20));
            answer(area, {});
            return;
        case record::kImageEnd:
            service_.image_end();
            answer(area, {});
            return;
        default:
            break;
    }
    qlk::set_code(area, kRefused);
}

}  // namespace quillhost::dialogs
