// The command rfileopt (dispatch code 144): the image file options from a LISP argument list,
// kept library-wide and in the drawing's "RFile Opt" record.
#include <cstdio>
#include <cstring>

#include "render/frame/lisp_args.h"
#include "render/output/file_output.h"

namespace {

// Turns a LISP argument list into an image file options record and saves it. The arguments come in
// a fixed order: format, width, height, aspect, colour keyword, then the options of that format.
// The readers take the list position by reference and move it past what they consume, so each one
// starts where the one before stopped. Refusals print numbered messages of group 7 and pass false,
// null or -1 up to the command, which works on a copy and so leaves the current options alone.
constexpr int kOptionsGroup = 7;
constexpr std::int32_t kLargestSide = 32767;  // the scan-line core's limit

// One bit for each kind, so that a format can hold its allowed kinds as a set in one integer.
enum ColourKind { kMono = 1 << 0, kG8 = 1 << 1, kC8 = 1 << 2, kC16 = 1 << 3, kC24 = 1 << 4, kC32 = 1 << 5 };

struct FormatKeyword {
    const char* word;
    std::int16_t format;
    // The variant for mode "A"; mode "B" adds one, so PPM gives 5 or 6. 0 leaves the record's
    // variant as it was.
    std::int16_t pnm_variant;
    int colours;  // the colour kinds allowed; 0: no colour keyword read
};
constexpr FormatKeyword kFormats[] = {
    {"GIF", kFileFormatGif, 0, kMono | kG8 | kC8},
    {"X11", kFileFormatX11, 0, kMono | kG8 | kC8},
    {"PBM", kFileFormatPnm, 1, kMono},
    {"PGM", kFileFormatPnm, 3, kG8},
    {"PPM", kFileFormatPnm, 5, kC8 | kC24},
    {"TGA", kFileFormatTga, 0, kG8 | kC8 | kC16 | kC24 | kC32},
    {"PCX", kFileFormatPcx, 0, kMono | kG8 | kC8},
    {"SUN", kFileFormatSun, 0, kMono | kG8 | kC8 | kC24},
    {"BMP", kFileFormatBmp, 0, kMono | kG8 | kC8},
    {"PS", kFileFormatEps, 0, kMono | kG8 | kC8 | kC24},
    {"TIFF", kFileFormatTiff, 0, kMono | kG8 | kC8 | kC24 | kC32},
    {"FAX", kFileFormatFax, 0, 0},
    {"IFF", kFileFormatIff, 0, kMono | kG8 | kC8},
    {"FITS", kFileFormatFits, 0, 0},
};

struct ColourKeyword {
    const char* word;
    int kind;
    // The depth rendered and the depth written can differ: G8 renders at 32 and writes 8 with the
    // grey flag set.
    std::int32_t render_depth, file_depth, grey;
};
constexpr ColourKeyword kColours[] = {
    {"MONO", kMono, 1, 1, 1}, {"G8", kG8, 32, 8, 1},   {"C8", kC8, 8, 8, 0},
    {"C16", kC16, 16, 16, 0}, {"C24", kC24, 32, 24, 0}, {"C32", kC32, 32, 32, 0},
};

void say(int number) {
    rnd_print(rnd_message(kOptionsGroup, number));
}

// A keyword argument, upper-cased; nil gives the empty text. False after (7,5) or (7,6).
bool read_word(const QelItem* item, char* word, std::size_t size) {
    // A null item means that the list has ended (7,5), while a value of the wrong type gives
    // (7,6).
    if (item == nullptr) {
        say(5);
        return false;
    }
    if (item->type == RV_NIL) {
        word[0] = '\0';
        return true;
    }
    if (item->type != RV_STRING) {
        say(6);
        return false;
    }
    // A longer word is cut to size - 1 characters; upper-casing then lets keywords match in any
    // case.
    std::snprintf(word, size, "%s", item->value.string);
    text_upper_sbcs(word);
    return true;
}

// A number (short, long or real, cut to an integer); nil leaves `value`. False after (7,5)/(7,6).
bool read_integer(const QelItem* item, std::int32_t* value) {
    if (item == nullptr) {
        say(5);
        return false;
    }
    switch (item->type) {
        case RV_SHORT: *value = item->value.int16; return true;
        case RV_LONG: *value = item->value.int32; return true;
        // The cast drops the fraction, so 640.9 gives 640.
        case RV_REAL: *value = static_cast<std::int32_t>(item->value.real); return true;
        // The caller sets the default beforehand, since nil succeeds without writing anything.
        case RV_NIL: return true;
        default: say(6); return false;
    }
}

bool read_resolution(const QelItem*& item, ImageFileOptions& options) {
    std::int32_t* sides[2] = {&options.width, &options.height};
    for (std::int32_t* side : sides) {
        // Nil is refused before read_integer, which would accept it and silently keep the side
        // from the earlier options.
        if (item != nullptr && item->type == RV_NIL) {
            say(6);
            return false;
        }
        if (!read_integer(item, side)) return false;
        // Nothing is printed for a side out of range; read_record adds (7,3) for any failure of
        // the resolution.
        if (*side < 1 || *side > kLargestSide) return false;
        item = item->next;
    }
    if (item == nullptr) {
        say(5);
        return false;
    }
    switch (item->type) {
        // The aspect is stored in ten-thousandths: 1 becomes 10000 and 1.5 becomes 15000. Nil has
        // no case here and is refused.
        case RV_SHORT: options.aspect = item->value.int16 * 10000; break;
        case RV_LONG: options.aspect = item->value.int32 * 10000; break;
        case RV_REAL: options.aspect = static_cast<std::int32_t>(item->value.real * 10000.0); break;
        default: say(6); return false;
    }
    item = item->next;
    return true;
}

// The optional keyword `item` (missing or nil: `fallback`) as the index of `words`, or -1 after
// message (7, refusal).
int read_choice(const QelItem*& item, const char* const* words, int count, int fallback,
                int refusal) {
    // The position stays null at the end of the list, so the optional readers that follow take
    // their fallbacks too.
    if (item == nullptr) return fallback;
    char word[16];
    if (!read_word(item, word, sizeof word)) {
        // read_word has already printed its own reason, so a wrong type gives two messages.
        say(refusal);
        return -1;
    }
    // Moves on before the nil test, so nil uses up its place and the next option reads the
    // argument after it.
    item = item->next;
    if (word[0] == '\0') return fallback;
    for (int k = 0; k < count; ++k) {
        if (std::strcmp(word, words[k]) == 0) return k;
    }
    say(refusal);
    return -1;
}

// The optional number `item` (missing or nil: 1) as its index in `values`, or -1 after (7,10).
int read_numeric(const QelItem*& item, const std::int32_t* values, int count) {
    // Index 0 stands for the value 1, which is the first entry in both tables passed here.
    if (item == nullptr) return 0;
    std::int32_t value = 1;
    if (!read_integer(item, &value)) {
        say(10);
        return -1;
    }
    item = item->next;
    for (int k = 0; k < count; ++k) {
        if (values[k] == value) return k;
    }
    say(10);
    return -1;
}

bool read_compression(const QelItem*& item, ImageFileOptions& options) {
    static const char* const kWords[] = {"COMP", "UNCOMP"};
    const int choice = read_choice(item, kWords, 2, 0, 12);
    if (choice < 0) return false;
    // Compression is on unless "UNCOMP" is given.
    options.compression = choice == 0 ? 1 : 0;
    return true;
}

// Reads the layout, then the scale. "P" "C" 72 gives layout 0 and ps_scale 72; with nothing given,
// "L" and "A" apply, which means layout 1 and ps_scale -1.
bool read_postscript(const QelItem*& item, ImageFileOptions& options) {
    static const char* const kLayouts[] = {"L", "P"};
    const int layout = read_choice(item, kLayouts, 2, 0, 14);
    if (layout < 0) return false;
    options.layout = layout == 0 ? 1 : 0;
    static const char* const kScales[] = {"A", "I", "C"};
    const int scale = read_choice(item, kScales, 3, 0, 14);
    if (scale < 0) return false;
    if (scale == 2) {
        // Nil after "C" leaves 0 here, the same result as "I"; a missing number is refused.
        std::int32_t points = 0;
        if (!read_integer(item, &points)) {
            say(14);
            return false;
        }
        item = item->next;
        options.ps_scale = static_cast<std::int16_t>(points);
    } else {
        options.ps_scale = scale == 0 ? -1 : 0;
    }
    return true;
}

// The options of the format; false after a refusal.
bool read_options(const QelItem*& item, const FormatKeyword& format, ImageFileOptions& options) {
    // Clears what an earlier call may have left for another format, as the cases below set only
    // the fields their own format uses.
    options.compression = 1;
    options.layout = 0;
    options.numeric = 0;
    options.ps_scale = 0;
    switch (format.format) {
        case kFileFormatGif: {
            static const std::int32_t kInterlace[] = {1, 2};
            const int numeric = read_numeric(item, kInterlace, 2);
            if (numeric < 0) return false;
            // The index is stored, not the number given: 1 becomes 0 and 2 becomes 1.
            options.numeric = static_cast<std::int16_t>(numeric);
            return true;
        }
        case kFileFormatPnm: {
            static const char* const kModes[] = {"A", "B"};
            const int mode = read_choice(item, kModes, 2, 0, 9);
            if (mode < 0) return false;
            // Turns the "A" variant that read_record stored into its "B" partner, for example PGM
            // from 3 to 4.
            if (mode == 1) ++options.pnm_variant;
            return true;
        }
        case kFileFormatTga: {
            static const std::int32_t kInterleave[] = {1, 2, 4};
            const int numeric = read_numeric(item, kInterleave, 3);
            // The order of the calls is the order of the arguments: interleave, compression,
            // orientation. An interleave of 4 is stored as index 2.
            if (numeric < 0 || !read_compression(item, options)) return false;
            options.numeric = static_cast<std::int16_t>(numeric);
            static const char* const kOrientations[] = {"UP", "DOWN"};
            // Fallback 1 is "DOWN", so layout becomes 1 only when "UP" is given.
            const int orientation = read_choice(item, kOrientations, 2, 1, 13);
            if (orientation < 0) return false;
            options.layout = orientation == 0 ? 1 : 0;
            return true;
        }
        case kFileFormatEps: return read_postscript(item, options);
        case kFileFormatTiff: return read_compression(item, options);
        case kFileFormatFax: {
            static const char* const kFax[] = {"REV"};
            // The fallback is -2 because -1 already means refusal; a missing "REV" thus gives
            // layout 0 rather than an error.
            const int reverse = read_choice(item, kFax, 1, -2, 15);
            if (reverse == -1) return false;
            options.layout = reverse == 0 ? 1 : 0;
            return true;
        }
        default: return true;
    }
}

// The colour keyword into the record's depths; false after a refusal. A keyword the format does
// not allow is reported and stays the next argument.
bool read_colour(const QelItem*& item, const FormatKeyword& format, ImageFileOptions& options) {
    // Unlike the options after it, the colour keyword is required, and nil is refused like any
    // other wrong type.
    if (item == nullptr || item->type != RV_STRING) {
        say(item == nullptr ? 5 : 6);
        say(4);
        return false;
    }
    char word[16];
    std::snprintf(word, sizeof word, "%s", item->value.string);
    text_upper_sbcs(word);
    for (const ColourKeyword& colour : kColours) {
        if (std::strcmp(word, colour.word) != 0) continue;
        options.render_depth = colour.render_depth;
        options.file_depth = colour.file_depth;
        options.grey = colour.grey;
        // A known keyword outside the format's set still puts its depths in the record. After PBM,
        // "G8" prints (7,4), stays in place, and is then refused by read_choice with (7,9) because
        // it is neither "A" nor "B".
        if ((format.colours & colour.kind) != 0) {
            item = item->next;
        } else {
            say(4);
        }
        return true;
    }
    say(8);
    say(4);
    return false;
}

// FITS and fax read no colour keyword: the depths their writers are made for.
void set_fixed_depths(const FormatKeyword& format, ImageFileOptions& options) {
    const bool fits = format.format == kFileFormatFits;
    options.render_depth = fits ? 32 : 1;
    options.file_depth = fits ? 8 : 1;
    options.grey = 1;
}

// The pointer leads into the static table, so the caller has nothing to free.
const FormatKeyword* read_format(const QelItem* item) {
    if (item == nullptr || item->type != RV_STRING) {
        say(item == nullptr ? 5 : 6);
        return nullptr;
    }
    char word[16];
    std::snprintf(word, sizeof word, "%s", item->value.string);
    text_upper_sbcs(word);
    for (const FormatKeyword& format : kFormats) {
        if (std::strcmp(word, format.word) == 0) return &format;
    }
    say(6);
    return nullptr;
}

// The record from the arguments: true, or false after a refusal.
bool read_record(const QelItem* item, ImageFileOptions& options) {
    const FormatKeyword* format = read_format(item);
    if (format == nullptr) {
        say(2);
        return false;
    }
    options.format = format->format;
    if (format->pnm_variant != 0) options.pnm_variant = format->pnm_variant;
    item = item->next;
    if (!read_resolution(item, options)) {
        say(3);
        return false;
    }
    if (format->format == kFileFormatFits || format->format == kFileFormatFax) {
        set_fixed_depths(*format, options);
    }
    if (format->format == kFileFormatFits) {
        // FITS ends after the aspect. Arguments left over are reported but do not make the record
        // fail, as with the other formats below.
        if (item != nullptr) say(11);
        return true;
    }
    // Fax skips only the colour keyword and still reads its option.
    if (format->format != kFileFormatFax && !read_colour(item, *format, options)) return false;
    if (!read_options(item, *format, options)) return false;
    if (item != nullptr) say(11);
    return true;
}

}  // namespace

int cmd_rfileopt_args(QelItem* arguments) {
    if (arguments == nullptr) {
        say(1);
        return RV_NIL;
    }
    ImageFileOptions& current = image_file_options();
    // Starting from the current options keeps the fields that the arguments do not set, and a
    // refusal further down leaves `current` unchanged.
    ImageFileOptions options = current;
    options.tag = kImageFileOptionsTag;
    options.name[0] = '\0';
    if (!read_record(arguments, options)) return RV_NIL;
    const ImageFileOptions previous = current;
    // Must come before the save: fout_save_options takes no argument and so works from the shared
    // record. If the save fails, the earlier options are put back.
    current = options;
    if (fout_save_options() != RTNORM) {
        current = previous;
        return RV_NIL;
    }
    return RV_TRUE;
}
