// CKuvFile over platform::File: the body shared by clones, reads and lines, locks with retries.
#include "sqldriver/runtime/file.h"

#include <cstring>
#include <new>

#include "platform/file.h"
#include "platform/file_lock.h"
#include "platform/thread.h"
#include "platform/wait_scale.h"
#include "sqldriver/runtime/error_codes.h"
#include "sqldriver/runtime/heap.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"

// What clones of one file share.
struct CKuvFileBody {
    CKuvUcStr name;               // kept only by the CKuvUcStr form of Open
    // Filled once and kept until the body is released, so bytes written to the file after the
    // first ReadLine do not appear in later lines.
    char* lines = nullptr;        // the whole file and a NUL, after the first ReadLine
    std::uint32_t line_size = 0;  // bytes in `lines` before the NUL
    // Shared like the rest of the body: clones calling ReadLine in turn each get the next line,
    // not the same one.
    std::uint32_t cursor = 0;     // where the next line begins
    std::int32_t refs = 1;
    platform::File file;
    int timeout_seconds = kKuvLockTimeoutDefault;
};

namespace {

constexpr std::uint32_t kAllOnes = 0xFFFFFFFFu;

platform::SeekOrigin OriginOf(int origin) {
    switch (origin) {
        case kKuvSeekEnd:
            return platform::SeekOrigin::kEnd;
        case kKuvSeekCurrent:
            return platform::SeekOrigin::kCurrent;
        default:
            return platform::SeekOrigin::kBegin;
    }
}

// Lock, Unlock and LockRanges share this test, so a range that one refuses is refused by the
// others too.
bool BadRange(std::uint32_t offset, std::uint32_t length) {
    return offset == kAllOnes || length == 0 || length == kAllOnes;
}

// The body lives in KuvMemAlloc storage built with placement new, so its destructor is called by
// hand before the block is freed; plain delete would not match the allocation.
void ReleaseBody(CKuvFileBody* body) {
    if (--body->refs > 0) return;
    KuvMemFree(body->lines);
    body->~CKuvFileBody();
    KuvMemFree(body);
}

}  // namespace

int KuvRaiseOsError(std::uint32_t system_error) {
    // The system error has to be recorded first, because the raise may leave this function and
    // carries only the general code 45090.
    KuvRecordOsError(system_error);
    return KuvRaise(kKuvErrOperatingSystem);
}

int KuvRaiseOsError(platform::Win32Error system_error) {
    return KuvRaiseOsError(static_cast<std::uint32_t>(system_error));
}

CKuvFile::~CKuvFile() {
    Close();
}

CKuvFile* CKuvFile::Clone() const {
    auto* copy = new CKuvFile();
    if (copy && body_) {
        // The clone takes a counted hold on the same open file, so position, line cursor and lock
        // time-out are common to both objects.
        copy->body_ = body_;
        ++body_->refs;
    }
    return copy;
}

int CKuvFile::Open(const CKuvUcStr& name, int flags) {
    const int size = name.NativeLength() + 1;
    char* path = static_cast<char*>(KuvMemAlloc(static_cast<std::uint32_t>(size)));
    if (!path) return 0;
    int done = 0;
    // KuvTry holds back a raise long enough to free the path buffer; the pending code is then
    // raised again for the caller. The same pattern protects the buffers in ReadLine and
    // WriteLine.
    const int ran = KuvTry([&] {
        name.ToNative(path, size);
        done = OpenPath(path, flags, &name);
    });
    KuvMemFree(path);
    if (!ran) return KuvRaise(KuvErrorCode());
    return done;
}

int CKuvFile::OpenA(const char* name, int flags) {
    if (!name) return KuvRaise(kKuvErrInvalidArguments);
    return OpenPath(name, flags, nullptr);
}

int CKuvFile::OpenPath(const char* path, int flags, const CKuvUcStr* keep_name) {
    // An open object has to be closed first; replacing body_ here would lose its hold on the old
    // body.
    if (body_) return KuvRaise(kKuvErrInternal);
    const auto access = (flags & kKuvFileReadWrite) ? platform::FileAccess::kReadWrite
                                                    : platform::FileAccess::kRead;
    const auto disposition = (flags & kKuvFileCreate) ? platform::Disposition::kCreateAlways
                                                      : platform::Disposition::kOpenExisting;
    const unsigned share = (flags & kKuvFileExclusive)
                               ? platform::kShareNone
                               : platform::kShareRead | platform::kShareWrite;
    auto file = platform::File::open(path, access, disposition, share);
    if (!file) return KuvRaiseOsError(file.error());
    void* storage = KuvMemAlloc(sizeof(CKuvFileBody));
    if (!storage) return 0;
    auto* body = new (storage) CKuvFileBody();
    body->file = std::move(*file);
    if (keep_name) body->name = *keep_name;
    // body_ is set only after everything else has succeeded, which is what leaves the object
    // closed after a failed open.
    body_ = body;
    return 1;
}

