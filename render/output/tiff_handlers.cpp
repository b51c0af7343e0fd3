// libtiff's errors and warnings go to a log file beside the TIFF file; errors are also shown.
// The handlers and the refusing codecs are installed at library load and taken out at unload,
// when libtiff's previous handlers come back.
#include "render/output/tiff_handlers.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "render/frame/rnd.h"
#include "render/output/rout.h"

namespace {
constexpr int kTiffLibraryMessages = 105;
constexpr std::size_t kReportLimit = 255;
constexpr int kShownLimit = 132;

struct TiffHandlers {
    bool installed = false;
    TIFFErrorHandler error = nullptr;
    TIFFErrorHandler warning = nullptr;
    TIFFCodec* rle = nullptr;
    TIFFCodec* rlew = nullptr;
};

TiffHandlers& handlers() {
    static TiffHandlers state;
    return state;
}

// The log beside the file, or "tiff.err"; `named` tells which.
std::string log_path(const char* module, bool& named) {
    const char* dot = module != nullptr ? std::strchr(module, '.') : nullptr;
    named = dot != nullptr && std::strncmp(dot, ".tif", 4) == 0;
    return named ? std::string(module, static_cast<std::size_t>(dot - module)) + ".err"
                 : std::string("tiff.err");
}

// The formatted report, at most 255 characters.
std::string format_report(const char* format, va_list arguments) {
    char text[kReportLimit + 1];
    std::vsnprintf(text, sizeof text, format, arguments);
    return text;
}

void append_to_log(const char* module, const std::string& line) {
    bool named = false;
    std::FILE* log = std::fopen(log_path(module, named).c_str(), "a+");
    if (log == nullptr) {
        return;
    }
    if (named) {
        std::fprintf(log, "%s: ", module);
    }
    std::fputs(line.c_str(), log);
    std::fclose(log);
}

// Reports through the error handler with a format and its one text argument, as libtiff would.
void report(TIFF* tiff, int format_number, int argument_number) {
    const std::string format = rnd_message(kTiffLibraryMessages, format_number);
    const std::string argument = rnd_message(kTiffLibraryMessages, argument_number);
    TIFFErrorExt(nullptr, tiff != nullptr ? TIFFFileName(tiff) : nullptr, format.c_str(),
                 argument.c_str());
}
}  // namespace

void tiff_report_error(const char* module, const char* format, va_list arguments) {
    const std::string text = format_report(format, arguments);
    append_to_log(module, text + ".\n");
    qel_printf("%.*s\n", kShownLimit, text.c_str());
}

void tiff_report_warning(const char* module, const char* format, va_list arguments) {
    append_to_log(module, "Warning, " + format_report(format, arguments) + ".\n");
}

int tiff_no_ccitt_rle(TIFF* tiff, int) {
    report(tiff, 1, 2);
    return 0;
}

int tiff_no_ccitt_rlew(TIFF* tiff, int) {
    report(tiff, 3, 4);
    return 0;
}

void tiff_handlers_install() {
    TiffHandlers& h = handlers();
    if (h.installed) {
        return;
    }
    h.error = TIFFSetErrorHandler(tiff_report_error);
    h.warning = TIFFSetWarningHandler(tiff_report_warning);
    h.rle = TIFFRegisterCODEC(COMPRESSION_CCITTRLE, "CCITT RLE", tiff_no_ccitt_rle);
    h.rlew = TIFFRegisterCODEC(COMPRESSION_CCITTRLEW, "CCITT RLE/W", tiff_no_ccitt_rlew);
    h.installed = true;
}

void tiff_handlers_remove() {
    TiffHandlers& h = handlers();
    if (!h.installed) {
        return;
    }
    TIFFSetErrorHandler(h.error);
    TIFFSetWarningHandler(h.warning);
    if (h.rle != nullptr) TIFFUnRegisterCODEC(h.rle);
    if (h.rlew != nullptr) TIFFUnRegisterCODEC(h.rlew);
    h = TiffHandlers{};
}
