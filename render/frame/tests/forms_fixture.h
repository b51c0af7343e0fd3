// The library's routines in this process against the host stand-in's probe module, loaded as the
// host loads it (render.xmx and render.qdl in the support folder) with a drawing opened, and the
// host heap checked at the end for blocks the routines left behind.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "render/frame/rnd.h"
#include "standins/host/extension/tests/host_probe_module.h"
#include "testing/temp_dir.h"

class FormsHostTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::string output();  // what the host printed since the last call
    void dialog_steps(std::initializer_list<const char*> steps);
    void answer(const char* lisp_value);  // the next prompt's answer
    void set_variable(const char* name, const char* lisp_value);

    quill::testing::TempDir dir_;
    platform::SharedLibrary probe_library_;
    QuillHostProbe* probe_ = nullptr;
};

// A list made by qel_buildlist, freed at the end of its scope.
class OwnedList {
  public:
    explicit OwnedList(QelItem* list) : list_(list) {}
    OwnedList(const OwnedList&) = delete;
    OwnedList& operator=(const OwnedList&) = delete;
    ~OwnedList() { qel_freelist(list_); }
    QelItem* get() const { return list_; }

  private:
    QelItem* list_;
};
