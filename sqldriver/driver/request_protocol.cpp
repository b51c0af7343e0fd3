// The reply writers and the client's reader of reply items.
#include "sqldriver/driver/request_protocol.h"

#include "sqldriver/driver/request_context.h"
#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/raise.h"

int KuvWriteReplyContext(CKuvPacket& packet, CKuvRequestContext* context) {
    if (!context) return 1;
    packet.PutLong(kKuvItemContext, 0);
    context->WriteTo(packet);
    return 1;
}

int KuvWriteReplyError(CKuvPacket& packet, EKuvErrorCode code, CKuvRequestContext* context) {
    KuvWriteReplyContext(packet, context);
    packet.PutLong(kKuvItemError, code);
    return 1;
}

int KuvReadReplyItem(std::uint16_t id, CKuvPacket& packet, CKuvRequestContext* context) {
    if (id == kKuvItemError) {
        std::int32_t code = 0;
        packet.GetLong(&code);
        if (code != 0) return KuvRaise(code);
    } else if (id == kKuvItemContext) {
        // Without a context of the caller's the block is still read, so that its items are
        // not taken for reply items.
        CKuvRequestContext scratch;
        (context ? context : &scratch)->ReadFrom(packet);
    }
    return 1;
}