int CKuvFile::Close() {
    if (body_) {
        CKuvFileBody* body = body_;
        // The hold is dropped before the release, so a second Close, such as the destructor's
        // after an explicit one, finds nothing to do.
        body_ = nullptr;
        ReleaseBody(body);
    }
    return 1;
}

// Callers must test the result: with no handler frame open KuvRaise returns, and the null then
// makes the operation return its failure value.
CKuvFileBody* CKuvFile::OpenBody() {
    if (!body_) KuvRaise(kKuvErrInternal);
    return body_;
}

int CKuvFile::Read(void* buffer, std::uint32_t n) {
    std::uint32_t count = 0;
    if (!ReadSome(buffer, n, &count)) return 0;
    // With 40 bytes left, a Read of 100 gets 40 and raises 45090; the next one gets 0 and raises
    // 40980. A request for 0 bytes succeeds even at the end of the file.
    if (count == 0 && n > 0) return KuvRaise(kKuvErrEndOfFile);
    if (count < n) return KuvRaise(kKuvErrOperatingSystem);
    return 1;
}

int CKuvFile::ReadSome(void* buffer, std::uint32_t n, std::uint32_t* count) {
    CKuvFileBody* body = OpenBody();
    if (!body) return 0;
    if (!buffer || !count) return KuvRaise(kKuvErrInvalidArguments);
    auto read = body->file.read(buffer, n);
    if (!read) return KuvRaiseOsError(read.error());
    *count = static_cast<std::uint32_t>(*read);
    return 1;
}

int CKuvFile::Write(const void* bytes, std::uint32_t n) {
    CKuvFileBody* body = OpenBody();
    if (!body) return 0;
    if (!bytes) return KuvRaise(kKuvErrInvalidArguments);
    auto written = body->file.write(bytes, n);
    if (!written) return KuvRaiseOsError(written.error());
    return 1;
}

// Works in two stages: the first call loads the whole file into the shared body, and each call
// then cuts one line out of that buffer at the cursor. The first call also leaves the file
// position at the end of the data read, which matters to callers mixing it with Read or Write.
int CKuvFile::ReadLine(CKuvUcStr* line) {
    CKuvFileBody* body = OpenBody();
    if (!body) return 0;
    if (!line) return KuvRaise(kKuvErrInvalidArguments);
    if (!body->lines) {
        const std::int64_t size = Size();
        if (size < 0) return 0;
        if (size == 0) return KuvRaise(kKuvErrEndOfFile);
        // The limit keeps bytes + 1, with its room for the terminator, from wrapping round to 0 in
        // 32 bits.
        if (size >= kAllOnes) return KuvRaise(kKuvErrInsufficientMemory);
        const auto bytes = static_cast<std::uint32_t>(size);
        char* buffer = static_cast<char*>(KuvMemAlloc(bytes + 1));
        if (!buffer) return 0;
        if (!KuvTry([&] {
                SeekTo(0);
                Read(buffer, bytes);
            })) {
            // The buffer is not yet attached to the body, so after a failed load it is freed here
            // and the next ReadLine tries the load afresh.
            KuvMemFree(buffer);
            return KuvRaise(KuvErrorCode());
        }
        const auto last = static_cast<unsigned char>(buffer[bytes - 1]);
        // The four bytes "abc" and LF give a line_size of 3. Only one byte is dropped; a CR left
        // before it is handled as a line end below.
        body->line_size = (last >= 1 && last <= 31) ? bytes - 1 : bytes;
        buffer[body->line_size] = '\0';
        body->lines = buffer;
        body->cursor = 0;
    }
    auto is_line_end = [](char c) { return c == '\r' || c == '\n'; };
    char* text = body->lines;
    std::uint32_t at = body->cursor;
    while (at < body->line_size && is_line_end(text[at])) ++at;
    if (at >= body->line_size) {
        body->cursor = at;
        return KuvRaise(kKuvErrEndOfFile);
    }
    // For "ab", CR, LF, CR, LF, "cd" the first line spans 0 to 2; the steps below pass the CR at 2
    // and then the line ends at 3 to 5, leaving the cursor at 6 for "cd".
    const std::uint32_t start = at;
    while (at < body->line_size && text[at] != '\0' && !is_line_end(text[at])) ++at;
    const std::uint32_t end = at;
    // Steps over the character that ended the line. This is needed for a NUL, which the loop after
    // it does not skip.
    if (at < body->line_size) ++at;
    while (at < body->line_size && is_line_end(text[at])) ++at;
    // The cursor moves before the text is converted, so a line whose conversion fails is not
    // offered again.
    body->cursor = at;
    return line->AssignN(text + start, static_cast<int>(end - start));
}

