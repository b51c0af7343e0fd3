// CKuvRequestContextBase, what one request of the database protocol produces besides its main
// result, as far as the runtime can hold it: statement code and kind, row count, cursor state,
// the dynamic text, the driver identification and capability mask, the back end's data, and the
// condition list that the raise functions record into.
//
// The descriptor areas belong to the driver interface, which sits above the runtime and the
// value types: the body keeps them as owned objects (released and cloned through CKuvObject),
// and its CKuvRequestContext (sqldriver/driver/request_context.h), the only class ever made
// current, implements the area operations declared here and the areas' packet blocks. On a bare
// base they raise 40979 ("invalid CKuvDDA object"), as for a context without those areas.
//
// A context holds one pointer to a body that copies and assignments share by reference count
// (not atomic: a context belongs to the thread serving the request).
//
// Conditions: an array of capacity + 1 records, the one at index count being the next condition
// under construction. When the list is full, committing drops the oldest condition, the new one
// becomes the newest and the more flag is set. Readers number conditions from the newest (i = 0)
// and catch their own raises (40979 no body or array, 40977 i out of range, 40971 an item they
// do not read or a null target), answering their failure value.
//
// Packet form (WriteTo, ReadFrom; every integer a 4-byte item):
//   0 = 257; 1 statement code, 2 row count, 3 statement kind, 4 cursor open, 5 cursor attribute
//   (each only when not 0); 6 the dynamic text (when not empty); for command codes 1, 12 and 39
//   only: 7 the driver identification (when not empty), 8 the capability mask (type 8, when not
//   -1); the conditions when there are any: {100, 0}, 19 count, 18 the more flag when set, then
//   per condition, oldest first, 0 code, 1 SQLSTATE (8-bit), 2 message, 3 extra items (each text
//   only when not empty) and an end item, and one more end item after the last; the driver
//   context's area blocks (10, 11, 12); the end item.
#pragma once

#include <cstdint>

#include "sqldriver/runtime/condition.h"
#include "sqldriver/runtime/object.h"

class CKuvUcStr;
class CKuvColumnDesc;
class CKuvIdentifier;
class CKuvParamMessage;
class CKuvRowItem;
class CKuvValue;

// The command codes of the service operations that a context's packet form depends on.
enum EKuvCommandCode : std::int32_t {
    kKuvCommandNone = 0,
    kKuvCommandAllocateCursor = 1,
    kKuvCommandClose = 10,
    kKuvCommandConnect = 12,
    kKuvCommandDeallocatePrepare = 21,
    kKuvCommandDisconnect = 22,
    kKuvCommandExecuteImmediate = 33,
    kKuvCommandExecute = 34,
    kKuvCommandFetch = 35,
    kKuvCommandOpen = 38,
    kKuvCommandPrepare = 39,
};

// The largest condition capacity; 10 and 50 are the usual ones.
inline constexpr int kKuvMaxConditionCapacity = 100;

class CKuvRequestContextBase : public CKuvObject {
  public:
    CKuvRequestContextBase() = default;                           // no body
    CKuvRequestContextBase(const CKuvRequestContextBase& other);  // shares the body
    CKuvRequestContextBase& operator=(const CKuvRequestContextBase& other);
    ~CKuvRequestContextBase() override;

    // ---- Life ----
    // A new body with room for `capacity` conditions (outside 1..100: 100), capability mask -1,
    // all else 0, in place of the one held. Returns 1.
    int Create(int capacity);
    // A body without a condition array (ReadFrom makes one when the context has none).
    int CreateEmptyBody();
    // Capacity `capacity` (1..100, else 100), more flag 0 and a new, empty array in place of the
    // old one. 40979 without a body.
    int SetConditionCapacity(int capacity);
    int HasBody() const { return body_ != nullptr; }

    // ---- Fields: setters 1 (0 without a body), getters 0 without a body ----
    int SetStatementCode(std::int32_t code);
    int SetCommandCode(std::int32_t code);
    int SetRowCount(std::int32_t count);
    int SetStatementKind(std::int32_t kind);
    int SetCursorOpen(std::int32_t open);
    int SetCursorAttribute(std::int32_t attribute);
    std::int32_t StatementCode() const;
    std::int32_t CommandCode() const;
    std::int32_t RowCount() const;
    std::int32_t StatementKind() const;
    std::int32_t CursorOpen() const;
    std::int32_t CursorAttribute() const;

    // A shared copy replaces the text: 1; without a body 0 (the 40971 it raises is caught).
    int SetDynamicText(const CKuvUcStr& text);
    // The text, or "" when unset: 1; 40971 for a null target.
    int DynamicText(CKuvUcStr* target) const;
    // 40979 without a body; 40971 for a null target or out.
    int SetDriverId(const CKuvUcStr& text);
    int DriverId(CKuvUcStr* target) const;
    int SetCapabilities(std::uint32_t mask);
    int Capabilities(std::uint32_t* out) const;
    // The back end's per-connection data; never owned or freed here.
    int SetBackendData(void* data);
    void* BackendData() const;

