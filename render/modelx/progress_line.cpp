// The progress line on the host's command line: the held text with a rotating character that
// turns at most every 500 ms, and the text left on its own line at the end.
#include <cstring>

#include "platform/tick_count.h"
#include "render/modelx/xch.h"

namespace {

constexpr std::size_t kSpinnerTextMax = 77;
constexpr std::uint32_t kTurnPeriodMs = 500;
constexpr char kRotation[] = {'|', '\\', '-', '/', '|', '/', '-', '\\'};
constexpr int kRotationSteps = sizeof kRotation;

struct ProgressLine {
    // The held text, with room for the two blanks the end call appends.
    char text[kSpinnerTextMax + 3] = {};
    int rotation = 0;
    std::uint32_t next_tick = 0;  // 0: not started
};

ProgressLine& progress_line() {
    static ProgressLine line;
    return line;
}

bool reached(std::uint32_t now, std::uint32_t tick) {
    return static_cast<std::int32_t>(now - tick) >= 0;
}

}  // namespace

void xch_spinner(const char* text, bool end) {
    ProgressLine& line = progress_line();
    if (end) {
        if (line.text[0] == '\0') {
            return;
        }
        line.rotation = 0;
        std::strcat(line.text, "  ");
        qel_printf("\r%s\n", line.text);
        line.text[0] = '\0';
        line.next_tick = 0;
        return;
    }
    if (text != nullptr) {
        const std::size_t length = strnlen(text, kSpinnerTextMax);
        std::memcpy(line.text, text, length);
        line.text[length] = '\0';
    }
    const std::uint32_t now = platform::tick_count_ms();
    bool turned = false;
    if (line.next_tick == 0) {
        line.next_tick = now + kTurnPeriodMs;
    } else if (reached(now, line.next_tick)) {
        line.next_tick = now + kTurnPeriodMs;
        line.rotation = (line.rotation + 1) % kRotationSteps;
        turned = true;
    }
    if (turned || text != nullptr) {
        qel_printf("\r%s %c", line.text, kRotation[line.rotation]);
    }
}
