// CKuvColumnDesc: fields, copies and the two packet forms.
#include "sqldriver/types/column_desc.h"

#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/value_factory.h"

namespace {

// Items of the packet forms.
enum : std::uint16_t {
    // These numbers are the packet format, shared by writer and reader. Name items are followed by
    // the name's own block; 12 belongs to the second form alone.
    kItemName = 1,
    kItemNullable = 2,
    kItemDirect = 3,
    kItemSecondName = 5,
    kItemOrdinal = 6,
    kItemType = 10,
    kItemTypeData = 12,
    kItemDefault = 20,
};

// The caller owns the clone; a null value stays null, which stands for a missing type or default.
CKuvValue* clone_of(const CKuvValue* value) {
    return value ? value->Clone() : nullptr;
}

// Replaces an owned value.
void replace(CKuvValue*& field, CKuvValue* value) {
    // The new value is made before this call, while the old one still exists. So SetType works
    // even when handed this descriptor's own type.
    delete field;
    field = value;
}

}  // namespace

CKuvColumnDesc::CKuvColumnDesc(const CKuvIdentifier& name) : name_(name) {}

CKuvColumnDesc::CKuvColumnDesc(const CKuvIdentifier& name, const CKuvValue* type) {
    // Init runs Clear, which deletes both owned values, so the pointers must already be null at
    // this point.
    Init(name, type);
}

CKuvColumnDesc::CKuvColumnDesc(const CKuvIdentifier& name, const CKuvIdentifier& second_name)
    : name_(name), second_name_(second_name) {}

// Type and default are cloned, not shared, since each descriptor deletes its own in the
// destructor.
CKuvColumnDesc::CKuvColumnDesc(const CKuvColumnDesc& other)
    : CKuvObject(other),
      name_(other.name_),
      type_(clone_of(other.type_)),
      nullable_(other.nullable_),
      direct_(other.direct_),
      default_(clone_of(other.default_)),
      second_name_(other.second_name_),
      ordinal_(other.ordinal_) {}

CKuvColumnDesc::~CKuvColumnDesc() {
    delete type_;
    delete default_;
}

void CKuvColumnDesc::Init(const CKuvIdentifier& name, const CKuvValue* type) {
    // Runs before the arguments are read, so neither may be this descriptor's own name or type.
    Clear();
    name_ = name;
    type_ = clone_of(type);
}

void CKuvColumnDesc::SetType(const CKuvValue* type) {
    replace(type_, clone_of(type));
}

void CKuvColumnDesc::SetDefault(const CKuvValue* value) {
    // Null is ignored here, whereas SetType(nullptr) removes the type. Clear removes a default.
    if (value) replace(default_, value->Clone());
}

void CKuvColumnDesc::SetTypeCollation(const CKuvUcStr& name) {
    // Does nothing for other types; the IsCharString test is what makes the cast valid.
    if (type_ && type_->IsCharString()) static_cast<CKuvCharString*>(type_)->SetCollation(name);
}

const CKuvUcStr* CKuvColumnDesc::GetTypeCollationName() const {
    if (!type_ || !type_->IsCharString()) return nullptr;
    // Points into the owned type, so it is dangling once SetType, Assign, Clear or ReadFrom
    // replaces that type.
    return &static_cast<const CKuvCharString*>(type_)->GetCollationName();
}

int CKuvColumnDesc::AssignValue(const CKuvValue* value) {
    // The type object also holds the column's value: the assignment converts to its type and
    // answers that result, or 0 without a type or value.
    return type_ && value ? type_->Assign(*value) : 0;
}

void CKuvColumnDesc::Assign(const CKuvColumnDesc& other) {
    if (&other == this) return;
    replace(type_, clone_of(other.type_));
    replace(default_, clone_of(other.default_));
    name_ = other.name_;
    second_name_ = other.second_name_;
    nullable_ = other.nullable_;
    direct_ = other.direct_;
    ordinal_ = other.ordinal_;
}

void CKuvColumnDesc::Clear() {
    replace(type_, nullptr);
    replace(default_, nullptr);
    name_.Clear();
    second_name_.Clear();
    // These three values are the ones WriteTo leaves out, so a reader that starts from a cleared
    // descriptor gets them back.
    nullable_ = 1;
    direct_ = 1;
    ordinal_ = 0;
}

std::uint32_t CKuvColumnDesc::WriteTo(CKuvPacket& packet) {
    packet.PutPackedFormat();
    if (name_.Length() > 0) {
        // The 0 is a mere marker; the name's block must follow directly, since ReadFrom hands the
        // packet to the name on seeing this item.
        packet.PutLong(kItemName, 0);
        name_.WriteTo(packet);
    }
    if (nullable_ != 1) packet.PutLong(kItemNullable, nullable_);
    if (direct_ != 1) packet.PutLong(kItemDirect, direct_);
    if (second_name_.Length() > 0) {
        packet.PutLong(kItemSecondName, 0);
        second_name_.WriteTo(packet);
    }
    if (ordinal_ != 0) packet.PutLong(kItemOrdinal, ordinal_);
    // The typed form is needed because ReadFrom creates the value objects anew through
    // KuvReadValue.
    KuvWriteTypedValue(packet, kItemType, type_);
    KuvWriteTypedValue(packet, kItemDefault, default_);
    packet.PutLong(kKuvPacketEnd, 0);
    return packet.Size();
}

int CKuvColumnDesc::ReadFrom(CKuvPacket& packet) {
    if (!packet.NextPackedFormat()) return 0;
    // Absent items leave their fields alone, so a descriptor used before should be cleared before
    // it is read into.
    for (std::uint16_t id = packet.Next(); id != kKuvPacketEnd; id = packet.Next()) {
        switch (id) {
            case kItemName:
                name_.ReadFrom(packet);
                break;
            case kItemNullable:
                packet.GetLong(&nullable_);
                break;
            case kItemDirect:
                packet.GetLong(&direct_);
                break;
            case kItemSecondName:
                second_name_.ReadFrom(packet);
                break;
            case kItemOrdinal:
                packet.GetLong(&ordinal_);
                break;
            case kItemType:
                // The descriptor takes ownership of the value read. The old type is deleted after
                // the read has returned.
                replace(type_, KuvReadValue(packet, kItemType));
                break;
            case kItemDefault:
                replace(default_, KuvReadValue(packet, kItemDefault));
                break;
            default:
                break;
        }
    }
    return 1;
}

std::uint32_t CKuvColumnDesc::WriteTo2(CKuvPacket& packet) {
    packet.PutPackedFormat();
    // Carries just the value data of the type, with no name, flags or default.
    if (type_) {
        packet.PutLong(kItemTypeData, 0);
        type_->WriteTo2(packet);
    }
    packet.PutLong(kKuvPacketEnd, 0);
    return packet.Size();
}

int CKuvColumnDesc::ReadFrom2(CKuvPacket& packet) {
    if (!packet.NextPackedFormat()) return 0;
    for (std::uint16_t id = packet.Next(); id != kKuvPacketEnd; id = packet.Next()) {
        // Reads into the type object already held, so the type must be set beforehand, by SetType
        // or ReadFrom for example, and match the one written.
        if (id == kItemTypeData && type_) type_->ReadFrom2(packet);
    }
    return 1;
}
