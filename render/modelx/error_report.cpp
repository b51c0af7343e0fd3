// The report of a command's recorded error (message group 123).
#include "render/modelx/xch.h"

namespace {

constexpr int kReportGroup = 123;

// One error code and the message it prints. Several codes may share a message: 5, 6 and 33 all
// give message 5.
struct ReportRow {
    int code;
    int message;
    bool shown;  // through the host's text call instead of its print call
};

constexpr ReportRow kReports[] = {
    {1, 1, false},  {2, 2, false},  {3, 3, false},   {4, 4, false},   {5, 5, false},
    {6, 5, false},  {33, 5, false}, {8, 10, false},  {14, 7, false},  {21, 3, false},
    {22, 3, false}, {34, 14, true}, {42, 10, false}, {47, 10, false}, {53, 9, true},
    {54, 1, false}, {55, 8, false}, {57, 8, false},  {58, 10, false},
};
constexpr ReportRow kOtherCode = {0, 10, false};

const ReportRow& report_row(int code) {
    for (const ReportRow& row : kReports) {
        if (row.code == code) {
            return row;
        }
    }
    // A code without a row, such as 99, gets message 10.
    return kOtherCode;
}

int command_message(int command) {
    switch (command) {
        case 1:
            return 11;  // export
        case 2:
            return 12;  // import
        case 3:
            return 13;  // model link
        default:
            return 0;
    }
}

}  // namespace

// Reports the first recorded code, not the last one raised, and does not clear it. Code 34 in
// command 2 shows message 14 through qel_showtext, then prints message 12; a command outside 1 to
// 3 gets no second line.
void xch_report_error(int command) {
    const int code = xch_error_code();
    if (code == 0 || code == kXchCancel) {
        return;
    }
    const ReportRow& row = report_row(code);
    const char* text = rnd_message(kReportGroup, row.message);
    if (row.shown) {
        qel_showtext(text);
    } else {
        rnd_print(text);
    }
    if (const int message = command_message(command); message != 0) {
        rnd_print(rnd_message(kReportGroup, message));
    }
}
