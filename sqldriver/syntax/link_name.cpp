// The split of a link name into server, user and password.
#include "sqldriver/syntax/link_name.h"

#include "sqldriver/runtime/identifier.h"

// Reads a delimited name in one pass, appending each character to the part an index selects.
KuvLinkParts KuvSplitLinkName(const CKuvIdentifier& link) {
    KuvLinkParts parts;
    if (!link.IsDelimited()) {
        parts.server = link.Text();
        return parts;
    }
    CKuvUcStr* const order[] = {&parts.server, &parts.user, &parts.password};
    int part = 0;
    const CKuvUcStr& text = link.Text();
    for (int i = 0; i < text.Length(); ++i) {
        const char16_t unit = *text.At(i);
        // The bound keeps `part` within the three entries of `order`; "x//y" gives server x, an
        // empty user and password y.
        if (unit == u'/' && part < 2) {
            ++part;
        } else {
            order[part]->AppendChar(unit);
        }
    }
    return parts;
}
