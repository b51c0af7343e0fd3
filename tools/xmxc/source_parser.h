// The message-source parser: reads the plain-text source format of tools/xmxc/README.md into
// the message-source model.
//
// The parser checks what the source syntax defines (statements, strings and escapes, number
// syntax, values that fit their fields, header before modules, message numbers from 1 without
// gaps). The rules of the block format itself (field lengths, value ranges, size limits) are
// checked by the writer, which names the same source lines through the model.
#pragma once

#include <optional>
#include <string_view>

#include "tools/xmxc/message_source.h"

namespace xmx {

struct ParseResult {
    MessageSource source;             // complete only when there is no error
    std::optional<Diagnostic> error;  // the first problem found; parsing stops there
};

ParseResult parse_source(std::string_view text);

}  // namespace xmx
