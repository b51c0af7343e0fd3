// What the test process holds of the operating system, for the fault loops' check that a run
// left nothing behind: its open descriptors, its shared mappings and the named objects of its
// namespace.
//
//   const OsResources before = OsResources::now();
//   ...run...
//   EXPECT_EQ(leaked(before, OsResources::now()), "");
//
// Read from /proc/self and /dev/shm through the C++ library, never through the call table.
#pragma once

#include <set>
#include <string>

namespace quill::testing {

struct OsResources {
    // What each open descriptor and each shared mapping refers to; a file by the path it was
    // opened on, even once its name has been removed.
    std::multiset<std::string> descriptors;
    std::multiset<std::string> shared_mappings;
    std::set<std::string> named_objects;  // the entries of /dev/shm of this user and namespace

    static OsResources now();
};

// What `after` holds that `before` did not ("+ ") and what it lost ("- "), one line each
// ("+ descriptor /tmp/x/a.db", "- named object quill-0-ns-x.sys.shm"); empty when they hold
// the same.
std::string leaked(const OsResources& before, const OsResources& after);

// Only what `after` holds that `before` did not: for a process where what earlier tests made may
// still be going away meanwhile.
std::string appeared(const OsResources& before, const OsResources& after);

}  // namespace quill::testing
