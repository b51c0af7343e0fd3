// CKuvRequestContext, the request context that the service makes current around each request:
// the runtime's context (sqldriver/runtime/request_context.h: fields, texts, conditions and
// their packet form) with its three descriptor areas (descriptor_areas.h).
//
// Which areas a reply carries (WriteTo), by the command code and the statement code:
//   item 10, the descriptor area (first form)   command 39 or 1, statement 42 or 18, area not
//                                               empty
//   item 11, the value area, form 1             command 39 with a statement code, or command 1
//                                               with statement 18; area not empty
//   item 11, the value area, form 0             statement 0 and command 34 or 38; area not empty
//   item 12, the row area (second form)         command 35 with statement 18, or command 34
//                                               with statement 42; area present
// Reading: 10 drops the row area, makes the descriptor area when missing and reads it; 11 makes
// the value area when missing and reads it; 12 builds the row area from the descriptor area
// when missing and reads its second form.
#pragma once

#include "sqldriver/runtime/request_context.h"

class CKuvDDA;
class CKuvValueArea;
class CKuvRowArea;

class CKuvRequestContext : public CKuvRequestContextBase {
  public:
    CKuvRequestContext() = default;                                 // no body
    CKuvRequestContext(const CKuvRequestContext& other) = default;  // shares the body
    CKuvRequestContext& operator=(const CKuvRequestContext& other) = default;
    ~CKuvRequestContext() override = default;

    // A descriptor area of `count` items (1..1000, else 40971) replaces the one held, and the
    // row area built from that goes; 40979 without a body. 1.
    int CreateDescArea(int count) override;
    // Item i (40977 out of range); 40979 without the area.
    CKuvColumnDesc* DescAreaItem(int i) override;
    int DescAreaCount() const override;
    int CreateValueArea(int count) override;
    CKuvParamMessage* ValueAreaItem(int i) override;
    int ValueAreaCount() const override;
    // Item i's SetName (40977 out of range, 40979 without the area).
    int SetValueAreaName(int i, const CKuvIdentifier& name) override;
    const CKuvIdentifier* ValueAreaName(int i) override;
    CKuvValue* ValueAreaType(int i) override;
    int ValueAreaMode(int i) override;
    CKuvValue* ValueAreaData(int i) override;
    int DescribeValueAreaItem(int i, const CKuvValue* type, int mode) override;
    // 1 when built, 0 when the row area exists already; 40972 without a body, 40979 without a
    // descriptor area, 40972 when a descriptor has no type value.
    int BuildRowArea() override;
    CKuvRowItem* RowArea(int i) override;
    int RowAreaCount() const override;

    // Deletes the descriptor, value and row areas (a freed statement's areas must not reach the
    // next request); nothing without a body.
    void DeleteAreas();

    // The areas themselves (owned by the shared body), or null.
    CKuvDDA* GetDescArea() const;
    CKuvValueArea* GetValueArea() const;
    CKuvRowArea* GetRowArea() const;

    CKuvRequestContext* Clone() const override;

  protected:
    void WriteAreas(CKuvPacket& packet) override;
    void ReadArea(std::uint16_t id, CKuvPacket& packet) override;
};