    // ---- Descriptor areas (implemented by the driver's CKuvRequestContext; here 40979) ----
    virtual int CreateDescArea(int count);
    virtual CKuvColumnDesc* DescAreaItem(int i);
    virtual int DescAreaCount() const;
    virtual int CreateValueArea(int count);
    virtual CKuvParamMessage* ValueAreaItem(int i);
    virtual int ValueAreaCount() const;
    // Names value-area item i after its parameter (":name", or "?"): 1.
    virtual int SetValueAreaName(int i, const CKuvIdentifier& name);
    // What a prepared parameter reads and writes of value-area item i: its name, its type value
    // (null until described) and nullable mode, the client's value for this execution (null
    // when none was supplied); describing stores a clone of the type and the mode. The getters
    // answer null or 0 when there is no item i; describing answers 0 then.
    virtual const CKuvIdentifier* ValueAreaName(int i);
    virtual CKuvValue* ValueAreaType(int i);
    virtual int ValueAreaMode(int i);
    virtual CKuvValue* ValueAreaData(int i);
    virtual int DescribeValueAreaItem(int i, const CKuvValue* type, int mode);
    // Builds the row area from a non-empty descriptor area: 1, or 0 when it exists already.
    virtual int BuildRowArea();
    virtual CKuvRowItem* RowArea(int i);
    virtual int RowAreaCount() const;

    // ---- Conditions ----
    // Fill the next condition; 40979 without an array (40971 for a null state). Texts are kept
    // as shared copies.
    int SetConditionCode(EKuvErrorCode code);
    int SetConditionText(const CKuvUcStr& text);
    int SetConditionText(const char16_t* text);
    int SetConditionExtra(const CKuvUcStr& text);
    int SetConditionExtra(const char16_t* text);
    int SetConditionState(const char* five);
    // Condition item `item` of the next condition, by condition.h's rules without user items:
    // 21 the SQLSTATE, 22..33 keyed items (tabs in the value become blanks), 34 the message;
    // 35 and up store nothing. Items up to 20 (40977) and a missing array (40979) are caught:
    // 0 then, else 1.
    int AddConditionItem(int item, const CKuvUcStr& text);
    int AddConditionItem(int item, const char16_t* text);
    // Completes the next condition (SQLSTATE and text from its code when unset) and counts it:
    // 1; 0 without an array or for a next condition with code 0.
    int CommitCondition();
    int AddCondition(EKuvErrorCode code);
    // Appends copies of the other context's committed conditions, oldest first, by the same
    // full-list rule. Returns 1.
    int AppendConditions(const CKuvRequestContextBase& other);
    // Deletes every condition; count and more flag 0.
    void ClearConditions();

    int ConditionCount() const;
    int ConditionCapacity() const;
    int MoreConditions() const;
    // Committed condition by age: 0 the oldest; null outside 0..count-1.
    const KuvCondition* ConditionAt(int index) const;

    // Readers by number from the newest.
    EKuvErrorCode ConditionCode(int i) const;        // -1 on failure
    const CKuvUcStr* ConditionMessage(int i) const;  // null on failure
    const char* ConditionState(int i) const;         // "" on failure
    // Items 1 (the condition number), 2 and 3 (the message length): 1, or 0 on failure.
    int GetConditionNumber(int i, int item, long* out) const;
    // Items 1, 2, 3 and 21..34 (diag_area.h's table); item 24 without a SERVER_NAME item gives
    // the driver identification when there is one. Other items 40971. 1, or 0 on failure.
    int GetConditionItem(int i, int item, CKuvUcStr* target) const;

    // ---- Root operations ----
    // A context of the same class with a new body of the same capacity that copies statement
    // code, command code, row count, cursor state, capability mask and back-end data, shares
    // the texts and holds clones of the areas (no conditions, statement kind or more flag).
    CKuvObject* Clone() const override;
    std::uint32_t WriteTo(CKuvPacket& packet) override;
    int ReadFrom(CKuvPacket& packet) override;

  protected:
    // The descriptor, value and row areas, owned by the body.
    enum AreaSlot { kDescSlot, kValueSlot, kRowSlot };
    CKuvObject* Area(AreaSlot slot) const;
    // Deletes the object held in the slot and stores `area` (40979 without a body).
    void SetArea(AreaSlot slot, CKuvObject* area);

    // Makes `copy` what Clone describes.
    void CopyInto(CKuvRequestContextBase& copy) const;
    // The area blocks of WriteTo, before its end item; the base writes none.
    virtual void WriteAreas(CKuvPacket& packet);
    // Reads the area block opened by item `id` (10, 11 or 12) of ReadFrom; the base skips it.
    virtual void ReadArea(std::uint16_t id, CKuvPacket& packet);

  private:
    struct Body;
    void ReleaseBody();
    // The committed condition i from the newest; raises as the readers describe.
    const KuvCondition* Committed(int i) const;
    // The next condition's record; raises 40979 without an array (null when that returns).
    KuvCondition* Next() const;
    // WriteTo's block, leaving out the `skipped` oldest conditions.
    void WriteBlock(CKuvPacket& packet, int skipped);
    void ReadConditions(CKuvPacket& packet);
    Body* body_ = nullptr;
};
