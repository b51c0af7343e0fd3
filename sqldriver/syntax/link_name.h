// The parts of a link name, the name after "@" in a table name that says which server holds the
// table and how to log in there.
//
//   parts@OTHER                      server OTHER, no user, no password
//   parts@"other/kim/se/cret"        server other, user kim, password se/cret
//
// A delimited link name is read character by character: each of the first two "/" moves on to
// the next part, every other character (a third and later "/" too) goes into the current one.
// A regular link name is the server name as a whole. The password is split out here only, for
// the outgoing connection's login; nothing else keeps it.
#pragma once

#include "sqldriver/runtime/ucstr.h"

class CKuvIdentifier;

struct KuvLinkParts {
    CKuvUcStr server;
    CKuvUcStr user;
    CKuvUcStr password;
};

KuvLinkParts KuvSplitLinkName(const CKuvIdentifier& link);
