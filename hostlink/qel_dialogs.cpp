// The programmable-dialog members: request 81 records, callbacks and client data registered as
// tokens, the batching of image lines, and the host's callbacks (code 84).
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "hostlink/qel.h"
#include "hostlink/qlk_area.h"
#include "hostlink/qlk_dialog_record.h"
#include "hostlink/qlk_link.h"
#include "hostlink/qlk_request.h"
#include "hostlink/qlk_texts.h"
#include "platform/endian.h"

namespace {

using namespace qlk;
namespace record = qlk::dialog;

// Builds the dialog requests as records with fixed byte offsets and passes the host's callbacks on
// to the program. A member clears the area with begin, writes its fields after the sub-code, sends
// the record and reads the answer from the same area. Callbacks and client data cross the link as
// tokens, which index tables in LinkState and which qlk_dlg_callback turns back into pointers.
// Image lines collect in LinkState and go out when the batch is full or before the next fill,
// slide or image end.
std::size_t at(std::size_t offset) {
    return record::kRecordOffset + offset;
}

void put_number(std::size_t offset, std::int32_t value) {
    store_i32(current_area(), at(offset), value);
}

// A 16-bit value sign-extended into its i32 field.
void put_short_number(std::size_t offset, int value) {
    // Keeps the low 16 bits before widening: -1 stays -1, while 40000 goes out as -25536.
    put_number(offset, static_cast<std::int16_t>(value));
}

// `text` cut to `limit` characters, with its zero.
void put_text(std::size_t offset, const char* text, std::size_t limit = record::kTextLimit) {
    // A null text is written as an empty one.
    const std::string_view whole = text != nullptr ? text : "";
    write_record_text(current_area(), at(offset), whole.substr(0, limit));
}

std::int32_t answer_number(std::size_t offset) {
    return load_i32(current_area(), at(offset));
}

// The view is into the area, so its text must be copied before the next begin or request
// overwrites it.
std::string_view dialog_answer_text(std::size_t offset) {
    return read_record_text(current_area(), at(offset));
}

void begin(int sub_code) {
    // Zeroes everything after the first two elements, so fields a member leaves unwritten go out
    // as 0. This also wipes the last answer, which must be read before begin runs again.
    std::fill(current_area().begin() + 2, current_area().end(), 0);
    put_number(0, sub_code);
}

// Sends the record: 100, -2 (cancelled), a link failure, or -3 for any other answer.
int send() {
    const int answer = qlk_request(record::kRequest);
    if (answer == 4) return 100;
    if (answer == 13) return -2;
    // Negative codes pass through unchanged, for qlk_status to turn into the caller's result.
    if (answer < 0) return answer;
    print_error(kTextRejected);
    return -3;
}

int send_status() {
    return qlk_status(send());
}

// A member whose answer is a flag at 0: RTFAULT when it is 0.
int send_flagged() {
    const int result = send();
    // The flag is read only after a result of 100; otherwise the area holds no answer to this
    // record.
    if (result != 100) return qlk_status(result);
    return answer_number(0) != 0 ? RTNORM : RTFAULT;
}

// A token is the table index plus one, which leaves 0 free for null. The third distinct value gets
// 3, and registering it again gives 3 once more. Entries are only appended here, so tokens already
// sent keep their meaning.
template <typename T>
std::int32_t register_token(std::vector<T>& table, T value) {
    if (value == nullptr) return 0;
    const auto found = std::find(table.begin(), table.end(), value);
    if (found != table.end()) return static_cast<std::int32_t>(found - table.begin()) + 1;
    table.push_back(value);
    return static_cast<std::int32_t>(table.size());
}

// The registered value of `token` (0: none); false for a token the program never gave.
template <typename T>
bool look_up(const std::vector<T>& table, std::int32_t token, T& value) {
    // Token 0 succeeds with null because client data may be absent; a caller that needs a real
    // value must test for null itself.
    if (token == 0) {
        value = nullptr;
        return true;
    }
    // With three entries, tokens 1 to 3 pass, while -1 and 4 are refused and leave the value
    // untouched.
    if (token < 0 || static_cast<std::size_t>(token) > table.size()) return false;
    value = table[static_cast<std::size_t>(token) - 1];
    return true;
}

// A member that reads a text answer into the caller's buffer.
int dialog_text_answer(int result, std::size_t offset, bool flagged, char* buffer, int length) {
    // Emptied first, so the caller finds an empty string after a failure and not old contents. The
    // callers have already refused lengths below 1.
    copy_text("", buffer, length);
    if (result != 100) return qlk_status(result);
    if (flagged && answer_number(0) == 0) return RTFAULT;
    copy_text(dialog_answer_text(offset), buffer, length);
    return RTNORM;
}

}  // namespace

int qel_dlg_load(const char* file, int* id) {
    begin(record::kLoad);
    put_text(4, file);
    const int result = send();
    *id = result == 100 ? answer_number(0) : -1;
    if (result != 100) return qlk_status(result);
    // The host's number is stored in *id even when it is 0 or negative, which counts as a failed
    // load; -1 is stored when the request itself fails.
    return *id > 0 ? RTNORM : RTFAULT;
}

