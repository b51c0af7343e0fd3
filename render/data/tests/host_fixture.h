// The render data's routines against the host stand-in (the probe module, host_probe.h) in this
// process: the host's table bound, render.xmx open, the render data's applications registered,
// and the host heap checked at the end for blocks the routines left behind.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/library.h"
#include "standins/host/extension/tests/host_probe_module.h"
#include "render/frame/rnd.h"
#include "testing/temp_dir.h"

class HostDataTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // entmake of the list (freed): the name of the last entity of the main list.
    HostName entmake(QelItem* list);
    // A block of one LINE from (0,0,0) to `to`, its base point at the origin.
    void define_line_block(const char* name, const double* to);
    std::string output();  // what the host printed since the last call
    int lose_entry(const char* dictionary, const char* entry);  // quillhost_probe_lose_entry
    void refuse_stores_after(int count);

    quill::testing::TempDir dir_;
    platform::SharedLibrary probe_library_;
    QuillHostProbe* probe_ = nullptr;
    std::size_t held_at_start_ = 0;
};

// The items of a list as "code:value" words, for comparisons.
std::string describe(const QelItem* list);
