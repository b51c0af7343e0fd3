// The redirect file: a text file naming another map, which the readers after it then probe.
// Its target comes from outside, so a target that holds a path component is refused: the
// converted Targa would otherwise be written outside the map folders.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/file_stream.h"
#include "platform/path.h"
#include "render/modelx/xch.h"
#include "render/output/maps/maps.h"

namespace {

constexpr const char* kSeparators = " \t\n\v\r\f";

bool holds_path_component(const char* target) {
    return std::strpbrk(target, "\\/:") != nullptr || std::strstr(target, "..") != nullptr;
}

int redir_probe(MapReader& reader) {
    if (!map_extension_is(reader, 126, 1)) {
        return kMapNotMine;
    }
    std::fclose(reader.file);
    reader.file = platform::open_stream(platform::native_path(reader.path).c_str(), "r");
    if (reader.file == nullptr) {
        xch_raise(kXchNotOpenedRead, reader.path);
    }
    char line[kMapPathSize + 1];
    char target[kMapPathSize] = {};
    while (target[0] == '\0' && std::fgets(line, sizeof line, reader.file) != nullptr) {
        const char* token = std::strtok(line, kSeparators);
        if (token != nullptr && token[0] != ';') {
            std::snprintf(target, sizeof target, "%s", token);
        }
    }
    std::fclose(reader.file);
    reader.file = nullptr;
    if (target[0] == '\0') {
        xch_raise(kMapUnsupported, nullptr);
    }
    if (holds_path_component(target)) {
        xch_raise(kMapNotValid, nullptr);
    }
    char directory[kMapPathSize];
    reader.file = map_open_on_path(directory, target);
    if (reader.file == nullptr) {
        xch_raise(kXchNotOpenedRead, target);
    }
    rnd_free_ptr(reinterpret_cast<void**>(&reader.buffer));
    map_install_buffer(reader);
    // map_open_on_path found it under a path shorter than the path text.
    const std::string path = std::string(directory) + target;
    std::memcpy(reader.path, path.c_str(), path.size() + 1);
    map_set_names(reader, std::strlen(directory));
    return kMapNotValid;
}

}  // namespace

void redir_init(MapReaderOps& ops) {
    ops.probe = redir_probe;
}
