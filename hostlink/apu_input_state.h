// The input state of the utility functions, one per process, and the steps the asks share.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hostlink/qel.h"

namespace apu {

inline constexpr std::size_t kKeywordLimit = 500;
inline constexpr int kTemporaryUcsLimit = 5;
inline constexpr std::size_t kCommandSetLimit = 20;

inline constexpr int kBitNoEmpty = 1;
inline constexpr int kBitNoZero = 2;
inline constexpr int kBitNoNegative = 4;
inline constexpr int kBitAnyKeyword = 0x80;

using Name = std::array<std::int32_t, 2>;
using Point = std::array<double, 3>;

struct SavedVariable {
    const char* name;
    QelItem value;
    bool saved;
};

struct InputState {
    bool argument_mode = false;
    const QelItem* cursor = nullptr;  // the next argument of the call being served
    bool latch = false;               // an argument was refused: later asks fail at once
    int bits = 0;
    std::string keywords;
    std::string last_keyword;
    bool cancelled = false;
    std::optional<Name> implied;  // the implied selection taken by apu_begin_command
    std::vector<Name> command_sets;
    int ucs_depth = 0;
    int ucs_count = 0;
    bool temporary_ucs = false;  // the last answer was given in a temporary UCS
    std::optional<std::array<Point, 3>> remembered_ucs;  // world coordinates
    std::vector<SavedVariable> saved_variables;
    std::optional<QelItem> saved_echo;
    std::optional<std::int16_t> saved_ucsicon;  // of the first UCS made by apu_ucs_3point
};

InputState& input();

// Resets the options after an ask: no bits, no keywords.
void reset_options();

// After an argument-mode ask: moves the argument on and sets the latch unless `status` is one
// of `accepted`; records the cancel flag and resets the options.
void finish_argument(int status, std::initializer_list<int> accepted);

// The text of message `number` of module 34 ("" when there is none).
std::string input_text(int number);

// A short or real system variable as a double; nothing when it cannot be read.
std::optional<double> number_variable(const char* name);
int set_short_variable(const char* name, int value);

// Runs "_.UCS" with `option` and the points (none, or three), between saving and restoring the
// drawing variables.
int ucs_command(const char* option, const double* origin = nullptr, const double* x_point = nullptr,
                const double* plane_point = nullptr);

}  // namespace apu
