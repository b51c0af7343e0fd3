// A drawing of the host stand-in with the render data initialised (icon scale 2; the reactor
// attached but off, as inside the library's commands), the light blocks' and the finish block's
// drawing files on its support path, and the module's lists emptied and the reactor detached at
// the end.
#pragma once

#include <string>

#include "render/data/tests/host_fixture.h"

class LightFixture : public HostDataTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Sets a view variable as the host does (HOST_SUPPORT's probe entry); the value as LISP.
    void set_variable(const char* name, const char* value);
    // A light of `block` named `name` at `position` facing `target` (world): its reference.
    static HostName insert_light(const char* block, const char* name, const double* position,
                                 const double* target);
    static std::string light_names();  // the list's names, blank-separated
    static std::string light_handle(const char* name);
};
