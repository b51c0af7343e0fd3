// The host commands the rendering library's set-up of a drawing sends: DVIEW answered
// positionally (selection, an empty answer, then _OFF, _PO target position, _TW twist, _DI
// distance, _ZO lens, an empty answer to end), which sets the view variables, and STYLE name
// font height width oblique backwards upside-down vertical, which makes the STYLE record; its
// last question keeps the command open (CMDACTIVE 1) until it is answered.
#include <cmath>
#include <numbers>

#include "standins/host/model/host_model.h"

namespace quillhost::model {
namespace {

constexpr int kViewPerspective = 1;
constexpr int kViewFrontClip = 2;
constexpr int kViewBackClip = 4;
constexpr int kViewFrontNotAtEye = 16;

std::optional<double> real_of(const CommandWord& word) {
    if (const auto value = as_real(word.value)) return value;
    const std::string text = text_of(word);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0') return std::nullopt;
    return value;
}

const Point* point_of(const CommandWord& word) {
    return std::get_if<Point>(&word.value);
}

bool is_empty_answer(const CommandWord& word) {
    const auto* text = std::get_if<std::string>(&word.value);
    return text != nullptr && text->empty();
}

}  // namespace

bool HostModel::dview_command(const std::vector<CommandWord>& words) {
    std::size_t at = 1;
    while (at < words.size() && !is_empty_answer(words[at])) ++at;  // the selection
    if (at == words.size()) return false;
    Point target = variables_.point("TARGET");
    Point direction = variables_.point("VIEWDIR");
    double twist = variables_.real("VIEWTWIST");
    double lens = variables_.real("LENSLENGTH");
    const auto mode_value = as_integer(*variables_.value("VIEWMODE"));
    int mode = mode_value ? *mode_value : 0;
    for (++at; at < words.size(); ++at) {
        const std::string option = keyword(words[at]);
        if (is_empty_answer(words[at])) break;
        if (option == "OFF") {
            mode &= ~(kViewFrontClip | kViewBackClip | kViewFrontNotAtEye);
        } else if (option == "PO" && at + 2 < words.size() && point_of(words[at + 1]) &&
                   point_of(words[at + 2])) {
            target = *point_of(words[at + 1]);
            direction = subtract(*point_of(words[at + 2]), target);
            at += 2;
        } else if (option == "TW" && at + 1 < words.size() && real_of(words[at + 1])) {
            twist = *real_of(words[++at]) * std::numbers::pi / 180.0;
        } else if (option == "DI" && at + 1 < words.size()) {
            // The distance: an empty answer keeps the one the position gives.
            if (const auto distance = real_of(words[at + 1]); distance && length(direction) > 0) {
                direction = scale(normalized(direction), *distance);
            }
            mode |= kViewPerspective;
            ++at;
        } else if (option == "ZO" && at + 1 < words.size() && real_of(words[at + 1])) {
            lens = *real_of(words[++at]);
        } else {
            return false;
        }
    }
    if (length(direction) == 0.0 || lens <= 0.0) return false;
    variables_.update("TARGET", target);
    variables_.update("VIEWDIR", direction);
    variables_.update("VIEWTWIST", twist);
    variables_.update("LENSLENGTH", lens);
    variables_.update("VIEWMODE", std::int32_t{mode});
    return true;
}

bool HostModel::style_command(const std::vector<CommandWord>& words) {
    if (words.size() < kStyleWords) return false;
    const auto height = real_of(words[3]);
    const auto width = real_of(words[4]);
    const auto oblique = real_of(words[5]);
    if (text_of(words[1]).empty() || !height || !width || !oblique) return false;
    const auto yes = [&](std::size_t i) { return keyword(words[i]).starts_with("Y"); };
    const int generation = (yes(6) ? 2 : 0) | (yes(7) ? 4 : 0);  // backwards, upside down
    tables_.put("STYLE", {{2, upper_name(text_of(words[1]))},
                          {3, text_of(words[2])},
                          {40, *height},
                          {41, *width},
                          {50, *oblique * std::numbers::pi / 180.0},
                          {70, std::int32_t{yes(8) ? 4 : 0}},  // vertical
                          {71, std::int32_t{generation}}});
    return true;
}

}  // namespace quillhost::model
