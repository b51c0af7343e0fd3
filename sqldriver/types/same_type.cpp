// Whether two values are of one type.
#include "sqldriver/types/same_type.h"

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/value.h"

// Type code and type name must agree, and for two character strings the character set and
// collation as well, which are compared separately from the name.
int KuvIsSameType(const CKuvValue& a, const CKuvValue& b) {
    if (a.GetTypeCode() != b.GetTypeCode()) return 0;
    CKuvUcStr a_name, b_name;
    a.GetTypeName(a_name);
    b.GetTypeName(b_name);
    if (a_name.Compare(b_name) != 0) return 0;
    const auto* a_text = dynamic_cast<const CKuvCharString*>(&a);
    const auto* b_text = dynamic_cast<const CKuvCharString*>(&b);
    // Two values that are not character strings match on code and name alone; if just one is a
    // character string, they differ.
    if (!a_text || !b_text) return !a_text && !b_text;
    return a_text->GetCharacterSet() == b_text->GetCharacterSet() &&
           a_text->GetCollation() == b_text->GetCollation();
}
