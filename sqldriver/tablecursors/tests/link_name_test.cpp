// The split of a link name into the server, user and password of its outgoing connection.
#include <gtest/gtest.h>

#include "sqldriver/runtime/identifier.h"
#include "sqldriver/syntax/link_name.h"
#include "sqldriver/tablecursors/tests/recording_service.h"

namespace {

using table_cursor_tests::Native;

// Runs a table of link names through the splitter and compares the three parts. The first two
// slashes separate server, user and password; a part that is absent comes back empty, not as an
// error. The undelimited case goes through the same split.
struct LinkCase {
    const char* text;
    bool delimited;
    const char* server;
    const char* user;
    const char* password;
};

TEST(LinkName, SplitsIntoServerUserAndPassword) {
    const LinkCase cases[] = {
        {"other/kim/secret", true, "other", "kim", "secret"},
        {"other/kim/se/cr/et", true, "other", "kim", "se/cr/et"},  // later "/" stay inside
        {"other/kim/", true, "other", "kim", ""},
        {"other/kim", true, "other", "kim", ""},
        {"other", true, "other", "", ""},
        {"//", true, "", "", ""},
        {"OTHER", false, "OTHER", "", ""},
    };
    for (const LinkCase& c : cases) {
        CKuvIdentifier link;
        link.Set(c.delimited, CKuvUcStr(), CKuvUcStr(c.text));
        const KuvLinkParts parts = KuvSplitLinkName(link);
        // The expectations carry on after a mismatch, so the link text is printed to tell which
        // case of the table failed.
        EXPECT_EQ(Native(parts.server), c.server) << c.text;
        EXPECT_EQ(Native(parts.user), c.user) << c.text;
        EXPECT_EQ(Native(parts.password), c.password) << c.text;
    }
}

}  // namespace
