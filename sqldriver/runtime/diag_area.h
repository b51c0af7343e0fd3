// CKuvDiagArea, a stand-alone diagnostics area: committed conditions that answer the GET
// DIAGNOSTICS condition items; and the diagnostics catch frames to which such an area is handed
// when a condition arises on a thread that has no handler frame open.
//
// Conditions are numbered for readers from the newest: i = 0 is the newest, count - 1 the
// oldest. An area keeps at most 1000 conditions; it starts with room for 10 and grows by 10.
// The readers catch their own raises (40979 no body, 40977 i out of range, 40971 bad item or
// null target) and return their failure value.
//
// Condition items read by GetConditionItem:
//   1          condition number (count - i - 1)     22, 23   the item, or "ISO 9075"
//   2, 3       message length in units              24..33   the item; empty and 0 when absent
//   21         RETURNED_SQLSTATE                    34       the message (target unchanged
//   1024 and up the user-defined item; empty and              without one)
//              0 when absent                        others   40971
#pragma once

#include <cstdint>

#include "sqldriver/runtime/condition.h"
#include "sqldriver/runtime/object.h"

class CKuvUcStr;

class CKuvDiagArea : public CKuvObject {
  public:
    CKuvDiagArea();  // one body, capacity 10
    ~CKuvDiagArea() override;
    // A new area with copies of the committed conditions (texts shared), owned by the caller.
    CKuvDiagArea* Clone() const override;
    // A second area on this one's body (reference count), owned by the caller.
    CKuvDiagArea* Share() const;

    // Building the next condition; 0 without a body.
    int SetCode(EKuvErrorCode code);
    int SetText(const CKuvUcStr& text);
    int SetState(const char* five);
    // Condition item `item` of the next condition (condition.h's rules, user items allowed);
    // 1, or 0 when it raised (caught here).
    int SetItem(int item, const CKuvUcStr& text);
    // A user-defined item (1024 and up) as "%ld"; smaller items are ignored. 1.
    int SetItemNumber(int item, long value);
    // Completes and counts the next condition: 1, or 0 without body or for code 0; at 1000
    // conditions returns 1 without recording.
    int Commit();
    // Deletes every condition; the capacity stays.
    void FreeConditions();

    int Count() const;
    int Capacity() const;
    EKuvErrorCode Code(int i) const;        // -1 on failure
    const CKuvUcStr* Message(int i) const;  // null on failure
    const char* State(int i) const;         // "" on failure
    int GetNumericItem(int i, int item, long* out) const;
    int GetConditionItem(int i, int item, CKuvUcStr* target) const;

    // Gives the area `count` committed copies of `conditions` (oldest first) and room for
    // `capacity`, replacing what it held.
    int Load(const KuvCondition* conditions, int count, int capacity);

  private:
    struct Body;
    explicit CKuvDiagArea(Body* body);
    const KuvCondition* Committed(int i) const;  // raises as the readers describe
    Body* body_ = nullptr;
};

// A diagnostics catch frame: while Run runs its body, the frame is the thread's innermost one
// (thread word 2). KuvDiagUnwind hands an area to it and unwinds back into Run.
class CKuvDiagCatchFrame {
  public:
    CKuvDiagCatchFrame() = default;
    ~CKuvDiagCatchFrame();
    CKuvDiagCatchFrame(const CKuvDiagCatchFrame&) = delete;
    CKuvDiagCatchFrame& operator=(const CKuvDiagCatchFrame&) = delete;

    // Runs `body`: 1 when it ran to its end, 0 when an area was handed to this frame.
    template <class Body>
    int Run(Body&& body);

    // The area handed to this frame (owned by the frame), or null.
    CKuvDiagArea* Area() const { return area_; }
    // Stores an area (deleting one held before unless it is the same).
    void Keep(CKuvDiagArea* area);

  private:
    friend void KuvDiagUnwind(CKuvDiagArea* area);
    void Install();
    void Uninstall();
    bool Catches(const void* frame) const { return frame == this; }
    CKuvDiagCatchFrame* enclosing_ = nullptr;
    CKuvDiagArea* area_ = nullptr;
    bool installed_ = false;
};

// What KuvDiagUnwind throws towards the frame it names.
struct KuvDiagUnwinding {
    const void* frame;
};

// Whether the calling thread has a catch frame installed.
int KuvDiagCatchInstalled();

// With a catch frame installed: makes the enclosing frame current, hands `area` to the popped
// frame (the enclosing one also keeps it, sharing its body) and unwinds to it. Without one:
// deletes the area and returns.
void KuvDiagUnwind(CKuvDiagArea* area);

// Called by a raise with no handler frame open: with a catch frame installed, hands it an area
// holding the one condition `code`; otherwise nothing.
void KuvDiagRecord(EKuvErrorCode code);

// With a catch frame installed, hands it an area with the current request context's conditions
// (or, when it has none, the pending code); returns 0 without a catch frame.
int KuvDiagFromContext();

// Inside an open handler frame raises the pending code again; otherwise KuvDiagFromContext.
int KuvDiagRethrowFromContext();

template <class Body>
int CKuvDiagCatchFrame::Run(Body&& body) {
    Install();
    try {
        body();
    } catch (const KuvDiagUnwinding& unwinding) {
        if (!Catches(unwinding.frame)) {
            Uninstall();
            throw;
        }
        return 0;
    } catch (...) {
        Uninstall();
        throw;
    }
    Uninstall();
    return 1;
}
