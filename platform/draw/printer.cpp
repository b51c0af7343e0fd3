/*
 * Simulates a printer in memory: a context draws on a page surface, and finished pages go as PNG
 * pictures into a log shared by the process. Each printer context carries a job record that moves
 * from idle to in a document to in a page and back; calls made out of that order answer
 * kPrintError. The log and the current model have their own lock, apart from the GDI lock that
 * guards contexts. No function here takes one of these locks while holding the other, and new code
 * should keep to that to avoid deadlock.
 */
#include "platform/draw/printer.h"

#include <memory>
#include <mutex>

#include "platform/draw/bitmaps.h"
#include "platform/draw/device_caps.h"
#include "platform/draw/gdi_log.h"
#include "platform/draw/gdi_table.h"
#include "platform/draw/png_file.h"
#include "platform/draw/surface.h"

namespace platform {

// State of one printer context, shared between the context and the calls working on it. The model
// is a copy made at creation, so a later set_printer_model does not change an existing context.
struct detail::PrinterJob {
    PrinterModel model;
    std::string driver, device, port;
    int copies = 1;
    AbortProcedure abort = nullptr;
    bool in_document = false, in_page = false;
    std::size_t document = 0;  // index in the log while in a document
};

namespace {

struct PrinterState {
    std::mutex lock;
    PrinterModel model;
    std::vector<PrintedDocument> documents;
};
// Built at the first call, which the language makes thread-safe, so it does not depend on the
// order in which static objects are initialised.
PrinterState& printers() {
    static PrinterState state;
    return state;
}

// The job of a printer context (null for any other), and the lock it is read under.
std::shared_ptr<detail::PrinterJob> job_of(DeviceContext dc) {
    // The shared pointer is copied under the lock and keeps the job alive after the lock is
    // released, even if the context goes away meanwhile.
    detail::GdiLock state;
    detail::DcData* data = detail::find_dc(*state, dc);
    return data != nullptr ? data->printer : nullptr;
}

// Paints the whole page through the public call, with no lock of this file held. It does nothing
// for a context that is no printer.
void whiten(DeviceContext dc) {
    const auto job = job_of(dc);
    if (job != nullptr) {
        (void)pat_blt(dc, {0, 0, job->model.page_width, job->model.page_height},
                      raster_op::kWhiteness);
    }
}

}  // namespace

void set_printer_model(const PrinterModel& model) {
    const std::lock_guard guard(printers().lock);
    printers().model = model;
}

Result<DeviceContext> create_printer_dc(std::string_view driver, std::string_view device,
                                        std::string_view port) {
    if (driver.empty() || device.empty()) {
        return detail::invalid_parameter("CreateDC", "no printer driver or device");
    }
    auto job = std::make_shared<detail::PrinterJob>();
    {
        const std::lock_guard guard(printers().lock);
        job->model = printers().model;
    }
    job->driver = driver;
    job->device = device;
    job->port = port;
    DeviceContext dc{};
    {
        detail::GdiLock state;
        // The page has 32 bits per pixel in memory, while printer_caps reports 24, the bits that
        // carry colour.
        detail::DcData data = detail::surface_context(
            *state, detail::DcKind::kPrinter,
            std::make_shared<detail::Surface>(job->model.page_width, job->model.page_height, 32));
        data.printer = job;
        dc = detail::add_context(*state, std::move(data));
    }
    whiten(dc);
    log_gdi_call("CreateDC printer", {static_cast<std::int64_t>(dc)});
    return dc;
}

// Only for printer contexts, which is_printer_dc tells: the job is used without a null check.
Result<std::int32_t> detail::printer_caps(DeviceContext dc, int item) {
    const auto job = job_of(dc);
    const PrinterModel& m = job->model;
    switch (item) {
        case device_cap::kTechnology: return 2;
        // Millimetres, at 25.4 to the inch, in whole numbers and rounded down: 850 pixels at 100
        // per inch give 215900 / 1000 = 215. The resolution must not be 0.
        case device_cap::kHorizontalSize: return m.page_width * 254 / (10 * m.pixels_per_inch);
        case device_cap::kVerticalSize: return m.page_height * 254 / (10 * m.pixels_per_inch);
        case device_cap::kHorizontalResolution: return m.page_width;
        case device_cap::kVerticalResolution: return m.page_height;
        case device_cap::kBitsPerPixel: return 24;
        case device_cap::kPlanes: return 1;
        case device_cap::kNumColors: return -1;
        case device_cap::kRasterCaps:
            return m.takes_bitmaps ? kRasterCapsBase : kRasterCapsBase & ~kRcBitBlt;
        case device_cap::kLogPixelsX:
        case device_cap::kLogPixelsY: return m.pixels_per_inch;
        case device_cap::kColorResolution: return 24;
        default: return 0;
    }
}

bool detail::is_printer_dc(DeviceContext dc) {
    return job_of(dc) != nullptr;
}

int set_copy_count(DeviceContext dc, int copies) {
    const auto job = job_of(dc);
    if (job == nullptr) return kPrintError;
    // Keeps the low 16 bits as a signed number, so 65537 becomes 1. start_doc copies the count
    // into the document, so a change made later applies from the next document on.
    job->copies = static_cast<std::int16_t>(copies);
    return 1;
}

int set_abort_procedure(DeviceContext dc, AbortProcedure procedure) {
    const auto job = job_of(dc);
    if (job == nullptr) return kPrintError;
    // A null procedure turns the callback off, as end_page tests for it.
    job->abort = procedure;
    return 1;
}

int start_doc(DeviceContext dc, std::string_view document_name) {
    const auto job = job_of(dc);
    if (job == nullptr || job->in_document || job->model.refuses_jobs) return kPrintError;
    const std::lock_guard guard(printers().lock);
    PrintedDocument document;
    document.name = document_name;
    document.driver = job->driver;
    document.device = job->device;
    document.port = job->port;
    document.copies = job->copies;
    // The index is the log's size before the push. The job id is one more, so the first document
    // gets 1 and no id is 0.
    job->document = printers().documents.size();
    printers().documents.push_back(std::move(document));
    job->in_document = true;
    return static_cast<int>(job->document) + 1;
}

int start_page(DeviceContext dc) {
    const auto job = job_of(dc);
    if (job == nullptr || !job->in_document || job->in_page) return kPrintError;
    job->in_page = true;
    // Whatever was drawn before the page began is wiped, so it cannot show up in the picture.
    whiten(dc);
    return 1;
}

int end_page(DeviceContext dc) {
    const auto job = job_of(dc);
    if (job == nullptr || !job->in_page) return kPrintError;
    job->in_page = false;
    // The picture must be taken before the page is whitened below. encode_png takes the GDI lock
    // itself and has released it before the log's lock is taken.
    auto picture = encode_png(dc);
    {
        const std::lock_guard guard(printers().lock);
        if (picture.ok()) printers().documents[job->document].pages.push_back(picture.value());
    }
    whiten(dc);
    // Called with neither lock held, so the procedure may itself use the context. The page is in
    // the log by then, so an answer of 0 changes the result but does not remove the page.
    if (job->abort != nullptr && job->abort(dc, 0) == 0) return kPrintError;
    return 1;
}

// Ends the job of `dc`, marking its document ended or aborted.
static int close_document(DeviceContext dc, bool PrintedDocument::*how) {
    const auto job = job_of(dc);
    if (job == nullptr || !job->in_document) return kPrintError;
    // A page still open is dropped without a picture, as only end_page adds one. Pages already
    // logged stay, for an aborted document too.
    job->in_document = job->in_page = false;
    const std::lock_guard guard(printers().lock);
    printers().documents[job->document].*how = true;
    return 1;
}

// The member pointer picks the flag to set; ending and aborting are otherwise the same.
int end_doc(DeviceContext dc) {
    return close_document(dc, &PrintedDocument::ended);
}

int abort_doc(DeviceContext dc) {
    return close_document(dc, &PrintedDocument::aborted);
}

// Answers a copy made under the lock, so the caller can read it while printing goes on.
std::vector<PrintedDocument> printed_documents() {
    const std::lock_guard guard(printers().lock);
    return printers().documents;
}

void clear_printed_documents() {
    const std::lock_guard guard(printers().lock);
    // Job ids follow the log's size, so they start from 1 again.
    printers().documents.clear();
}

}  // namespace platform
