// CKuvIdentifier, an SQL-92 identifier: its text, an optional character-set name, and whether
// it is delimited (quoted).
//
// A regular identifier is kept in upper case; a text that cannot be a regular identifier
// (KuvNeedsDelimiting, keywords.h) makes the identifier delimited by itself, and a delimited
// one keeps its text as given. SQL form (AppendSql):
//   NAME                 a regular identifier
//   "my ""col"""         a delimited one, every double quote doubled
//   _LATIN1"NAME"        with a set name that differs (exactly) from the default set's: "_"
//                        and the set name, then the text quoted
// Packet form: tag 1 the text, tag 2 the set name (16-bit strings, also when empty), tag 3 the
// flag (4-byte integer), in this order; ReadFrom requires exactly that order (else 40972) and
// takes the three as stored.
#pragma once

#include <cstdint>

#include "sqldriver/runtime/object.h"
#include "sqldriver/runtime/ucstr.h"

class CKuvIdentifier : public CKuvObject {
  public:
    CKuvIdentifier() = default;
    explicit CKuvIdentifier(const CKuvUcStr& text);
    explicit CKuvIdentifier(const char* text);  // through the default set
    explicit CKuvIdentifier(const char16_t* text);
    // Both taken as given: not delimited, no case change.
    CKuvIdentifier(const CKuvUcStr& set_name, const CKuvUcStr& text);
    CKuvIdentifier(const CKuvIdentifier& other);
    ~CKuvIdentifier() override;

    CKuvIdentifier& operator=(const CKuvIdentifier& other);
    CKuvIdentifier& operator=(const CKuvUcStr& text);

    // SetDelimited, SetCharSet and SetText in this order.
    void Set(int delimited, const CKuvUcStr& set_name, const CKuvUcStr& text);
    // Stores the flag; 0 upper-cases the text.
    void SetDelimited(int delimited);
    void MarkDelimited() { delimited_ = 1; }
    void SetCharSet(const CKuvUcStr& set_name) { set_name_ = set_name; }
    // Shares the text; a text that needs delimiting sets the flag, and the text of an
    // identifier that is not delimited is upper-cased.
    void SetText(const CKuvUcStr& text);

    const CKuvUcStr& Text() const { return text_; }
    const CKuvUcStr& CharSetName() const { return set_name_; }
    int IsDelimited() const { return delimited_; }
    // The set name's length plus the text's.
    int Length() const { return set_name_.Length() + text_.Length(); }

    // Appends the SQL form to `target`.
    void AppendSql(CKuvUcStr& target) const;

    CKuvObject* Clone() const override;
    void Clear() override;
    std::uint32_t WriteTo(CKuvPacket& packet) override;
    int ReadFrom(CKuvPacket& packet) override;

  private:
    std::int32_t delimited_ = 0;
    CKuvUcStr set_name_;
    CKuvUcStr text_;
};

// The texts compare exactly; set names and flags are not compared.
bool operator==(const CKuvIdentifier& a, const CKuvIdentifier& b);
