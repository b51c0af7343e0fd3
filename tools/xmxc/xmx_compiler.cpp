// compile(): the source parser and the block writer in sequence.
#include "tools/xmxc/xmx_compiler.h"

#include "tools/xmxc/block_writer.h"
#include "tools/xmxc/source_parser.h"

namespace xmx {

CompileResult compile(std::string_view source) {
    CompileResult result;
    ParseResult parsed = parse_source(source);
    if (parsed.error) {
        result.error = parsed.error->describe();
    } else if (const auto error = write_block(parsed.source, result.bytes)) {
        result.error = error->describe();
    }
    return result;
}

}  // namespace xmx