int CKuvFile::WriteLine(const CKuvUcStr& text) {
    if (!OpenBody()) return 0;
    // Three bytes beyond the text leave room for CR, LF and the terminator. For "abc" the buffer
    // has 6 bytes and 5 are written, the CR taking the place after the last character.
    const int size = text.NativeLength() + 3;
    char* bytes = static_cast<char*>(KuvMemAlloc(static_cast<std::uint32_t>(size)));
    if (!bytes) return 0;
    const int ran = KuvTry([&] {
        const int length = text.ToNative(bytes, size);
        bytes[length] = '\r';
        bytes[length + 1] = '\n';
        Write(bytes, static_cast<std::uint32_t>(length + 2));
    });
    KuvMemFree(bytes);
    return ran ? 1 : KuvRaise(KuvErrorCode());
}

int CKuvFile::Seek(std::int32_t distance, int origin) {
    CKuvFileBody* body = OpenBody();
    if (!body) return 0;
    // Checked here because OriginOf would treat an unknown origin as the start of the file.
    if (origin < kKuvSeekStart || origin > kKuvSeekCurrent) {
        return KuvRaise(kKuvErrInvalidArguments);
    }
    auto position = body->file.seek(distance, OriginOf(origin));
    if (!position) return KuvRaiseOsError(position.error());
    return 1;
}

// Takes an unsigned offset, so it reaches positions from 2 GB up to 4 GB that Seek's signed
// distance cannot express in one step.
int CKuvFile::SeekTo(std::uint32_t offset) {
    CKuvFileBody* body = OpenBody();
    if (!body) return 0;
    auto position = body->file.seek(offset, platform::SeekOrigin::kBegin);
    if (!position) return KuvRaiseOsError(position.error());
    return 1;
}

int CKuvFile::Tell(std::uint32_t* position) {
    CKuvFileBody* body = OpenBody();
    if (!body) return 0;
    if (!position) return KuvRaise(kKuvErrInvalidArguments);
    auto at = body->file.tell();
    if (!at) return KuvRaiseOsError(at.error());
    *position = static_cast<std::uint32_t>(*at);
    return 1;
}

std::int64_t CKuvFile::Size() {
    CKuvFileBody* body = OpenBody();
    if (!body) return -1;
    auto size = body->file.size();
    // 0 is a valid size, so failure is reported as -1, unlike the 0 of the other operations.
    if (!size) {
        KuvRaiseOsError(size.error());
        return -1;
    }
    return static_cast<std::int64_t>(*size);
}

int CKuvFile::Time(std::uint32_t time[2]) {
    CKuvFileBody* body = OpenBody();
    if (!body) return 0;
    if (!time) return KuvRaise(kKuvErrInvalidArguments);
    auto stamp = body->file.last_write_time();
    if (!stamp) return KuvRaiseOsError(stamp.error());
    time[0] = stamp->low();
    time[1] = stamp->high();
    return 1;
}

int CKuvFile::Truncate(std::uint32_t length) {
    CKuvFileBody* body = OpenBody();
    if (!body) return 0;
    const platform::Win32Error error = body->file.truncate(length);
    if (error != platform::Win32Error::kSuccess) return KuvRaiseOsError(error);
    return 1;
}

