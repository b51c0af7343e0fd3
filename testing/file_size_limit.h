// A cap on the size of the files the test process writes, for tests of writers that must stop
// and clean up when a write fails. SIGXFSZ is ignored meanwhile, so a write past the cap fails
// with EFBIG instead of ending the process; both are put back when the limit goes.
//
//   {
//       quill::testing::FileSizeLimit limit(1000);
//       ...write a file larger than 1000 bytes...
//   }
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace quill::testing {

class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) : old_handler_(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &before_);
        rlimit capped = before_;
        capped.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &capped);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, old_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    void (*old_handler_)(int);
    rlimit before_{};
};

}  // namespace quill::testing
