// A picture file read back by netpbm (pngtopnm or bmptopnm), for checking the pixels it holds.
#pragma once

#include <array>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "testing/run_command.h"

namespace platform::testing {

struct NetpbmPicture {
    bool read = false;  // netpbm read the file as a colour picture of the size it says
    int width = 0;
    int height = 0;
    std::vector<int> values;  // red, green, blue of each pixel, row by row

    std::array<int, 3> at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {values[i], values[i + 1], values[i + 2]};
    }
};

// Runs `converter` (pngtopnm, bmptopnm) on `path` and reads its output as plain PPM.
inline NetpbmPicture read_with_netpbm(const std::string& converter, const std::string& path) {
    const auto pnm =
        quill::testing::run_command(converter + " '" + path + "' 2>/dev/null | pnmtoplainpnm");
    NetpbmPicture picture;
    std::istringstream in(pnm.output);
    std::string magic;
    int depth = 0;
    in >> magic >> picture.width >> picture.height >> depth;
    for (int v; in >> v;) picture.values.push_back(v);
    picture.read =
        pnm.status == 0 && magic == "P3" &&
        picture.values.size() == static_cast<std::size_t>(picture.width) * picture.height * 3;
    return picture;
}

}  // namespace platform::testing
