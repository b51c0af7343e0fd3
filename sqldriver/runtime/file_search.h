// CKuvFileSearch: finding a file along the database driver's search order, existence tests,
// full paths, renaming and deleting, and listings of a directory's files and sub-directories.
//
// Search order of Find, for a name:
//   1. the name as given;
//   2. the program's directory (the directory of the running executable);
//   3. the directories of "Path" in section "KUV" (KuvSearchPath, kept by the start-up), then of
//      the environment variables KUV, QMRK and PATH, in that order;
//   4. the data directory (KuvDataDirectory), which stands for the Windows and system
//      directories of the original.
// A candidate counts when it exists and is not a directory; the result is its full path.
// Directory lists are separated by ";" or ":"; empty parts are skipped.
//
// Failures raise: 40971 null or empty names and buffers; 45058 FullPath of a missing name;
// 45090 other operating-system failures, after KuvRecordOsError. A search object serves one
// thread; at most one listing is open at a time, and it closes itself after its last entry.
#pragma once

#include <cstdint>
#include <string>

#include "sqldriver/runtime/object.h"

class CKuvUcStr;
struct CKuvFileListing;

class CKuvFileSearch : public CKuvObject {
  public:
    CKuvFileSearch() = default;
    CKuvFileSearch(const CKuvFileSearch&) = delete;
    CKuvFileSearch& operator=(const CKuvFileSearch&) = delete;
    ~CKuvFileSearch() override;  // ends a listing still open

    // 1 and the path of `name` found along the search order in `buffer` (cut to `size` bytes,
    // always terminated), or 0 when it is nowhere.
    int Find(const char* name, char* buffer, int size);
    // The same for the first 259 characters of `name`, into `path`.
    int FindStr(const CKuvUcStr& name, CKuvUcStr* path);

    // The full path of an existing file or directory (a directory's ends in "/").
    int FullPath(const CKuvUcStr& name, CKuvUcStr* path);

    // Modes 0 and 1: 1 when the name exists; any other mode: 1 when it exists and is not
    // read-only.
    int Exists(const CKuvUcStr& name, int mode);
    int FileExists(const CKuvUcStr& name) { return Exists(name, 0); }
    int PathExists(const CKuvUcStr& name) { return Exists(name, 1); }
    int IsWritable(const CKuvUcStr& name) { return Exists(name, 2); }

    int Delete(const CKuvUcStr& name);
    // Moves a file; each name is taken to its first 255 characters. An existing target raises.
    int Rename(const CKuvUcStr& from, const CKuvUcStr& to);

    // Starts a listing of "*." + `extension` in `directory` (empty: the current directory),
    // ending any listing in progress first.
    int List(const CKuvUcStr& directory, const CKuvUcStr& extension);
    // 1 and the next file's name without its extension (cut at the last dot), or 0 at the end.
    int NextFile(CKuvUcStr* name);
    // 1 and the next sub-directory's name ("." and ".." skipped), or 0 at the end.
    int NextDirectory(CKuvUcStr* name);
    int EndList();

    // Last-write time of the first 255 characters of `name` as FILETIME words (low, high),
    // through a directory search for it.
    int FileTime(const CKuvUcStr& name, std::uint32_t time[2]);

  private:
    int Next(CKuvUcStr* name, bool directories);

    CKuvFileListing* listing_ = nullptr;
};

// 1 and the first existing file (not a directory) `part/name` for the parts of directory list
// `list` (";" or ":" separated) in `buffer` (cut to `size`, terminated); 0 for a null or empty
// list or when there is none. Candidates longer than 255 characters are not tried.
int KuvSearchPathList(const char* list, const char* name, char* buffer, int size);

// 1 and the absolute form of `name` in `buffer` (cut to `size`, terminated); 0 on failure.
int KuvFullPath(const char* name, char* buffer, int size);

// The places of the search order, for messages: "the current directory", then each directory
// searched, separated by ", ".
std::string KuvSearchPlaces();
// The directory searched last: the data directory of the build the runtime belongs to, unless a
// test chose another one (empty: none).
const char* KuvDataDirectory();
// Test hook: replaces the data directory (null restores the build's), so a test can make files
// missing from the search order.
void KuvSetDataDirectory(const char* directory);
