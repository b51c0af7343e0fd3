// The items of the value and row areas (descriptor_areas.h): CKuvAreaItem, their common base,
// CKuvParamMessage, a dynamic parameter (name, mode, value), and CKuvRowItem, one column of a
// fetched row.
//
// Every item has a reference word: the value object it stands for in the area's value form.
// It never leaves the process, so it is a pointer here; a parameter item's is owned by its area
// once the area has read values, a row item's always by its row area.
//
// Packet blocks (every integer a 4-byte item; "marker" is an item with value 0 followed by a
// nested block):
//   item    parameter, first form             row item, first form     row item, second form
//   0       257, first                        257, first               257, first
//   2       marker, the name's items (when
//           the name is not empty)
//   3       the mode (when not 1)
//   10      the value's type code (when there is a value whose code is not 0)   the same
//   11      its datetime code (type 9) or interval code (type 10)               the same
//   12      marker, the value's full form (with item 10)                        the same
//                                                                       marker, the value's
//                                                                       short form (when
//                                                                       there is a value)
//   0xFFFF  end (value 0)                     the same                 the same
// ReadFrom requires {0, 257} first (else 40972) and skips ids it does not know; item 10 makes
// a new value through KuvReadValue. The short form carries no type: the row item must already
// hold a value of the right type, which reads its data in place.
#pragma once

#include <cstdint>

#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/object.h"

class CKuvValue;
class CKuvColumnDesc;

class CKuvAreaItem : public CKuvObject {
  public:
    // Copies the word into `out` when given; 1 when the word is set, else 0.
    virtual int Reference(CKuvValue** out) const;
    // Stores the word: 1.
    virtual int SetReference(CKuvValue* value);

  protected:
    CKuvValue* reference_ = nullptr;
};

class CKuvParamMessage : public CKuvAreaItem {
  public:
    CKuvParamMessage() = default;
    CKuvParamMessage(const CKuvParamMessage&) = delete;
    CKuvParamMessage& operator=(const CKuvParamMessage&) = delete;
    ~CKuvParamMessage() override;  // deletes the value

    // Stores the word only while the item has a value (else 0).
    int SetReference(CKuvValue* value) override;

    int SetName(const CKuvIdentifier& name);
    int SetMode(std::int32_t mode);
    // Stores a clone of `value` (none for null) in place of the value held. 1.
    int SetValue(const CKuvValue* value);
    const CKuvIdentifier& Name() const { return name_; }
    std::int32_t Mode() const { return mode_; }
    CKuvValue* Value() const { return value_; }

    CKuvObject* Clone() const override { return nullptr; }  // items are not cloned
    void Clear() override;                                  // deletes the value
    std::uint32_t WriteTo(CKuvPacket& packet) override;
    int ReadFrom(CKuvPacket& packet) override;

  private:
    CKuvIdentifier name_;
    CKuvValue* value_ = nullptr;
    std::int32_t mode_ = 1;
};

class CKuvRowItem : public CKuvAreaItem {
  public:
    // Stores the word only when the descriptor item is set (else 0).
    int SetReference(CKuvValue* value) override;

    // The descriptor item the row item was built from (not owned).
    void SetSource(const CKuvColumnDesc* source) { source_ = source; }
    const CKuvColumnDesc* Source() const { return source_; }

    std::uint32_t WriteTo(CKuvPacket& packet) override;
    int ReadFrom(CKuvPacket& packet) override;
    std::uint32_t WriteTo2(CKuvPacket& packet) override;
    int ReadFrom2(CKuvPacket& packet) override;

  private:
    const CKuvColumnDesc* source_ = nullptr;
};
