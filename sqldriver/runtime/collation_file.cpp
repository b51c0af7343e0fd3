// Building a collation from its definition file.
#include "sqldriver/runtime/collation_file.h"

#include <vector>

#include "sqldriver/runtime/collation.h"
#include "sqldriver/runtime/definition_file.h"

namespace {

// Reads a collation out of a definition file in strict message order: the expansion count, the
// weight rows, their end mark, then the expansion table and its end mark. KuvReadCollationFile
// hands read_collation_definition to KuvReadDefinition, which opens the file, allocates the
// collation, supplies the cursor and frees everything with KuvFreeCollation when a step raises.
constexpr int kCollationRowUnits = 257;
constexpr int kMaxExpansions = 127;

const KuvDefinitionKind kCollationFile = {"Collations", kKuvErrCollationUndefined,
                                          kKuvErrCollationFileNotFound, kKuvErrCollationFileInvalid,
                                          KuvReportCollationError};

void read_collation_definition(CKuvMessageCursor& cursor, KuvCollation* collation) {
    const auto invalid = [&] { KuvRaiseInvalidDefinition(kCollationFile, collation->name); };
    const int declared = cursor.NextByte();
    if (declared > kMaxExpansions) return invalid();
    KuvUnits message = cursor.NextUnits();
    // The first message that is not 257 units long ends the rows, and it must then be the end
    // mark.
    for (; message.Count() == kCollationRowUnits; message = cursor.NextUnits()) {
        // KuvCollationSetRow masks the high byte with 0xFF, so without this check a row numbered
        // 256 would replace row 0.
        if (message[0] > 255) return invalid();
        std::uint16_t weights[256];
        message.CopyTo(weights, 1, 256);
        KuvCollationSetRow(collation, message[0], weights);
    }
    if (!message.IsEnd()) return invalid();
    if (declared == 0) return;
    message = cursor.NextUnits();
    if (message.IsEnd()) return;  // no expansions after all
    if (message.Count() < 1) return invalid();
    std::vector<std::uint16_t> table(static_cast<std::size_t>(message.Count()));
    message.CopyTo(table.data(), 0, message.Count());
    // Only an empty source gives 0 here; a table with fewer pairs than declared passes.
    if (!KuvCollationSetExpansions(collation, table.data(), message.Count(), declared)) {
        return invalid();
    }
    if (!cursor.NextUnits().IsEnd()) invalid();
}

}  // namespace

KuvCollation* KuvReadCollationFile(const char* name, CKuvProfile* profile) {
    return KuvReadDefinition<KuvCollation>(kCollationFile, name, profile, read_collation_definition,
                                           KuvFreeCollation);
}
