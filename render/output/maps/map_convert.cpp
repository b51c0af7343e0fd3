// The conversion of one map: found along the search path, probed by the six readers in table
// order, and, when the FLI/FLC/CEL reader took it, copied row by row into a Targa file of the
// same name beside it. The handler reports each code with its message of group 121.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/file.h"
#include "platform/file_stream.h"
#include "platform/path.h"
#include "platform/tick_count.h"
#include "render/modelx/xch.h"
#include "render/output/maps/maps.h"

namespace {

// Turns a map name into the name of a usable image. imgr_convert_map opens the map, imgr_probe
// picks its reader, and a map taken by the reader at kFliReader passes through imgr_open_writer
// and imgr_copy_rows into a new Targa, while a map of another reader keeps its own name. The steps
// share one static Conversion, so a nested call would wipe the running one. Failures, and the
// early exit when no conversion is needed, are raised codes that end in the handler of
// imgr_convert_map.
constexpr std::uint32_t kBreakTestMs = 333;
constexpr void (*kReaderTable[])(MapReaderOps&) = {redir_init, bmp_init,  fli_init,
                                                   gif_init,   tiff_init, tga_init};
// Index of fli_init in kReaderTable, counted from 0; reordering the table means changing this too,
// or the wrong maps would be converted.
constexpr std::size_t kFliReader = 2;

struct Conversion {
    MapReader source;
    MapReader output;
    // The returned name points here, so it holds only until the next conversion.
    char result[kMapPathSize];
    bool map_missing;     // the map itself was not found (57 shows (121,8))
    bool output_created;  // the Targa was created: a failure deletes it
};

Conversion& conversion() {
    static Conversion state;
    return state;
}

// The file goes first: the stream still uses the buffer until fclose has flushed it. Clearing
// `file` lets the handler call this again on a reader that is already closed.
void close_reader(MapReader& reader) {
    if (reader.file != nullptr) {
        std::fclose(reader.file);
        reader.file = nullptr;
    }
    rnd_free_ptr(reinterpret_cast<void**>(&reader.buffer));
    rnd_free_ptr(&reader.data);
}

void show_progress(int number, const char* name) {
    char text[kMapPathSize + 100];
    std::snprintf(text, sizeof text, rnd_message(121, number), name);
    xch_spinner(nullptr, true);
    xch_spinner(text, false);
}

// Reports the code being unwound; true when it was 50, whose result stands.
bool report(Conversion& state, ErrorFrame& frame, const char* name) {
    const char* text = xch_last_text() != nullptr ? xch_last_text() : "";
    // Before imgr_probe has set the names, source.name is null and the requested name stands in.
    const char* map = state.source.name != nullptr ? state.source.name : name;
    switch (xch_last_code()) {
        case kMapNotValid:
        case kMapCompression:
            show_progress(5, map);
            break;
        case kMapNotMine:
            show_progress(4, map);
            break;
        case kMapUnsupported:
            show_progress(6, map);
            break;
        case kXchNotOpenedWrite:
            show_progress(3, text);
            break;
        case kXchNotOpenedRead: {
            char message[kMapPathSize + 100];
            std::snprintf(message, sizeof message, rnd_message(121, state.map_missing ? 8 : 2),
                          text);
            qel_alertbox(message);
            break;
        }
        case kMapNothingToDo:
            // This code is an early exit, not a failure: the error and errno are cleared and the
            // frame told not to pass it on, so imgr_convert_map returns normally with the stored
            // result.
            xch_set_error(0, nullptr);
            xch_reset_errno();
            frame.pass_on = 0;
            return true;
        default:
            break;
    }
    return false;
}

}  // namespace

bool map_extension_is(const MapReader& reader, int group, int number) {
    return strcasecmp(reader.extension, rnd_message(group, number)) == 0;
}

void* map_alloc(std::size_t size) {
    void* block = qel_malloc(size);
    xch_check_alloc(block);
    std::memset(block, 0, size);
    return block;
}

// `name_at` is the length of the directory part of path. The extension is never null: without one
// it points at the terminating zero. A dot followed by a separator belongs to a folder, so
// "v1.2/fire" has an empty extension.
void map_set_names(MapReader& reader, std::size_t name_at) {
    reader.name = reader.path + name_at;
    char* dot = std::strrchr(reader.name, '.');
    if (dot != nullptr && std::strchr(dot, '\\') == nullptr && std::strchr(dot, '/') == nullptr) {
        reader.extension = dot + 1;
    } else {
        reader.extension = reader.name + std::strlen(reader.name);
    }
}

// Call it right after opening, since setvbuf must come before any other operation on the stream.
// If setvbuf fails, the buffer is already in the reader, where close_reader frees it.
void map_install_buffer(MapReader& reader) {
    reader.buffer = static_cast<char*>(qel_malloc(kMapFileBuffer));
    if (reader.buffer == nullptr ||
        std::setvbuf(reader.file, reader.buffer, _IOFBF, kMapFileBuffer) != 0) {
        xch_raise(kXchReadWrite, nullptr);
    }
}

