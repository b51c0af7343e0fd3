// Building a character set from its definition file.
#include "sqldriver/runtime/charset_file.h"

#include "sqldriver/runtime/charset.h"
#include "sqldriver/runtime/definition_file.h"

namespace {

// Builds a KuvCharSet from a definition file: KuvReadCharSetFile hands the shared definition
// reader this file kind's section, error codes and report function, a parser for the messages, and
// KuvFreeCharSet to dispose of a set.
constexpr int kBitmapUnits = 16;
constexpr int kRowUnits = 257;

void report(EKuvErrorCode code, const char* name) {
    KuvReportCharSetError(code, 0, name);
}

const KuvDefinitionKind kCharSetFile = {"Character Sets", kKuvErrCharSetUndefined,
                                        kKuvErrCharSetFileNotFound, kKuvErrCharSetFileInvalid,
                                        report};

// Messages 3 on of the open file into `set`.
void read_charset_definition(CKuvMessageCursor& cursor, KuvCharSet* set) {
    // If the raise returns, each use of this must also end the parse.
    const auto invalid = [&] { KuvRaiseInvalidDefinition(kCharSetFile, set->name); };
    set->kind = cursor.NextByte();
    set->flags = cursor.NextByte();
    const KuvUnits bitmap = cursor.NextUnits();
    if (bitmap.Count() != kBitmapUnits) return invalid();
    for (int i = 0; i < kBitmapUnits; ++i) set->lead_bytes[i] = bitmap[i];
    KuvUnits message = cursor.NextUnits();
    if (set->kind != kKuvCharSetKindDirect && set->kind != 4) {
        // A message of another length ends the rows, and the check after the loop then accepts
        // only the end message.
        for (; message.Count() == kRowUnits; message = cursor.NextUnits()) {
            const unsigned first = message[0];
            if (first > 255) return invalid();
            for (unsigned last = 0; last < 256; ++last) {
                // Unit 0 is the first byte, so codes start at unit 1: in row 0x81, unit 0x41
                // belongs to native 0x8140.
                KuvCharSetMap(set, first << 8 | last, message[static_cast<int>(last) + 1]);
            }
        }
    }
    if (!message.IsEnd()) invalid();
}

}  // namespace

KuvCharSet* KuvReadCharSetFile(const char* name, CKuvProfile* profile) {
    return KuvReadDefinition<KuvCharSet>(kCharSetFile, name, profile, read_charset_definition,
                                         KuvFreeCharSet);
}