int CKuvFile::Lock(std::uint32_t offset, std::uint32_t length) {
    CKuvFileBody* body = OpenBody();
    if (!body) return 0;
    if (BadRange(offset, length)) return KuvRaise(kKuvErrInvalidArguments);
    // The time-out is kept in seconds and the wait is counted in milliseconds: the default 30
    // becomes 30000 before scaling.
    const std::uint32_t budget =
        platform::scaled_wait(static_cast<std::uint32_t>(body->timeout_seconds) * 1000);
    switch (platform::lock_range_with_retry(body->file, offset, length, budget)) {
        case platform::LockOutcome::kGranted:
            return 1;
        case platform::LockOutcome::kTimedOut:
            return KuvRaise(kKuvErrFileLocked);
        case platform::LockOutcome::kFailed:
            break;
    }
    return KuvRaiseOsError(platform::last_error());
}

int CKuvFile::Unlock(std::uint32_t offset, std::uint32_t length) {
    CKuvFileBody* body = OpenBody();
    if (!body) return 0;
    if (BadRange(offset, length)) return KuvRaise(kKuvErrInvalidArguments);
    const platform::Win32Error error = platform::unlock_range(body->file, offset, length);
    if (error != platform::Win32Error::kSuccess) return KuvRaiseOsError(error);
    return 1;
}

int CKuvFile::LockHere(std::uint32_t length) {
    std::uint32_t position = 0;
    // A failed Tell has already raised its own error, so only 0 is passed on. The position itself
    // does not move.
    return Tell(&position) ? Lock(position, length) : 0;
}

int CKuvFile::UnlockHere(std::uint32_t length) {
    std::uint32_t position = 0;
    return Tell(&position) ? Unlock(position, length) : 0;
}

// All or nothing: ranges are taken in array order, and at the first refusal those already taken
// are given back before waiting. Holding nothing during the wait keeps two callers with
// differently ordered lists from blocking each other for good.
int CKuvFile::LockRanges(const KuvFileRange* ranges, int count) {
    if (!ranges || count < 1 || !body_) return KuvRaise(kKuvErrInvalidArguments);
    // Every range is checked before the first lock, so a bad entry late in the list leaves nothing
    // to undo.
    for (int i = 0; i < count; ++i) {
        if (BadRange(ranges[i].offset, ranges[i].length)) {
            return KuvRaise(kKuvErrInvalidArguments);
        }
    }
    // Signed, so that the subtraction below can fall under zero; an unsigned budget would wrap and
    // the loop would not end.
    std::int64_t budget =
        platform::scaled_wait(static_cast<std::uint32_t>(body_->timeout_seconds) * 1000);
    for (;;) {
        int taken = 0;
        platform::Win32Error error = platform::Win32Error::kSuccess;
        while (taken < count) {
            error =
                platform::try_lock_range(body_->file, ranges[taken].offset, ranges[taken].length);
            if (error != platform::Win32Error::kSuccess) break;
            ++taken;
        }
        if (taken == count) return 1;
        // Runs only after a refusal. The results of these unlocks are not stored, so error still
        // holds the reason the lock was refused.
        while (taken > 0) {
            --taken;
            platform::unlock_range(body_->file, ranges[taken].offset, ranges[taken].length);
        }
        // Only a lock conflict is worth waiting for; any other error ends the attempt at once.
        if (error != platform::Win32Error::kLockViolation) return KuvRaiseOsError(error);
        // Only the pauses are charged, not the time spent in the lock calls. With a 100 ms
        // interval, a budget of 250 goes to 150, 50 and -50, which makes three tries and two
        // pauses.
        budget -= platform::kLockRetryIntervalMs;
        if (budget < 0) return KuvRaise(kKuvErrFileLocked);
        platform::sleep_ms(platform::kLockRetryIntervalMs);
    }
}

int CKuvFile::UnlockRanges(const KuvFileRange* ranges, int count) {
    if (!ranges || count < 1 || !body_) return KuvRaise(kKuvErrInvalidArguments);
    for (int i = count - 1; i >= 0; --i) {
        // Stops at the first failure, so the ranges at lower indexes stay locked in that case.
        if (!Unlock(ranges[i].offset, ranges[i].length)) return 0;
    }
    return 1;
}

int CKuvFile::SetTimeout(int seconds) {
    CKuvFileBody* body = OpenBody();
    if (!body) return 0;
    // Out-of-range values are adjusted rather than refused: 0 becomes 1 and 1000 becomes 600. The
    // value sits in the shared body, so it applies to all clones.
    body->timeout_seconds = seconds < kKuvLockTimeoutMin   ? kKuvLockTimeoutMin
                            : seconds > kKuvLockTimeoutMax ? kKuvLockTimeoutMax
                                                           : seconds;
    return 1;
}
