// CKuvFile, the database driver's file: open modes, whole-byte reads and writes, lines,
// position, size, last-write time, truncation, and byte-range locks retried until a time-out.
//
// Clones share one body (the open file, its line buffer and lock time-out); the last holder to
// let go closes the file. Every operation returns 1 on success and raises its failures:
//   40971  bad arguments (null buffers, a zero or all-ones length or offset, a seek origin
//          other than 0, 1 or 2)
//   40972  an operation on a file that is not open, or an open of one that is
//   40980  end of file: Read got nothing, ReadLine has no further line
//   40981  a byte-range lock was not granted within the lock time-out
//   45090  any other operating-system failure, after KuvRecordOsError recorded the system error
// A raise with no handler frame open returns 0, and so does the operation then. A failed open
// leaves the object closed. A file object serves one thread at a time.
#pragma once

#include <cstdint>

#include "platform/error.h"
#include "sqldriver/runtime/object.h"

class CKuvUcStr;
struct CKuvFileBody;

// Records Win32 error `system_error` through KuvRecordOsError and raises 45090; returns what the
// raise returns (0).
int KuvRaiseOsError(std::uint32_t system_error);
int KuvRaiseOsError(platform::Win32Error system_error);

// Open flags (bits of CKuvFile::Open's flags; clear bits give the other choice).
inline constexpr int kKuvFileReadWrite = 2;  // read and write access (else read only)
inline constexpr int kKuvFileCreate = 4;     // create always, emptying a file there (else open
                                             // an existing file)
inline constexpr int kKuvFileExclusive = 8;  // no sharing (else shared reading and writing);
                                             // the host keeps no share modes, so it is advisory

// Seek origins.
inline constexpr int kKuvSeekStart = 0;
inline constexpr int kKuvSeekEnd = 1;
inline constexpr int kKuvSeekCurrent = 2;

// Lock time-out bounds and default, in seconds.
inline constexpr int kKuvLockTimeoutMin = 1;
inline constexpr int kKuvLockTimeoutMax = 600;
inline constexpr int kKuvLockTimeoutDefault = 30;

// One byte range of LockRanges.
struct KuvFileRange {
    std::uint32_t offset;
    std::uint32_t length;
};

class CKuvFile : public CKuvObject {
  public:
    CKuvFile() = default;
    CKuvFile(const CKuvFile&) = delete;
    CKuvFile& operator=(const CKuvFile&) = delete;
    ~CKuvFile() override;  // closes

    // A new file object sharing this one's body (a closed object when this one is closed).
    CKuvFile* Clone() const override;

    // Opens `name` ("/" or "\" separators, found case-blind) with the flags above. The
    // CKuvUcStr form keeps the name; a null 8-bit name raises 40971.
    int Open(const CKuvUcStr& name, int flags);
    int OpenA(const char* name, int flags);
    // Drops this object's hold on the body; 1, also when it was closed.
    int Close();
    int IsOpen() const { return body_ != nullptr; }

    // Reads exactly n bytes: nothing read raises 40980, fewer than n raises 45090.
    int Read(void* buffer, std::uint32_t n);
    // Reads up to n bytes; `count` receives how many.
    int ReadSome(void* buffer, std::uint32_t n, std::uint32_t* count);
    int Write(const void* bytes, std::uint32_t n);

    // The next line. On the first call the whole file is read into the line buffer (an empty
    // file raises 40980; a last byte 1 to 31 is dropped); a line runs to the next CR, LF or NUL,
    // the run of CR and LF behind it is stepped over, so empty lines are never returned; the
    // text is converted from the default character set. 40980 once no line is left.
    int ReadLine(CKuvUcStr* line);
    // Writes the text in the default character set, then CR LF.
    int WriteLine(const CKuvUcStr& text);

    // Moves the position by `distance` from `origin` (kKuvSeek...).
    int Seek(std::int32_t distance, int origin);
    int SeekTo(std::uint32_t offset);
    int Tell(std::uint32_t* position);
    // The size in bytes; -1 only when raising.
    std::int64_t Size();
    // Last-write time as FILETIME words: time[0] low, time[1] high.
    int Time(std::uint32_t time[2]);
    // Moves the position to `length` and ends the file there.
    int Truncate(std::uint32_t length);

    // Locks one byte range, retrying every 100 ms while another file holds it, for the lock
    // time-out (shortened by QUILL_WAIT_SCALE for tests); then 40981.
    int Lock(std::uint32_t offset, std::uint32_t length);
    int Unlock(std::uint32_t offset, std::uint32_t length);
    // The same at the current position.
    int LockHere(std::uint32_t length);
    int UnlockHere(std::uint32_t length);
    // Locks all ranges together: when one is held elsewhere, the ones taken are released, and
    // after 100 ms all are tried again, under the same time-out. Unlocking goes in reverse
    // order. A null array, a count below 1 or a closed file raises 40971.
    int LockRanges(const KuvFileRange* ranges, int count);
    int UnlockRanges(const KuvFileRange* ranges, int count);
    // The lock time-out in seconds, clamped to 1..600 (30 at open).
    int SetTimeout(int seconds);

  private:
    int OpenPath(const char* path, int flags, const CKuvUcStr* keep_name);
    // The body, raising 40972 (and giving null when that returns) while closed.
    CKuvFileBody* OpenBody();

    CKuvFileBody* body_ = nullptr;
};
