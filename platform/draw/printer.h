// Printers (CreateDC for a printer, Escape SETCOPYCOUNT, SetAbortProc, StartDoc, StartPage,
// EndPage, EndDoc, AbortDoc), headless: every printer is the one recording printer of the
// process, whose pages are kept as PNG pictures in the log of printed documents.
//
// A printer context draws on a white true-colour page of the model's printable size; its
// capabilities (device_caps.h) are the model's: HORZRES and VERTRES the page, LOGPIXELSX/Y the
// resolution, BITSPIXEL 24, TECHNOLOGY 2 (DT_RASPRINTER), RASTERCAPS without RC_BITBLT when
// the model takes no bitmaps. EndPage keeps the page's picture, calls the abort procedure and
// whitens the page again; a model that refuses jobs makes StartDoc fail.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw/gdi_types.h"
#include "platform/error.h"

namespace platform {

struct PrinterModel {
    int page_width = 850, page_height = 1100;  // printable pixels
    int pixels_per_inch = 100;
    bool takes_bitmaps = true;
    bool refuses_jobs = false;
};
// The model every printer context made afterwards has; the default above at first.
void set_printer_model(const PrinterModel& model);

// CreateDC for a printer; kInvalidParameter when the driver or the device name is empty.
Result<DeviceContext> create_printer_dc(std::string_view driver, std::string_view device,
                                        std::string_view port);

inline constexpr int kPrintError = -1;  // SP_ERROR
// Escape SETCOPYCOUNT: the copies asked for (a 16-bit count); answers 1, kPrintError for a
// context that is no printer.
int set_copy_count(DeviceContext dc, int copies);
// SetAbortProc: called with the context and 0 by EndPage; answering 0 cancels the job.
using AbortProcedure = int (*)(DeviceContext dc, int code);
int set_abort_procedure(DeviceContext dc, AbortProcedure procedure);
// StartDoc: a job id above 0, or kPrintError (refused, or a job already open).
int start_doc(DeviceContext dc, std::string_view document_name);
// Each answers a value above 0, or kPrintError outside a job (a page outside a page).
int start_page(DeviceContext dc);
int end_page(DeviceContext dc);
int end_doc(DeviceContext dc);
int abort_doc(DeviceContext dc);

// The documents printed by the process, in order.
struct PrintedDocument {
    std::string name;
    std::string driver, device, port;
    int copies = 1;
    std::vector<std::vector<std::uint8_t>> pages;  // each page's PNG file
    bool ended = false, aborted = false;
};
std::vector<PrintedDocument> printed_documents();
void clear_printed_documents();

}  // namespace platform
