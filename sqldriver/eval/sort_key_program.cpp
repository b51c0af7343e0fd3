// The row layout: building the instructions and comparing one column of two packed rows.
#include "sqldriver/eval/sort_key_program.h"

#include "sqldriver/eval/row_packing.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/node.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/column_list.h"
#include "sqldriver/types/value.h"

namespace {

// The class a column of type `type` packs as, pass by pass in header order (0: none).
int PackOpOf(const CKuvValue& type, int pass) {
    switch (pass) {
        // Each pass tests one value class, so the pass number, not the value of the op, decides
        // where a column lands in the header. Day-time intervals have op 3 but are placed in pass
        // 3, after all datetimes.
        case 0:
            return type.IsNumeric() ? kKuvPackNumeric : 0;
        case 1:
            return type.IsYearMonthInterval() ? kKuvPackYearMonth : 0;
        case 2:
            if (!type.IsDatetime()) return 0;
            switch (type.GetDatetimeCode()) {
                case kKuvDate:
                    return kKuvPackDate;
                case kKuvTime:
                // Both kinds of time share one op, and any datetime code other than date and time
                // packs as a timestamp.
                case kKuvTimeWithZone:
                    return kKuvPackTime;
                default:
                    return kKuvPackTimestamp;
            }
        case 3:
            return type.IsDayTimeInterval() ? kKuvPackDayTime : 0;
        case 4:
            return type.IsCharString() ? kKuvPackText : 0;
        default:
            return type.IsBitString() ? kKuvPackBits : 0;
    }
}
constexpr int kPackPasses = 6;

// The most variable bytes a value of the type takes.
int LargestData(const CKuvValue& type, int op) {
    // A text of length 10 counts 2 * 10 + 2 = 22 bytes.
    if (op == kKuvPackText) return 2 * type.GetLength() + 2;
    if (op == kKuvPackBits) {
        // Bits are rounded up to whole bytes and then to an even count: 17 bits give (17 + 7) / 8
        // = 3 bytes, and the odd 3 becomes 4.
        const int bytes = (type.GetLength() + 7) / 8;
        return bytes + (bytes & 1);
    }
    return 0;
}

}  // namespace

struct CKuvSortKeyProgram::Body : CKuvObject {
    CKuvUcStr table_name;
    int header_size = 0;
    std::vector<KuvRowInstruction> instructions;
    // Counts the handles that point here; it starts at 1 for the handle that creates the body.
    int references = 1;
};

CKuvSortKeyProgram::CKuvSortKeyProgram() {
    // A failed allocation is absorbed and leaves body_ null, which is why the other methods test
    // it and then answer 0 columns and a 0 header.
    KuvTry([&] { body_ = new Body; });
}

CKuvSortKeyProgram::CKuvSortKeyProgram(const CKuvSortKeyProgram& other)
    : CKuvObject(other), body_(other.body_) {
    if (body_) ++body_->references;
}

CKuvSortKeyProgram::~CKuvSortKeyProgram() {
    if (body_ && --body_->references == 0) delete body_;
}

int CKuvSortKeyProgram::Define(const CKuvUcStr& table_name, const CKuvColumnList& columns) {
    // A shared body also describes rows packed through the other handles, so redefining it would
    // make their offsets wrong.
    if (!body_ || body_->references != 1) return 0;
    body_->table_name.Free();
    Build(columns);
    body_->table_name = table_name;
    return 1;
}

void CKuvSortKeyProgram::Build(const CKuvColumnList& columns) {
    body_->instructions.clear();
    body_->header_size = 0;
    const int count = columns.GetCount();
    for (int i = 0; i < count; ++i) {
        const CKuvValue* type = columns.GetColumn(i).GetType();
        const int code = type ? type->GetTypeCode() : 0;
        // All types are checked before any instruction is built. A refused list therefore leaves
        // the layout with no columns and header size 0, and the loops below can dereference
        // GetType() without a test.
        if (code == kKuvTypeRow || code == kKuvTypeNamedBinary || code == 0) {
            KuvRaise(kKuvErrFeatureNotSupported);
            return;
        }
    }
    // Built in a local vector and moved in at the end, so a raise on the way leaves the body empty
    // instead of half defined.
    std::vector<KuvRowInstruction> instructions(static_cast<std::size_t>(count));
    int offset = 0;
    // Offsets are given out in pass order while instructions stay indexed by column. For columns
    // text, numeric, text, pass 0 puts column 1 at offset 0; pass 4 puts column 0 right behind
    // that numeric slot and column 2 one text slot further.
    for (int pass = 0; pass < kPackPasses; ++pass) {
        for (int i = 0; i < count; ++i) {
            KuvRowInstruction& instruction = instructions[static_cast<std::size_t>(i)];
            const CKuvValue& type = *columns.GetColumn(i).GetType();
            // A column placed by an earlier pass is skipped, so it gets one slot only.
            const int op = instruction.op == kKuvPackNone ? PackOpOf(type, pass) : 0;
            if (op == 0) continue;
            instruction.op = static_cast<std::uint16_t>(op);
            instruction.offset = static_cast<std::uint16_t>(offset);
            instruction.largest_data = LargestData(type, op);
            if (op == kKuvPackText) {
                const auto& text = static_cast<const CKuvCharString&>(type);
                instruction.charset = text.GetCharacterSetName();
                instruction.collation = text.GetCollation();
                instruction.derivation = text.GetDerivation();
            }
            offset += KuvSlotSize(op);
        }
    }
    body_->instructions = std::move(instructions);
    // After the last pass the running offset is the end of the last slot, which is the header
    // size.
    body_->header_size = offset;
}

int CKuvSortKeyProgram::GetColumnCount() const {
    return body_ ? static_cast<int>(body_->instructions.size()) : 0;
}

int CKuvSortKeyProgram::GetHeaderSize() const {
    return body_ ? body_->header_size : 0;
}

int CKuvSortKeyProgram::GetLargestRowSize() const {
    int size = GetHeaderSize();
    for (int i = 0; i < GetColumnCount(); ++i) size += GetInstruction(i)->largest_data;
    return size;
}

const KuvRowInstruction* CKuvSortKeyProgram::GetInstruction(int i) const {
    if (i < 0 || i >= GetColumnCount()) return nullptr;
    return &body_->instructions[static_cast<std::size_t>(i)];
}

// Comparing ops is enough to know that the offsets match too: each op comes from one pass and its
// slot size depends on the op alone. Lengths and collations may still differ.
int CKuvSortKeyProgram::HasSameOps(const CKuvSortKeyProgram& other) const {
    if (GetColumnCount() != other.GetColumnCount()) return 0;
    for (int i = 0; i < GetColumnCount(); ++i) {
        if (GetInstruction(i)->op != other.GetInstruction(i)->op) return 0;
    }
    return 1;
}

int CKuvSortKeyProgram::CompareRows(const std::uint8_t* a, const std::uint8_t* b, int i,
                                    KuvCompareRoutine routine) const {
    const KuvRowInstruction* instruction = GetInstruction(i);
    // A column outside the layout compares as equal.
    if (!instruction) return 0;
    const KuvCollation* collation =
        routine.from_layout ? instruction->collation : routine.collation;
    // Both rows must be packed by this layout, since one offset serves for both.
    return KuvCompareSlots(instruction->op, a, instruction->offset, b, instruction->offset,
                           collation);
}