void imgr_probe(MapReader& source, const char* directory, const char* name) {
    const std::string path = std::string(directory) + name;
    // A path of exactly sizeof source.path characters is refused too, as its terminating zero
    // would not fit.
    if (path.size() >= sizeof source.path) {
        xch_raise(kXchNotOpenedRead, name);
    }
    std::memcpy(source.path, path.c_str(), path.size() + 1);
    map_set_names(source, std::strlen(directory));
    int code = kMapNotMine;
    for (std::size_t reader = 0; reader < std::size(kReaderTable); ++reader) {
        // Each probe starts at the first byte with empty operations, so nothing a refusing reader
        // read or installed reaches the next.
        std::rewind(source.file);
        source.ops = {};
        kReaderTable[reader](source.ops);
        code = source.ops.probe(source);
        if (code == 0) {
            if (reader != kFliReader) {
                std::snprintf(conversion().result, kMapPathSize, "%s", source.name);
                xch_raise(kMapNothingToDo, nullptr);
            }
            return;
        }
    }
    xch_raise(code, nullptr);
}

void imgr_open_writer(MapReader& source, MapReader& output) {
    // Only the characters are copied; the name pointers must be set anew because they point into
    // each reader's own path.
    std::memcpy(output.path, source.path, sizeof output.path);
    map_set_names(output, static_cast<std::size_t>(source.name - source.path));
    if (*output.extension != '\0') {
        // Cuts at the dot, so "fire.flc" becomes "fire" before the new extension is appended.
        output.extension[-1] = '\0';
    }
    const std::size_t length = std::strlen(output.path);
    std::snprintf(output.path + length, sizeof output.path - length, ".%s", rnd_message(121, 7));
    map_set_names(output, static_cast<std::size_t>(source.name - source.path));
    tga_writer_init(source, output);
}

void imgr_copy_rows(MapReader& source, MapReader& output) {
    auto* row =
        static_cast<unsigned char*>(map_alloc(static_cast<std::size_t>(source.info.row_bytes)));
    XchBlock row_owner;
    *row_owner.slot() = row;
    XchBlock palette_owner;
    // Indexed maps need the palette before start, which fills it. An entry takes 8 bytes, so 256
    // entries take 2048, and entries the map leaves out stay zero. Both readers point at the same
    // block.
    if (source.info.true_colour == 0) {
        source.info.palette = static_cast<unsigned char*>(
            map_alloc(static_cast<std::size_t>(source.info.palette_size) * 8));
        *palette_owner.slot() = source.info.palette;
        output.info.palette = source.info.palette;
    }
    // The source starts first: it may fill the palette, find the origin and choose read_row, and
    // the output's start then sees the finished values.
    if (source.ops.start) source.ops.start(source);
    // The reader's start may find the origin (an animation's prefix chunk).
    output.info.x_origin = source.info.x_origin;
    output.info.y_origin = source.info.y_origin;
    if (output.ops.start) output.ops.start(output);
    std::uint32_t last_check = platform::tick_count_ms();
    for (int y = 0; y < source.info.height; ++y) {
        if (y % 8 == 0) {
            const std::uint32_t now = platform::tick_count_ms();
            // Unsigned subtraction survives the counter's wrap: from 0xFFFFFF00 to 0x100 gives 512
            // ms, which is due.
            if (now - last_check >= kBreakTestMs) {
                last_check = now;
                xch_spinner(nullptr, false);
                if (qel_userbreak() != 0) xch_raise(kXchCancel, nullptr);
            }
        }
        source.ops.read_row(source, row);
        output.ops.write_row(output, row);
    }
    if (source.ops.finish) source.ops.finish(source);
    if (output.ops.finish) output.ops.finish(output);
    // The block belongs to palette_owner, which ends with this function, so no pointer to it may
    // remain.
    source.info.palette = nullptr;
    output.info.palette = nullptr;
}

const char* imgr_convert_map(const char* name) {
    Conversion& state = conversion();
    // Anything an earlier run left open is released before the reset below would lose its
    // pointers.
    close_reader(state.source);
    close_reader(state.output);
    state = Conversion{};
    const char* result = nullptr;
    xch_protect(
        [&] {
            char directory[kMapPathSize];
            state.source.file = map_open_on_path(directory, name);
            if (state.source.file == nullptr) {
                state.map_missing = true;
                xch_raise(kXchNotOpenedRead, name);
            }
            map_install_buffer(state.source);
            imgr_probe(state.source, directory, name);
            imgr_open_writer(state.source, state.output);
            const std::string output_path = platform::native_path(state.output.path);
            // Set before the test for an existing Targa, because that early exit returns this
            // name.
            std::snprintf(state.result, sizeof state.result, "%s", state.output.name);
            if (std::FILE* existing = platform::open_stream(output_path.c_str(), "rb")) {
                std::fclose(existing);
                xch_raise(kMapNothingToDo, nullptr);
            }
            state.output.file = platform::open_stream(output_path.c_str(), "wb");
            if (state.output.file == nullptr) {
                xch_raise(kXchNotOpenedWrite, state.output.path);
            }
            // Set only once the open has succeeded, so the handler never deletes a Targa that it
            // found already there.
            state.output_created = true;
            map_install_buffer(state.output);
            show_progress(1, state.source.name);
            imgr_copy_rows(state.source, state.output);
            close_reader(state.source);
            close_reader(state.output);
            result = state.result;
        },
        [&](ErrorFrame& frame) {
            if (report(state, frame, name)) {
                result = state.result;
            }
            // Both files are closed before the delete, which some platforms refuse for an open
            // file.
            close_reader(state.source);
            close_reader(state.output);
            // A part-written Targa would be taken for an earlier conversion next time.
            if (state.output_created) {
                platform::delete_file(state.output.path);
            }
        });
    return result;
}
