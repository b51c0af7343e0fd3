// The service's request context: its descriptor areas and their blocks in the packet form.
#include "sqldriver/driver/request_context.h"

#include "sqldriver/driver/area_items.h"
#include "sqldriver/driver/descriptor_areas.h"
#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/statement_code.h"

namespace {
// Keeps up to three areas in slots of the context's shared body, gives indexed access to their
// items and moves them through packets. A row area is built from the descriptors and its items
// point back to them, so replacing or deleting descriptors drops the row area first. Item and
// count accessors raise through one helper when their area is absent, and fall back to null or 0
// if the raise returns. Writing picks areas by command and statement code; reading creates a
// missing area on demand.
enum : std::uint16_t { kTagDescArea = 10, kTagValueArea = 11, kTagRowArea = 12 };

// The area, or a raise of 40979 (null when the raise returns).
template <class Area>
Area* present(Area* area) {
    if (!area) KuvRaise(kKuvErrInvalidDescriptor);
    return area;
}
}  // namespace

CKuvDDA* CKuvRequestContext::GetDescArea() const {
    // The cast is unchecked, so each slot must receive only its own area class, as the SetArea
    // calls below do.
    return static_cast<CKuvDDA*>(Area(kDescSlot));
}

CKuvValueArea* CKuvRequestContext::GetValueArea() const {
    return static_cast<CKuvValueArea*>(Area(kValueSlot));
}

CKuvRowArea* CKuvRequestContext::GetRowArea() const {
    return static_cast<CKuvRowArea*>(Area(kRowSlot));
}

int CKuvRequestContext::CreateDescArea(int count) {
    if (!HasBody()) return KuvRaise(kKuvErrInvalidDescriptor);
    // Built before anything is dropped, so a raise that leaves the constructor, such as 40971 for
    // count 0, keeps the old areas in place.
    auto* area = new CKuvDDA(count);
    SetArea(kRowSlot, nullptr);  // its items refer to the descriptors replaced
    SetArea(kDescSlot, area);
    // An empty handle counts 0, so the call gives 0 when the constructor's raise returned and left
    // no items.
    return area->Count() > 0;
}

CKuvColumnDesc* CKuvRequestContext::DescAreaItem(int i) {
    CKuvDDA* area = present(GetDescArea());
    return area ? area->Item(i) : nullptr;
}

int CKuvRequestContext::DescAreaCount() const {
    CKuvDDA* area = present(GetDescArea());
    return area ? area->Count() : 0;
}

int CKuvRequestContext::CreateValueArea(int count) {
    if (!HasBody()) return KuvRaise(kKuvErrInvalidDescriptor);
    auto* area = new CKuvValueArea(count);
    SetArea(kValueSlot, area);
    return 1;
}

CKuvParamMessage* CKuvRequestContext::ValueAreaItem(int i) {
    CKuvValueArea* area = present(GetValueArea());
    return area ? area->Item(i) : nullptr;
}

int CKuvRequestContext::ValueAreaCount() const {
    CKuvValueArea* area = present(GetValueArea());
    return area ? area->Count() : 0;
}

int CKuvRequestContext::SetValueAreaName(int i, const CKuvIdentifier& name) {
    CKuvParamMessage* item = ValueAreaItem(i);
    return item ? item->SetName(name) : 0;
}

const CKuvIdentifier* CKuvRequestContext::ValueAreaName(int i) {
    CKuvParamMessage* item = ValueAreaItem(i);
    return item ? &item->Name() : nullptr;
}

CKuvValue* CKuvRequestContext::ValueAreaType(int i) {
    CKuvParamMessage* item = ValueAreaItem(i);
    return item ? item->Value() : nullptr;
}

int CKuvRequestContext::ValueAreaMode(int i) {
    CKuvParamMessage* item = ValueAreaItem(i);
    return item ? item->Mode() : 0;
}

CKuvValue* CKuvRequestContext::ValueAreaData(int i) {
    CKuvParamMessage* item = ValueAreaItem(i);
    // Starts as null so that a missing item yields null and not an indeterminate pointer.
    CKuvValue* value = nullptr;
    if (item) item->Reference(&value);
    return value;
}

int CKuvRequestContext::DescribeValueAreaItem(int i, const CKuvValue* type, int mode) {
    CKuvParamMessage* item = ValueAreaItem(i);
    if (!item) return 0;
    item->SetValue(type);
    return item->SetMode(mode);
}