int qel_dlg_unload(int id) {
    begin(record::kUnload);
    put_number(4, id);
    return send_status();
}

int qel_dlg_new_at(const char* name, int id, QelDlgCallback default_callback, int x, int y,
                   QelDialog* handle) {
    begin(record::kNewAt);
    put_number(4, id);
    // The callback is registered before the record is sent, and its entry stays in the table even
    // if the dialog is not created.
    put_number(8, register_token(link().dialog_callbacks, default_callback));
    put_number(12, x);
    put_number(16, y);
    put_text(20, name);
    const int result = send();
    *handle = result == 100 ? answer_number(0) : 0;
    if (result != 100) return qlk_status(result);
    return *handle != 0 ? RTNORM : RTFAULT;
}

// Sends -1 for both coordinates in place of a position.
int qel_dlg_new(const char* name, int id, QelDlgCallback default_callback, QelDialog* handle) {
    return qel_dlg_new_at(name, id, default_callback, -1, -1, handle);
}

int qel_dlg_start(QelDialog handle, int* status) {
    begin(record::kStart);
    put_number(4, handle);
    const int result = send();
    *status = result == 100 ? answer_number(0) : -2;
    return qlk_status(result);
}

int qel_dlg_done_at(QelDialog handle, int status, int* x, int* y) {
    begin(record::kDoneAt);
    put_number(4, handle);
    put_number(8, status);
    const int result = send();
    // The position is written only on success and only where a pointer was given; otherwise the
    // caller's variables keep their values.
    if (result == 100) {
        if (x != nullptr) *x = answer_number(0);
        if (y != nullptr) *y = answer_number(4);
    }
    return qlk_status(result);
}

int qel_dlg_done(QelDialog handle, int status) {
    return qel_dlg_done_at(handle, status, nullptr, nullptr);
}

int qel_dlg_mode_tile(QelDialog handle, const char* key, int mode) {
    begin(record::kModeTile);
    put_number(4, handle);
    put_short_number(8, mode);
    put_text(12, key);
    return send_flagged();
}

int qel_dlg_set_tile(QelDialog handle, const char* key, const char* value) {
    begin(record::kSetTile);
    put_number(4, handle);
    // Two texts share this record, so each has its own limit in place of the default one, and the
    // value starts at a fixed offset however short the key is.
    put_text(8, key, record::kKeyLimit);
    put_text(record::kLateTextOffset, value, record::kLateTextLimit);
    return send_flagged();
}

int qel_dlg_get_tile(QelDialog handle, const char* key, char* buffer, int length) {
    if (length <= 0) return RTFAULT;
    begin(record::kGetTile);
    put_number(4, handle);
    put_number(8, length);
    put_text(12, key);
    // The answer has its flag at 0 and the text behind it at 4; the attribute members get their
    // text at 0 with no flag.
    return dialog_text_answer(send(), 4, true, buffer, length);
}

int qel_dlg_action(QelDialog handle, const char* key, QelDlgCallback callback) {
    begin(record::kAction);
    put_number(4, handle);
    put_number(8, register_token(link().dialog_callbacks, callback));
    put_text(12, key);
    return send_flagged();
}

// The pointer itself is never sent. The callback packet gives the same pointer back, so the data
// must outlive every callback that may use it.
int qel_dlg_client_data(QelDialog handle, const char* key, void* data) {
    begin(record::kClientData);
    put_number(4, handle);
    put_number(8, register_token(link().dialog_client_data, data));
    put_text(12, key);
    return send_flagged();
}

int qel_dlg_get_attr(QelDialog handle, const char* key, const char* attribute, char* buffer,
                     int length) {
    if (length <= 0) return RTFAULT;
    begin(record::kGetAttribute);
    put_number(4, handle);
    put_text(8, key, record::kKeyLimit);
    put_text(record::kLateTextOffset, attribute, record::kLateTextLimit);
    return dialog_text_answer(send(), 0, false, buffer, length);
}

int qel_dlg_get_attr_tile(QelTile tile, const char* attribute, char* buffer, int length) {
    if (length <= 0) return RTFAULT;
    begin(record::kGetTileAttribute);
    put_number(4, tile);
    put_text(8, attribute);
    return dialog_text_answer(send(), 0, false, buffer, length);
}

int qel_dlg_list_start(QelDialog handle, const char* key, int operation, int index) {
    begin(record::kListStart);
    put_number(4, handle);
    put_short_number(8, operation);
    put_short_number(12, index);
    put_text(16, key);
    return send_flagged();
}

// The record names neither dialog nor tile, so it depends on an earlier qel_dlg_list_start, which
// sends both.
int qel_dlg_list_add(const char* text) {
    begin(record::kListAdd);
    put_text(4, text);
    return send_flagged();
}

int qel_dlg_list_end() {
    begin(record::kListEnd);
    return send_status();
}

