// The memo of failed look-ahead attempts.
#include "sqldriver/parser/parse_memo.h"

// Stores failed attempts in a hash map under one packed integer key.
void CKuvParseMemo::Clear() {
    failed_.clear();
    attempts_ = 0;
}

// The casts through uint32_t stop a negative position from sign-extending over the alternative's
// half. Alternative 2 at position 5 gives 0x200000005.
std::uint64_t CKuvParseMemo::Key(int alternative, int position) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(alternative)) << 32) |
           static_cast<std::uint32_t>(position);
}

EKuvErrorCode CKuvParseMemo::FailedWith(int alternative, int position) const {
    const auto found = failed_.find(Key(alternative, position));
    return found == failed_.end() ? 0 : found->second;
}

void CKuvParseMemo::RecordFailure(int alternative, int position, EKuvErrorCode code) {
    failed_[Key(alternative, position)] = code;
}
