// Reading a collation from its definition file (layout in collation.h).
#pragma once

struct KuvCollation;
class CKuvProfile;

// The collation `name` read from the definition file that key `name` of section "Collations"
// names (through `profile`, or a CKuvConfig made for the call). Not linked into the registry.
// Raises 40991, 40992, 40993 (each reported first) and the reader's codes, having freed what it
// built; null when the raise returns.
KuvCollation* KuvReadCollationFile(const char* name, CKuvProfile* profile);
