// The library tests' fixture: the fake host with render.xmx open, a temporary directory, and
// libraries loaded from the bytes a test built.
#pragma once

#include <string>

#include "render/data/library/mli.h"
#include "render/data/library/tests/mli_stream.h"
#include "render/frame/tests/fake_host.h"
#include "testing/temp_dir.h"

class MliTest : public MessageFileHostTest {
  protected:
    void TearDown() override {
        mli_free(&library_);
        MessageFileHostTest::TearDown();
    }

    // mli_load over `bytes`; the records stay in library_.
    int load(const std::string& bytes, int* count) {
        mli_free(&library_);
        const std::string path = dir_.write("render.mlb", bytes);
        platform::Result<platform::File> file = platform::File::open(
            path, platform::FileAccess::kRead, platform::Disposition::kOpenExisting);
        EXPECT_TRUE(file);
        return mli_load(&library_, count, *file);
    }

    MliLibrary library_{};
    quill::testing::TempDir dir_;
};
