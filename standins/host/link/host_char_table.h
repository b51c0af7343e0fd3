// The host's character table for its programs (sent with host code 18): the ASCII classes of
// every byte and its case partner. Bytes above 127 are no letters here.
//   flags 1 upper case, 2 lower case, 4 digit, 8 white space, 0x40 hexadecimal letter
#pragma once

#include <vector>

#include "standins/host/link/host_session.h"

namespace quillhost {

std::vector<HostCharEntry> ascii_char_table();

}  // namespace quillhost
