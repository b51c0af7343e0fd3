// A recorded stream of display requests, as text, to replay into a driver.
//
// One step a line; "#" starts a comment (also inside quotes), blank lines are skipped:
//
//   <code> <field> ...        a request: a packet of zeros with <code> at +0 and the fields
//   resize <width> <height>   the drawing window takes a new size; request 57 follows
//
// A field is <kind><offset>=<value>, offsets in bytes:
//   b  byte        s  short        u  unsigned short        i  int        d  double
//   t  text: the value's bytes (in double quotes when it holds blanks), no zero added
//   x  bytes in hexadecimal, two digits each ("x12=0a0b0c")
//
//   5 s2=10 s4=10 s6=20 s8=10 s10=3          a vector in colour 3
//   31 s2=4 s4=40 s6=8 s8=5 s10=-1 s12=2 t14=HELLO
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "drivers/common/orbel_packet.h"

namespace quillhost {

struct ScriptResize {
    int width = 0;
    int height = 0;
};

// A request as the bytes of its packet up to the last field written; the rest is zeros.
struct ScriptRequest {
    std::vector<std::uint8_t> bytes;
    // Fills `packet` with this request.
    void fill(OrbelPacket& packet) const;
};

using ScriptStep = std::variant<ScriptRequest, ScriptResize>;

struct RequestScript {
    std::vector<ScriptStep> steps;
};

// Reads a script; false with `failure` naming the line and the fault when it cannot be read
// (an unknown kind, a field that does not fit the packet, a value out of the field's range).
bool parse_request_script(std::string_view text, RequestScript& script, std::string& failure);

}  // namespace quillhost
