// The parameter and row items of the value and row areas.
#include "sqldriver/driver/area_items.h"

#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/types/value.h"
#include "sqldriver/types/value_factory.h"

namespace {
// Moves parameters and row columns in and out of packets as blocks of numbered items, each opened
// by the packed-format item and closed by the end item. Writers leave out what is missing or
// equals a default, and readers loop until the end item, picking out the ids they know. A
// parameter keeps its own value_ apart from the inherited reference_, while a row item works on
// reference_ alone. The second row form sends bare data, so the reading item must already hold a
// value to fill.
enum : std::uint16_t { kItemName = 2, kItemMode = 3, kItemType = 10, kItemData = 12 };
}  // namespace

int CKuvAreaItem::Reference(CKuvValue** out) const {
    if (out) *out = reference_;
    return reference_ != nullptr;
}

int CKuvAreaItem::SetReference(CKuvValue* value) {
    // The previous pointer is overwritten, not deleted; a caller that owns the old value must
    // fetch it with Reference first.
    reference_ = value;
    return 1;
}

// ---- Parameter items ----

CKuvParamMessage::~CKuvParamMessage() {
    delete value_;
}

int CKuvParamMessage::SetReference(CKuvValue* value) {
    return value_ ? CKuvAreaItem::SetReference(value) : 0;
}

int CKuvParamMessage::SetName(const CKuvIdentifier& name) {
    name_ = name;
    return 1;
}

int CKuvParamMessage::SetMode(std::int32_t mode) {
    mode_ = mode;
    return 1;
}

int CKuvParamMessage::SetValue(const CKuvValue* value) {
    // Cloned before the old value is deleted, so passing the item's own Value() still works.
    CKuvValue* copy = value ? value->Clone() : nullptr;
    delete value_;
    value_ = copy;
    return 1;
}

void CKuvParamMessage::Clear() {
    delete value_;
    value_ = nullptr;
}

std::uint32_t CKuvParamMessage::WriteTo(CKuvPacket& packet) {
    packet.PutPackedFormat();
    if (name_.Length() > 0) {
        packet.PutLong(kItemName, 0);
        name_.WriteTo(packet);
    }
    // Mode 1 can be left out because ReadFrom starts from 1; a mode of 2 goes out as item 3 with
    // value 2.
    if (mode_ != 1) packet.PutLong(kItemMode, mode_);
    KuvWriteTypedValue(packet, kItemType, value_);
    packet.PutLong(kKuvPacketEnd, 0);
    return packet.Size();
}

int CKuvParamMessage::ReadFrom(CKuvPacket& packet) {
    if (!packet.NextPackedFormat()) return 0;
    mode_ = 1;
    for (std::uint16_t id = packet.Next(); id != kKuvPacketEnd; id = packet.Next()) {
        switch (id) {
            case kItemName:
                name_.ReadFrom(packet);
                break;
            case kItemMode:
                packet.GetLong(&mode_);
                break;
            case kItemType:
                // The old value is deleted only once a new one exists, so a null result keeps it.
                if (CKuvValue* value = KuvReadValue(packet, kItemType)) {
                    delete value_;
                    value_ = value;
                }
                break;
            default:
                break;
        }
    }
    return 1;
}

// ---- Row items ----

int CKuvRowItem::SetReference(CKuvValue* value) {
    return source_ ? CKuvAreaItem::SetReference(value) : 0;
}

std::uint32_t CKuvRowItem::WriteTo(CKuvPacket& packet) {
    packet.PutPackedFormat();
    KuvWriteTypedValue(packet, kItemType, reference_);
    packet.PutLong(kKuvPacketEnd, 0);
    return packet.Size();
}

int CKuvRowItem::ReadFrom(CKuvPacket& packet) {
    if (!packet.NextPackedFormat()) return 0;
    for (std::uint16_t id = packet.Next(); id != kKuvPacketEnd; id = packet.Next()) {
        if (id != kItemType) continue;
        if (CKuvValue* value = KuvReadValue(packet, kItemType)) {
            delete reference_;
            // Assigned directly, so the source_ check in SetReference does not apply here.
            reference_ = value;
        }
    }
    return 1;
}

std::uint32_t CKuvRowItem::WriteTo2(CKuvPacket& packet) {
    packet.PutPackedFormat();
    // Without a value the block is just the format item and the end item.
    if (reference_) {
        packet.PutLong(kItemData, 0);
        reference_->WriteTo2(packet);
    }
    packet.PutLong(kKuvPacketEnd, 0);
    return packet.Size();
}

int CKuvRowItem::ReadFrom2(CKuvPacket& packet) {
    if (!packet.NextPackedFormat()) return 0;
    for (std::uint16_t id = packet.Next(); id != kKuvPacketEnd; id = packet.Next()) {
        if (id == kItemData && reference_) reference_->ReadFrom2(packet);
    }
    return 1;
}
