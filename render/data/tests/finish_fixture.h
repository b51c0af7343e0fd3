// A drawing of the host stand-in with the render data initialised (light_fixture.h) and RM_SDB
// references made as the finish block's drawing file defines them, with the attribute texts a
// case gives.
#pragma once

#include <map>
#include <string>

#include "render/data/finishes.h"
#include "render/data/tests/light_fixture.h"

class FinishFixture : public LightFixture {
  protected:
    // A reference of RM_SDB whose attributes (by number, 1 NAME ... 23 TCOORD) hold `texts` and
    // otherwise the creation values of a finish named "PLAIN"; with `material` its material
    // data. Its entity name.
    static HostName make_reference(const std::map<int, std::string>& texts,
                                   const Material* material = nullptr);
    static std::string attribute(HostName reference, int number);  // its text
    static std::string finish_names();  // the list's names after the global one, blank-separated
    static Finish* finish_named(const char* name);
    static std::string handle_of(HostName entity);
};
