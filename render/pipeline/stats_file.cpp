// Statistics reports appended to text files, the file-name rule they are written under, and
// the statistics command.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/file.h"
#include "render/pipeline/stats.h"

namespace {

// Appends a statistics report to a text file: a header line, then either the fixed lines or the
// items of a list. Both savers hand append_report a count and a function that yields each line,
// and it checks the name, opens the file and writes the whole report at once. The statistics
// command refreshes the fixed lines first, then saves them or runs the dialog.
constexpr std::size_t kMaxNameLength = 131;
constexpr std::size_t kMaxPartLength = 255;

bool is_name_character(unsigned char c) {
    return std::isalnum(c) != 0 || std::strchr("_^$~!#%&-{}()@'`", c) != nullptr;
}

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

// One path part: a name and an optional extension after one ".".
bool part_valid(const char* part, std::size_t length) {
    if (length == 0 || length > kMaxPartLength) return false;
    bool dot = false;
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(part[i]);
        if (c == '.') {
            // The dot may be neither first, last nor repeated: "a.txt" passes, while ".txt", "a.",
            // "a.b.c" and ".." are refused.
            if (dot || i == 0 || i + 1 == length) return false;
            dot = true;
        } else if (!is_name_character(c)) {
            return false;
        }
    }
    return true;
}

// Appends the header and `count` lines given by `line` to the file: 1, or 0.
template <class Line>
int append_report(const char* name, int count, Line line) {
    if (name == nullptr || !stats_file_name_valid(name)) return 0;
    while (*name == ' ') ++name;
    // Opening creates a missing file, and the seek to the end keeps earlier reports in an existing
    // one.
    auto file = platform::File::open(name, platform::FileAccess::kReadWrite,
                                     platform::Disposition::kOpenAlways);
    if (!file || !file->seek(0, platform::SeekOrigin::kEnd)) return 0;
    std::string report;
    char header[200];
    const std::time_t start = stats_state().render_start;
    if (start != 0) {
        char when[64] = "";
        std::strftime(when, sizeof when, "%c", std::localtime(&start));
        std::snprintf(header, sizeof header, rnd_message(92, 2), when);
    } else {
        std::snprintf(header, sizeof header, "%s", rnd_message(92, 3));
    }
    report += header;
    report += "\n";
    for (int i = 0; i < count; ++i) {
        // `line` is called once for each index in rising order, which stats_save_list relies on.
        report += line(i);
        report += "\n";
    }
    const auto written = file->write(report.data(), report.size());
    // A partial write also counts as failure.
    return written && *written == report.size() ? 1 : 0;
}

}  // namespace

bool stats_file_name_valid(const char* name) {
    if (name == nullptr) return false;
    while (*name == ' ') ++name;
    if (std::strlen(name) > kMaxNameLength) return false;
    if (std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') name += 2;
    // Only one leading separator is skipped. A doubled or trailing one leaves an empty part, which
    // part_valid refuses. "C:/out/run.txt" loses its drive and root, then "out" and "run.txt" are
    // checked in turn.
    if (is_separator(*name)) ++name;  // from the root
    while (true) {
        std::size_t length = 0;
        while (name[length] != '\0' && !is_separator(name[length])) ++length;
        if (!part_valid(name, length)) return false;
        if (name[length] == '\0') return true;
        name += length + 1;
    }
}

int stats_save_file(const char* name) {
    return append_report(name, kStatsLines, [](int i) { return std::string(stats_state().lines[i]); });
}

int stats_save_list(const char* name, const StatsItem* list) {
    int count = 0;
    for (const StatsItem* item = list; item != nullptr; item = item->next) ++count;
    const StatsItem* next = list;
    // The function ignores its index and steps `next` through the list by reference. The count
    // taken above stops it before the end, so `next` is not null when it is read.
    return append_report(name, count, [&next](int) {
        char text[300];
        stats_item_text(next, false, text, sizeof text);
        next = next->next;
        return std::string(text);
    });
}

int stats_command(QelItem* arguments) {
    // Done before the branch, so that the file and the dialog both get current values.
    stats_lines();
    const bool named = arguments != nullptr && arguments->type == RV_STRING &&
                       arguments->value.string != nullptr && arguments->value.string[0] != '\0';
    if (!named) return statsdlg_run();
    if (stats_save_file(arguments->value.string) == 1) return RTNORM;
    rnd_print(rnd_message(92, 1));
    return rnd_flags().lisp_mode ? RV_NIL : RTNORM;
}
