// Reading a character set from its definition file (layout in charset.h).
#pragma once

struct KuvCharSet;
class CKuvProfile;

// The set `name` read from the definition file that key `name` of section "Character Sets"
// names (through `profile`, or a CKuvConfig made for the call). Not linked into the registry.
// Raises 40988, 40989, 40990 (each reported first) and the reader's codes, having freed what it
// built; null when the raise returns.
KuvCharSet* KuvReadCharSetFile(const char* name, CKuvProfile* profile);
