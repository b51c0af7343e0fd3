// The rendering library's handlers of libtiff's errors and warnings, and the set-up entries of
// the two compressions it does not offer.
#pragma once

#include <cstdarg>

#include <tiffio.h>

// Appends the report to the log beside the TIFF file ("<name up to its first dot>.err" when the
// text from that dot begins with ".tif", else "tiff.err") and shows the first 132 characters
// of the message on the host's command line.
void tiff_report_error(const char* module, const char* format, va_list arguments);
// Appends "Warning, " and the report to the same log; nothing is shown.
void tiff_report_warning(const char* module, const char* format, va_list arguments);
// Set-up of compression 2 and 32771: reported through tiff_report_error, refused.
int tiff_no_ccitt_rle(TIFF* tiff, int scheme);
int tiff_no_ccitt_rlew(TIFF* tiff, int scheme);
