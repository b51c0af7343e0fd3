// Consecutive messages of one group, read through the driver's message-file reader.
#include "sqldriver/runtime/message_units.h"

#include "msgfile/xmx_format.h"
#include "sqldriver/runtime/xmx_reader.h"

namespace {

// The kind of the record whose body the reader returned: the reader hands out the body inside
// the loaded record, behind its 8-byte head, whose third byte is the kind.
std::uint8_t kind_of(const void* body) {
    return static_cast<const std::uint8_t*>(body)[2 - static_cast<int>(xmx::kRecordHeadSize)];
}

}  // namespace

KuvUnits CKuvMessageCursor::NextUnits() {
    int count = 0;
    const void* body = reader_.GetMessage(group_, number_++, &count);
    // Any other kind counts bytes, not units: reading it as units would run past the body.
    return kind_of(body) == xmx::kKindUnits16 ? KuvUnits(body, count) : KuvUnits(body, -1);
}

int CKuvMessageCursor::NextByte() {
    return reader_.FirstByte(group_, number_++);
}
