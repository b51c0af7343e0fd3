// CKuvParseMemo, what one parse remembers of its look-ahead: the attempts that failed, by the
// alternative tried and the token position it was tried at, each with the code it failed with,
// so that no failed attempt is ever repeated within the parse (which keeps nested look-ahead
// linear instead of exponential); and the count of attempts actually made.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "sqldriver/runtime/error_codes.h"

class CKuvParseMemo {
  public:
    void Clear();

    // The code the attempt `alternative` at `position` failed with, or 0 when none did.
    EKuvErrorCode FailedWith(int alternative, int position) const;
    void RecordFailure(int alternative, int position, EKuvErrorCode code);

    // Counts an attempt that is run (not one answered from the memo).
    void CountAttempt() { ++attempts_; }
    int Attempts() const { return attempts_; }

  private:
    static std::uint64_t Key(int alternative, int position);

    std::unordered_map<std::uint64_t, EKuvErrorCode> failed_;
    int attempts_ = 0;
};
