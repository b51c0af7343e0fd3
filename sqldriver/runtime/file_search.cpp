// CKuvFileSearch: the search order, names and listings over platform's files and directory
// search.
#include "sqldriver/runtime/file_search.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/directory_search.h"
#include "platform/environment.h"
#include "platform/file.h"
#include "platform/module_path.h"
#include "platform/path.h"
#include "sqldriver/runtime/error_codes.h"
#include "sqldriver/runtime/file.h"
#include "sqldriver/runtime/heap.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/runtime_start.h"
#include "sqldriver/runtime/ucstr.h"

// An open listing: the entries of the directory and the next one to hand out.
struct CKuvFileListing {
    // Filled once by List, so the calls that step through the listing read this copy and not the
    // directory itself.
    std::vector<platform::DirectoryEntry> entries;
    // Moves past skipped entries too: NextFile drops the sub-directories it passes and
    // NextDirectory the files, so one listing serves one kind of entry.
    std::size_t next = 0;
};

namespace {

// Limit for candidates built from a directory list: one of 255 characters is still tried, one of
// 256 is passed over.
constexpr std::size_t kListCandidateMax = 255;
// Limit for candidates in the program's and the data directory; FindStr also sizes its name and
// buffer by it.
constexpr std::size_t kCandidateMax = 259;
constexpr int kPathNameMax = 255;

// Function-local, so the start-up that runs before main finds it made.
std::string& DataDirectory() {
    static std::string directory = KUV_DEFAULT_DATA_DIR;
    return directory;
}

// A file that exists and is not a directory.
bool IsFile(const std::string& path) {
    auto attributes = platform::file_attributes(path);
    // The first test guards the dereference: a missing path has no attributes to look at.
    return attributes && !(*attributes & platform::kAttributeDirectory);
}

// The native text of `name`, at most `limit` characters.
std::string Native(const CKuvUcStr& name, int limit = -1) {
    CKuvUcStr cut;
    if (limit >= 0) {
        cut.AssignLeft(name, limit);
    } else {
        cut = name;
    }
    // One byte more than the native length leaves room for a terminator; the count ToNative
    // returns then becomes the length of the string.
    std::string text(static_cast<std::size_t>(cut.NativeLength()) + 1, '\0');
    text.resize(static_cast<std::size_t>(cut.ToNative(text.data(), static_cast<int>(text.size()))));
    return text;
}

// Copies `text` into `buffer` of `size` bytes, cut and terminated.
void CopyOut(const std::string& text, char* buffer, int size) {
    // Without this, a size of 0 would turn into a huge unsigned count below, and the terminator
    // would have no room.
    if (size <= 0) return;
    // One byte is kept for the terminator: "abcdef" into a size of 4 copies 3 characters and
    // leaves "abc".
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// The full path of `path`, or the path itself when it cannot be made absolute.
std::string Absolute(const std::string& path) {
    auto full = platform::full_path(path);
    return full ? *full : path;
}

// Adds a slash only where one is missing: "data" and "data/" both give "data/x" for the name "x".
// An empty directory gives the bare name, which is then relative to the current directory.
std::string Joined(const std::string& directory, const char* name) {
    if (directory.empty()) return name;
    const char last = directory.back();
    return (last == '/' || last == '\\') ? directory + name : directory + "/" + name;
}

// Calls visit(directory) for each directory of list `list` until it answers true; true then.
template <class Visit>
bool ForEachListPart(const char* list, Visit&& visit) {
    for (const char* part = list; part && *part;) {
        // Length of the part up to the next separator or the end of the list. "a;;b:c" visits a, b
        // and c; the empty part has length 0 and is not visited.
        const std::size_t length = std::strcspn(part, ";:");
        if (length > 0 && visit(std::string(part, length))) return true;
        part += length;
        // Steps over a separator but never over the terminator, which has to stop the loop.
        if (*part) ++part;
    }
    return false;
}

// The first candidate of directory list `list` that is a file, or "".
std::string SearchList(const char* list, const char* name) {
    std::string found;
    ForEachListPart(list, [&](const std::string& directory) {
        const std::string candidate = Joined(directory, name);
        // Answering false sends the walk on to the next directory, so an overlong candidate is
        // skipped and not cut.
        if (candidate.size() > kListCandidateMax || !IsFile(candidate)) return false;
        found = candidate;
        return true;
    });
    return found;
}

// Calls visit(directory, longest candidate) for each directory of the search order after the
// name as given, until it answers true.
template <class Visit>
void ForEachPlace(Visit&& visit) {
    if (auto program = platform::executable_path()) {
        // The directory keeps its trailing slash. With no slash in the path, npos + 1 wraps to 0
        // and the directory is empty.
        if (visit(program->substr(0, program->find_last_of('/') + 1), kCandidateMax)) return;
    }
    // The order of this array is the order of the search. An entry may be null, which
    // ForEachListPart treats as an empty list.
    const char* lists[] = {KuvSearchPath(), platform::environment_variable("KUV"),
                           platform::environment_variable("QMRK"),
                           platform::environment_variable("PATH")};
    for (const char* list : lists) {
        if (ForEachListPart(list, [&](const std::string& directory) {
                return visit(directory, kListCandidateMax);
            }))
            return;
    }
    // Last place, so the visitor's answer no longer matters. An empty data directory is left out,
    // as Joined would turn it into the current directory.
    if (!DataDirectory().empty()) visit(DataDirectory(), kCandidateMax);
}

// The path of `name` along the search order, or "".
std::string SearchOrder(const char* name) {
    // The name as given comes before the other places and has no length limit here. It must not be
    // null, which Find checks beforehand.
    if (IsFile(name)) return Absolute(name);
    std::string found;
    ForEachPlace([&](const std::string& directory, std::size_t longest) {
        const std::string candidate = Joined(directory, name);
        if (candidate.size() > longest || !IsFile(candidate)) return false;
        found = Absolute(candidate);
        return true;
    });
    return found;
}

}  // namespace

CKuvFileSearch::~CKuvFileSearch() {
    EndList();
}

int CKuvFileSearch::Find(const char* name, char* buffer, int size) {
    if (!name || !buffer) return KuvRaise(kKuvErrInvalidArguments);
    const std::string found = SearchOrder(name);
    // Nothing was found: the buffer is left untouched.
    if (found.empty()) return 0;
    CopyOut(found, buffer, size);
    return 1;
}

int CKuvFileSearch::FindStr(const CKuvUcStr& name, CKuvUcStr* path) {
    if (!path) return KuvRaise(kKuvErrInvalidArguments);
    char buffer[kCandidateMax + 1];
    // The temporary string from Native lives until the whole condition has been evaluated, so the
    // pointer stays valid throughout Find.
    if (!Find(Native(name, static_cast<int>(kCandidateMax)).c_str(), buffer, sizeof buffer)) {
        return 0;
    }
    return path->Assign(buffer);
}

int CKuvFileSearch::FullPath(const CKuvUcStr& name, CKuvUcStr* path) {
    if (!path || name.Length() == 0) return KuvRaise(kKuvErrInvalidArguments);
    const std::string text = Native(name);
    // Asked before the path is made absolute, so a missing name raises path-not-found; the same
    // attributes later decide on the trailing slash.
    auto attributes = platform::file_attributes(text);
    if (!attributes) return KuvRaise(kKuvErrPathNotFound);
    auto full = platform::full_path(text);
    if (!full) return KuvRaiseOsError(full.error());
    // A root path already ends in a slash and gets no second one.
    if ((*attributes & platform::kAttributeDirectory) && full->back() != '/') *full += '/';
    return path->Assign(full->c_str());
}

int CKuvFileSearch::Exists(const CKuvUcStr& name, int mode) {
    const std::string text = Native(name);
    if (!platform::file_exists(text)) return 0;
    if (mode == 0 || mode == 1) return 1;
    return platform::is_read_only(text) ? 0 : 1;
}

int CKuvFileSearch::Delete(const CKuvUcStr& name) {
    const platform::Win32Error error = platform::delete_file(Native(name));
    return error == platform::Win32Error::kSuccess ? 1 : KuvRaiseOsError(error);
}

int CKuvFileSearch::Rename(const CKuvUcStr& from, const CKuvUcStr& to) {
    const platform::Win32Error error =
        platform::move_file(Native(from, kPathNameMax), Native(to, kPathNameMax));
    return error == platform::Win32Error::kSuccess ? 1 : KuvRaiseOsError(error);
}

int CKuvFileSearch::List(const CKuvUcStr& directory, const CKuvUcStr& extension) {
    // Ended before the new search, so a List that fails leaves no listing open and NextFile then
    // answers 0.
    EndList();
    const std::string pattern = Joined(Native(directory), ("*." + Native(extension)).c_str());
    auto entries = platform::find_files(pattern);
    if (!entries) return KuvRaiseOsError(entries.error());
    void* storage = KuvMemAlloc(sizeof(CKuvFileListing));
    if (!storage) return 0;
    // Built in place in storage from the runtime's own heap, so it must be taken down by EndList
    // and not by delete.
    listing_ = new (storage) CKuvFileListing{std::move(*entries), 0};
    return 1;
}

int CKuvFileSearch::NextFile(CKuvUcStr* name) {
    return Next(name, false);
}

int CKuvFileSearch::NextDirectory(CKuvUcStr* name) {
    return Next(name, true);
}

// Shared by NextFile and NextDirectory; without an open listing the loop is passed over and the
// answer is 0.
int CKuvFileSearch::Next(CKuvUcStr* name, bool directories) {
    if (!name) return KuvRaise(kKuvErrInvalidArguments);
    while (listing_ && listing_->next < listing_->entries.size()) {
        const platform::DirectoryEntry& entry = listing_->entries[listing_->next++];
        if (entry.is_directory != directories) continue;
        if (directories) {
            if (entry.name == "." || entry.name == "..") continue;
            return name->Assign(entry.name.c_str());
        }
        // "a.tar.gz" gives "a.tar". Without a dot the position is npos, and substr returns the
        // whole name.
        const std::size_t dot = entry.name.find_last_of('.');
        return name->Assign(entry.name.substr(0, dot).c_str());
    }
    // Frees the entries as soon as they run out; further calls find no listing and answer 0 again.
    EndList();
    return 0;
}

int CKuvFileSearch::EndList() {
    if (listing_) {
        // Placement new needs the destructor called by hand: it releases the vector, and only then
        // may the storage go back to the heap.
        listing_->~CKuvFileListing();
        KuvMemFree(listing_);
        // Clearing the pointer lets EndList run again, as the destructor does after a listing has
        // closed itself.
        listing_ = nullptr;
    }
    return 1;
}

int CKuvFileSearch::FileTime(const CKuvUcStr& name, std::uint32_t time[2]) {
    if (!time) return KuvRaise(kKuvErrInvalidArguments);
    auto entries = platform::find_files(Native(name, kPathNameMax));
    if (!entries) return KuvRaiseOsError(entries.error());
    // A search that succeeds with no match is raised as file-not-found; front() below needs at
    // least one entry.
    if (entries->empty()) return KuvRaiseOsError(platform::Win32Error::kFileNotFound);
    time[0] = entries->front().last_write.low();
    time[1] = entries->front().last_write.high();
    return 1;
}

int KuvSearchPathList(const char* list, const char* name, char* buffer, int size) {
    if (!name || !buffer) return KuvRaise(kKuvErrInvalidArguments);
    // Unlike Find, this neither tries the name as given nor makes the result absolute: the answer
    // is the joined candidate itself.
    const std::string found = SearchList(list, name);
    if (found.empty()) return 0;
    CopyOut(found, buffer, size);
    return 1;
}

int KuvFullPath(const char* name, char* buffer, int size) {
    if (!name || !buffer) return 0;
    auto full = platform::full_path(name);
    // Answers 0 here without raising, where CKuvFileSearch::FullPath raises.
    if (!full) return 0;
    CopyOut(*full, buffer, size);
    return 1;
}

std::string KuvSearchPlaces() {
    std::string places = "the current directory";
    ForEachPlace([&](const std::string& directory, std::size_t) {
        places += ", " + directory;
        // Never accepting a place makes the walk run through the whole order, so the message
        // follows the same path as a search.
        return false;
    });
    return places;
}

const char* KuvDataDirectory() {
    // Points into the stored string, so it holds only until KuvSetDataDirectory next changes it.
    return DataDirectory().c_str();
}

void KuvSetDataDirectory(const char* directory) {
    // Null and "" differ: null brings back the build's directory, while "" removes the last place
    // from the search.
    DataDirectory() = directory ? directory : KUV_DEFAULT_DATA_DIR;
}
