// CKuvColumnDesc, the description of one column of a table or result: its name, its type (a
// value object whose class and attributes give the type; its contents do not matter), whether it
// may be NULL, whether it is taken directly from a table, its default value, a second name and
// its ordinal position.
//
// Full packet form (WriteTo), every integer a 4-byte item:
//   0 = 257, first; 1 = 0 and the name's items (when the name is not empty); 2 nullable (when
//   not 1); 3 direct (when not 1); 5 = 0 and the second name's items (when not empty); 6 the
//   ordinal (when not 0); 10, 11, 12 the type value (value_factory.h: type code, sub-code,
//   marker and the value's full form; when there is a type value whose code is not 0); 20, 21,
//   22 the default value the same way; 0xFFFF = 0, last.
// Short form (WriteTo2): {0, 257}; {12, 0} and the type value's short form when there is one;
// {0xFFFF, 0}. Reading it hands item 12 to the type value the descriptor holds already.
// ReadFrom and ReadFrom2 require {0, 257} first (else 40972) and skip ids they do not know.
#pragma once

#include <cstdint>

#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/object.h"

class CKuvValue;

class CKuvColumnDesc : public CKuvObject {
  public:
    CKuvColumnDesc() = default;  // no name or type, nullable, direct, ordinal 0
    explicit CKuvColumnDesc(const CKuvIdentifier& name);
    CKuvColumnDesc(const CKuvIdentifier& name, const CKuvValue* type);  // Init (name, type)
    CKuvColumnDesc(const CKuvIdentifier& name, const CKuvIdentifier& second_name);
    CKuvColumnDesc(const CKuvColumnDesc& other);
    CKuvColumnDesc& operator=(const CKuvColumnDesc&) = delete;
    ~CKuvColumnDesc() override;

    // Clear, then the name, a clone of the type, no default, ordinal 0, nullable and direct 1.
    void Init(const CKuvIdentifier& name, const CKuvValue* type);

    void SetName(const CKuvIdentifier& name) { name_ = name; }
    CKuvIdentifier& GetName() { return name_; }
    const CKuvIdentifier& GetName() const { return name_; }
    // Deletes the type value and stores a clone of `type` (none for null).
    void SetType(const CKuvValue* type);
    CKuvValue* GetType() const { return type_; }
    void SetNullable(std::int32_t nullable) { nullable_ = nullable; }
    std::int32_t GetNullable() const { return nullable_; }
    void SetDirectColumn(std::int32_t direct) { direct_ = direct; }
    std::int32_t GetDirectColumn() const { return direct_; }
    // Stores a clone of `value` in place of the default held; null changes nothing.
    void SetDefault(const CKuvValue* value);
    CKuvValue* GetDefault() const { return default_; }
    void SetSecondName(const CKuvIdentifier& name) { second_name_ = name; }
    const CKuvIdentifier& GetSecondName() const { return second_name_; }
    void SetOrdinal(std::int32_t ordinal) { ordinal_ = ordinal; }
    std::int32_t GetOrdinal() const { return ordinal_; }

    // The collation of a character type value (by name); nothing for another type.
    void SetTypeCollation(const CKuvUcStr& name);
    // The character type value's collation name, else null.
    const CKuvUcStr* GetTypeCollationName() const;
    // The type value's Assign (value), when there are both: its result, else 0.
    int AssignValue(const CKuvValue* value);
    // Names, flags, ordinal and clones of the other's type and default values; nothing on
    // itself.
    void Assign(const CKuvColumnDesc& other);

    CKuvColumnDesc* Clone() const override { return new CKuvColumnDesc(*this); }
    // Deletes the type and default values, empties both names, nullable and direct 1,
    // ordinal 0.
    void Clear() override;
    std::uint32_t WriteTo(CKuvPacket& packet) override;
    int ReadFrom(CKuvPacket& packet) override;
    std::uint32_t WriteTo2(CKuvPacket& packet) override;
    int ReadFrom2(CKuvPacket& packet) override;

  private:
    CKuvIdentifier name_;
    CKuvValue* type_ = nullptr;
    std::int32_t nullable_ = 1;
    std::int32_t direct_ = 1;
    CKuvValue* default_ = nullptr;
    CKuvIdentifier second_name_;
    std::int32_t ordinal_ = 0;
};
