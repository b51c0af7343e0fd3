// GIF LZW decoding: codes least significant bit first across the data sub-blocks, a table of
// 4096 strings, each code's string pushed on a stack and handed out one index a call.
#include "render/output/gif_lzw_decoder.h"

#include "render/frame/rnd.h"

namespace {
void reset_table(GifDecoder& d) {
    d.width = d.min_width + 1;
    d.next = d.clear + 2;
    d.old = -1;
}

// The next byte of the data, reading the next sub-block when one is used up; -1 when the
// terminator has been read (nothing alerted) or on a read failure (alerted).
int next_data_byte(GifDecoder& d) {
    while (d.block_at >= d.block_length) {
        if (d.terminated) {
            return -1;
        }
        const int length = std::fgetc(d.file);
        if (length == EOF) {
            rnd_alert(rnd_message(76, 14));
            return -2;
        }
        if (length == 0) {
            d.terminated = true;
            return -1;
        }
        if (std::fread(d.block, 1, static_cast<std::size_t>(length), d.file) !=
            static_cast<std::size_t>(length)) {
            rnd_alert(rnd_message(76, 15));
            return -2;
        }
        d.block_length = length;
        d.block_at = 0;
    }
    return d.block[d.block_at++];
}

int read_code(GifDecoder& d) {
    while (d.bit_count < d.width) {
        const int byte = next_data_byte(d);
        if (byte < 0) {
            if (byte == -1) {
                rnd_alert(rnd_message(76, 16));
            }
            return -1;
        }
        d.bits |= static_cast<std::uint32_t>(byte) << d.bit_count;
        d.bit_count += 8;
    }
    const int code = static_cast<int>(d.bits & ((1u << d.width) - 1));
    d.bits >>= d.width;
    d.bit_count -= d.width;
    return code;
}

// After the end code: the sub-blocks left up to the terminator.
void skip_to_terminator(GifDecoder& d) {
    while (!d.terminated) {
        const int length = std::fgetc(d.file);
        if (length == EOF || (length > 0 && std::fseek(d.file, length, SEEK_CUR) != 0)) {
            rnd_alert(rnd_message(76, 17));
            return;
        }
        d.terminated = length == 0;
    }
}

int refuse_code() {
    rnd_alert(rnd_message(76, 18));
    return -1;
}
}  // namespace

bool gif_lzw_init(GifDecoder& d, std::FILE* file, int min_code_size) {
    if (min_code_size < 2 || min_code_size > 8) {
        return false;
    }
    d = GifDecoder{};
    d.file = file;
    d.min_width = min_code_size;
    d.clear = 1 << min_code_size;
    d.end = d.clear + 1;
    reset_table(d);
    return true;
}

int gif_lzw_read(GifDecoder& d) {
    if (d.depth > 0) {
        return d.stack[--d.depth];
    }
    for (;;) {
        int code = read_code(d);
        if (code < 0) {
            return -1;
        }
        if (code == d.clear) {
            reset_table(d);
            continue;
        }
        if (code == d.end) {
            skip_to_terminator(d);
            return -2;
        }
        if (d.old < 0) {  // the first code after a clear stands for itself
            if (code > d.clear) {
                return refuse_code();
            }
            d.old = d.first = code;
            return code;
        }
        const int incoming = code;
        if (code > d.next) {
            return refuse_code();
        }
        if (code == d.next) {  // the string of the previous code and its own first index
            d.stack[d.depth++] = static_cast<unsigned char>(d.first);
            code = d.old;
        }
        while (code >= d.clear) {
            // Every entry refers to an older one, so a chain ends within the table; an entry
            // that refers to itself or a chain longer than the stack is bad data.
            if (d.depth >= kGifTableSize || d.prefix[code] == code) {
                return refuse_code();
            }
            d.stack[d.depth++] = d.suffix[code];
            code = d.prefix[code];
        }
        d.first = code;
        d.stack[d.depth++] = static_cast<unsigned char>(code);
        if (d.next < kGifTableSize) {
            d.prefix[d.next] = static_cast<std::uint16_t>(d.old);
            d.suffix[d.next] = static_cast<unsigned char>(d.first);
            ++d.next;
            if (d.next == (1 << d.width) && d.width < 12) {
                ++d.width;
            }
        }
        d.old = incoming;
        return d.stack[--d.depth];
    }
}