int qel_dlg_tile_size(QelDialog handle, const char* key, std::int16_t* width,
                      std::int16_t* height) {
    begin(record::kTileSize);
    put_number(4, handle);
    put_text(8, key);
    const int result = send();
    // Here the flag follows the two sizes, at offset 8. Without it both outputs become 0.
    const bool sized = result == 100 && answer_number(8) != 0;
    *width = sized ? static_cast<std::int16_t>(answer_number(0)) : 0;
    *height = sized ? static_cast<std::int16_t>(answer_number(4)) : 0;
    if (result != 100) return qlk_status(result);
    return sized ? RTNORM : RTFAULT;
}

int qel_dlg_image_start(QelDialog handle, const char* key) {
    // Lines still queued from an earlier image are dropped, so they cannot be drawn into this one.
    link().queued_vectors = 0;
    begin(record::kImageStart);
    put_number(4, handle);
    put_text(8, key);
    return send_status();
}

int qel_dlg_image_vector(int x1, int y1, int x2, int y2, int colour) {
    LinkState& state = link();
    // The batch has the same layout as the record, so the flush can copy it in one block. With two
    // lines queued, the next starts two vector sizes past the vectors offset.
    const std::size_t entry = record::kVectorsOffset +
                              record::kVectorSize * static_cast<std::size_t>(state.queued_vectors);
    const std::int32_t values[5] = {x1, y1, x2, y2, colour};
    for (std::size_t k = 0; k < 5; ++k) {
        platform::store_le32(state.vector_batch.data() + entry + 4 * k,
                             static_cast<std::uint32_t>(values[k]));
    }
    // The line that fills the batch sends it and returns its status. Earlier lines return RTNORM
    // with nothing sent, so a failure can show up several calls after the line that caused it.
    if (++state.queued_vectors < record::kBatchLimit) return RTNORM;
    return qlk_dlg_image_flush();
}

int qlk_dlg_image_flush() {
    LinkState& state = link();
    if (state.queued_vectors == 0) return RTNORM;
    begin(record::kVectorBatch);
    put_number(4, state.queued_vectors);
    const std::size_t bytes = record::kVectorSize * static_cast<std::size_t>(state.queued_vectors);
    // Must follow begin, which would zero the copied lines.
    std::memcpy(current_area().data() + at(record::kVectorsOffset),
                state.vector_batch.data() + record::kVectorsOffset, bytes);
    // Reset before sending, so a failed batch is not sent again and new lines start at the first
    // entry.
    state.queued_vectors = 0;
    return send_status();
}

int qel_dlg_image_fill(int x, int y, int width, int height, int colour) {
    // Queued lines go first to keep the drawing order; if they fail, the fill is not sent. The
    // flush builds its own record in the area, so begin for the fill has to come after it.
    const int flushed = qlk_dlg_image_flush();
    if (flushed != RTNORM) return flushed;
    begin(record::kImageFill);
    put_short_number(4, x);
    put_short_number(8, y);
    put_short_number(12, width);
    put_short_number(16, height);
    put_short_number(20, colour);
    return send_status();
}

int qel_dlg_image_slide(int x, int y, int width, int height, const char* slide) {
    const int flushed = qlk_dlg_image_flush();
    if (flushed != RTNORM) return flushed;
    begin(record::kImageSlide);
    put_short_number(4, x);
    put_short_number(8, y);
    put_short_number(12, width);
    put_short_number(16, height);
    put_text(20, slide);
    return send_status();
}

int qel_dlg_image_end() {
    // Sends the last, partly filled batch while the image is still open.
    const int flushed = qlk_dlg_image_flush();
    link().queued_vectors = 0;
    if (flushed != RTNORM) return flushed;
    begin(record::kImageEnd);
    return send_status();
}

void qlk_dlg_callback() {
    const ConstArea area = current_area();
    const std::int32_t token = load_i32(area, at(record::kCallbackToken));
    const std::int32_t data_token = load_i32(area, at(record::kCallbackClientData));
    // The value is copied first: a nested request reuses the area.
    std::array<char, record::kCallbackValueLimit + 1> value{};
    const std::string_view text = read_record_text(area, at(record::kCallbackValue));
    // The array is one longer than the limit and starts zeroed, so even a value cut to the limit
    // ends with a zero.
    std::memcpy(value.data(), text.data(), std::min(text.size(), record::kCallbackValueLimit));
    QelDlgCallbackPacket packet{};
    packet.dialog = load_i32(area, at(record::kCallbackDialog));
    packet.tile = load_i32(area, at(record::kCallbackTile));
    packet.reason = load_i32(area, at(record::kCallbackReason));
    packet.x = load_i32(area, at(record::kCallbackX));
    packet.y = load_i32(area, at(record::kCallbackY));
    // Points at the local copy, so a callback that wants to keep the value must copy it before
    // returning.
    packet.value = value.data();
    QelDlgCallback callback = nullptr;
    // An unknown token of either kind, or a null callback, prints the error and calls nothing.
    // Null client data is accepted.
    if (!look_up(link().dialog_callbacks, token, callback) || callback == nullptr ||
        !look_up(link().dialog_client_data, data_token, packet.client_data)) {
        print_error(kTextBadCallback);
        return;
    }
    callback(&packet);
}
