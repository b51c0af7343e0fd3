// CKuvIdentifier: setting its parts, its SQL form and its packet form.
#include "sqldriver/runtime/identifier.h"

#include <string>

#include "sqldriver/runtime/charset.h"
#include "sqldriver/runtime/keywords.h"
#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/raise.h"

namespace {

// The ids are written into packets, so a number changed here makes packets written before
// unreadable. WriteTo and ReadFrom must keep to the same order.
enum Tag : std::uint16_t { kTagText = 1, kTagSetName = 2, kTagDelimited = 3 };

// Moves to the next item: true when it has id `tag`, else raises 40972.
bool expect(CKuvPacket& packet, std::uint16_t tag) {
    // Next both advances and reports the id, so each call uses up one item, and a Get call has to
    // follow before the next expect.
    if (packet.Next() == tag) return true;
    KuvRaise(kKuvErrInternal);
    return false;
}

}  // namespace

CKuvIdentifier::CKuvIdentifier(const CKuvUcStr& text) {
    SetText(text);
}
CKuvIdentifier::CKuvIdentifier(const char* text) {
    SetText(CKuvUcStr(text));
}
CKuvIdentifier::CKuvIdentifier(const char16_t* text) {
    SetText(CKuvUcStr(text));
}
CKuvIdentifier::CKuvIdentifier(const CKuvUcStr& set_name, const CKuvUcStr& text)
    : set_name_(set_name), text_(text) {}
CKuvIdentifier::CKuvIdentifier(const CKuvIdentifier& other)
    : CKuvObject(other),
      delimited_(other.delimited_),
      set_name_(other.set_name_),
      text_(other.text_) {}
CKuvIdentifier::~CKuvIdentifier() = default;

CKuvIdentifier& CKuvIdentifier::operator=(const CKuvIdentifier& other) {
    if (this == &other) return *this;
    delimited_ = other.delimited_;
    set_name_ = other.set_name_;
    text_ = other.text_;
    return *this;
}

CKuvIdentifier& CKuvIdentifier::operator=(const CKuvUcStr& text) {
    SetText(text);
    return *this;
}

// The flag goes first because SetText reads it to decide on the case: Set(1, set, "abc") keeps
// abc, Set(0, set, "abc") stores ABC. A text such as "a b" turns a 0 back into 1 and stays as
// given.
void CKuvIdentifier::Set(int delimited, const CKuvUcStr& set_name, const CKuvUcStr& text) {
    SetDelimited(delimited);
    SetCharSet(set_name);
    SetText(text);
}

void CKuvIdentifier::SetDelimited(int delimited) {
    delimited_ = delimited;
    // The folding is done in place, so setting the flag again later does not bring the old case
    // back.
    if (delimited == 0) text_.ToUpper();
}

void CKuvIdentifier::SetText(const CKuvUcStr& text) {
    // The flag is only ever raised here. After "a b" a later SetText("name") still finds it at 1
    // and keeps the lower case, until SetDelimited(0) or Clear resets it.
    if (KuvNeedsDelimiting(text)) delimited_ = 1;
    text_ = text;
    if (delimited_ != 1) text_.ToUpper();
}

void CKuvIdentifier::AppendSql(CKuvUcStr& target) const {
    bool quoted = delimited_ != 0;
    if (set_name_.Length() > 0 && set_name_.Compare(KuvDefaultCharSetName()) != 0) {
        target.AppendChar(u'_');
        target.AppendStr(set_name_);
        // The set name is followed by a quoted text in this form, so a regular identifier gets
        // quotes too.
        quoted = true;
    }
    if (!quoted) {
        target.AppendStr(text_);
        return;
    }
    target.AppendChar(u'"');
    for (int i = 0; i < text_.Length(); ++i) {
        const char16_t unit = text_.Data()[i];
        if (unit == u'"') target.AppendChar(unit);
        target.AppendChar(unit);
    }
    target.AppendChar(u'"');
}

CKuvObject* CKuvIdentifier::Clone() const {
    return new CKuvIdentifier(*this);
}

void CKuvIdentifier::Clear() {
    delimited_ = 0;
    set_name_.Free();
    text_.Free();
}

std::uint32_t CKuvIdentifier::WriteTo(CKuvPacket& packet) {
    packet.PutUcStr(kTagText, text_);
    packet.PutUcStr(kTagSetName, set_name_);
    packet.PutLong(kTagDelimited, delimited_);
    return packet.Size();
}

int CKuvIdentifier::ReadFrom(CKuvPacket& packet) {
    if (!expect(packet, kTagText)) return 0;
    const CKuvUcStr text = packet.GetUcStr();
    if (!expect(packet, kTagSetName)) return 0;
    const CKuvUcStr set_name = packet.GetUcStr();
    if (!expect(packet, kTagDelimited)) return 0;
    std::int32_t delimited = 0;
    // Everything is read into locals up to here, so a packet with a wrong or missing item leaves
    // the identifier as it was.
    if (!packet.GetLong(&delimited)) return KuvRaise(kKuvErrInternal);
    text_ = text;
    set_name_ = set_name;
    delimited_ = delimited;
    return 1;
}

// A delimited "ABC" equals the regular identifier abc, which is stored as ABC, while a delimited
// "abc" does not.
bool operator==(const CKuvIdentifier& a, const CKuvIdentifier& b) {
    return a.Text().Compare(b.Text()) == 0;
}