void CKuvRequestContext::DeleteAreas() {
    if (!HasBody()) return;
    SetArea(kRowSlot, nullptr);  // first: its items refer to the descriptors
    SetArea(kValueSlot, nullptr);
    SetArea(kDescSlot, nullptr);
}

int CKuvRequestContext::BuildRowArea() {
    if (!HasBody()) return KuvRaise(kKuvErrInternal);
    // An existing row area is kept, and the 0 comes without a raise; a rebuild needs the old one
    // dropped first, as CreateDescArea does.
    if (GetRowArea()) return 0;
    CKuvDDA* descriptors = present(GetDescArea());
    if (!descriptors) return 0;
    CKuvRowArea* area = descriptors->BuildRowArea();
    if (!area) return 0;
    SetArea(kRowSlot, area);
    return 1;
}

CKuvRowItem* CKuvRequestContext::RowArea(int i) {
    CKuvRowArea* area = present(GetRowArea());
    return area ? area->Item(i) : nullptr;
}

int CKuvRequestContext::RowAreaCount() const {
    CKuvRowArea* area = present(GetRowArea());
    return area ? area->Count() : 0;
}

CKuvRequestContext* CKuvRequestContext::Clone() const {
    auto* copy = new CKuvRequestContext();
    CopyInto(*copy);
    return copy;
}

void CKuvRequestContext::WriteAreas(CKuvPacket& packet) {
    const std::int32_t command = CommandCode();
    const std::int32_t statement = StatementCode();
    const bool prepares = command == kKuvCommandPrepare || command == kKuvCommandAllocateCursor;

    CKuvDDA* descriptors = GetDescArea();
    if (descriptors && descriptors->Count() > 0 && prepares &&
        (statement == kKuvStatementSelectInto || statement == kKuvStatementCursorSpec)) {
        packet.PutLong(kTagDescArea, 0);
        descriptors->WriteTo(packet);
    }

    CKuvValueArea* values = GetValueArea();
    if (values && values->Count() > 0) {
        // The two cases exclude each other, since a bare block needs statement 0. Prepare with
        // statement 42 sends form 1, Execute with statement 0 sends form 0, and Execute with
        // statement 42 sends no values.
        const bool described =
            (command == kKuvCommandPrepare && statement != 0) ||
            (command == kKuvCommandAllocateCursor && statement == kKuvStatementCursorSpec);
        const bool bare =
            statement == 0 && (command == kKuvCommandExecute || command == kKuvCommandOpen);
        if (described || bare) {
            // Must come before WriteTo, which writes the form into the block; the reader chooses
            // its way of reading by it.
            values->SetMode(described ? 1 : 0);
            packet.PutLong(kTagValueArea, 0);
            values->WriteTo(packet);
        }
    }

    CKuvRowArea* row = GetRowArea();
    // There is no count test here: for these commands a row area is sent whenever it is present.
    if (row && ((command == kKuvCommandFetch && statement == kKuvStatementCursorSpec) ||
                (command == kKuvCommandExecute && statement == kKuvStatementSelectInto))) {
        packet.PutLong(kTagRowArea, 0);
        row->WriteTo2(packet);
    }
}

void CKuvRequestContext::ReadArea(std::uint16_t id, CKuvPacket& packet) {
    switch (id) {
        case kTagDescArea:
            // Reading replaces the descriptor body, which would leave the row items referring to
            // descriptors of the old one.
            SetArea(kRowSlot, nullptr);
            if (!GetDescArea()) SetArea(kDescSlot, new CKuvDDA());
            GetDescArea()->ReadFrom(packet);
            break;
        case kTagValueArea:
            // A new empty handle suits only a form-1 block, which brings its own items; a form-0
            // block raises 40972 unless the area already has the same count.
            if (!GetValueArea()) SetArea(kValueSlot, new CKuvValueArea());
            GetValueArea()->ReadFrom(packet);
            break;
        case kTagRowArea:
            // The descriptors must already be held from an earlier packet, because WriteAreas
            // sends them and a row under different commands. Without them BuildRowArea raises
            // 40979, and if that raise returns, the block stays unread.
            if (!GetRowArea() && !BuildRowArea()) return;
            GetRowArea()->ReadFrom2(packet);
            break;
        default:
            break;
    }
}
