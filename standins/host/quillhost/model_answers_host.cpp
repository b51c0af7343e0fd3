// Answers of the host model to the requests of its display, help and files: the text screen,
// redraws and temporary vectors, help, file lookup and the file dialog. What the display and
// help would show is recorded in the output, one line each.
#include <tuple>

#include "hostlink/qel.h"
#include "standins/host/link/slot_values.h"
#include "standins/host/quillhost/host_groups.h"
#include "standins/host/quillhost/model_answers.h"
#include "standins/host/quillhost/request_slots.h"

namespace quillhost {
namespace {

// The strings that follow each other from `slot` (a string may take several slots); nothing
// when one of them is not a string.
std::optional<std::vector<std::string>> texts_from(const HostRequest& request, int slot,
                                                   int count) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
        if (slot >= qlk::kSlotCount) return std::nullopt;
        const auto read = read_slot(request.area, slot, {});
        if (!read || read->value.type != RV_STRING) return std::nullopt;
        texts.push_back(read->value.text);
        slot += read->slots;
    }
    return texts;
}

std::string point_text(const HostValue& value) {
    return model::print_lisp(
        model::LispValue::of_point({value.point[0], value.point[1], value.point[2]}));
}

bool is_point(const HostValue& value) {
    return value.type == RV_POINT3D || value.type == RV_POINT2D;
}

}  // namespace

HostReply ModelAnswers::text_screen(const HostRequest&) {
    model_.print("[text screen]");
    return done({});
}

HostReply ModelAnswers::redraw(const HostRequest& request) {
    // Modes 0 and 1 redraw, 2 undraws, 3 highlights, 4 removes the highlight.
    constexpr int kLastMode = 4;
    const auto entity = slot_value(request, 0);
    const auto mode_slot = slot_value(request, 1);
    const int mode = mode_slot && mode_slot->type == RV_SHORT ? mode_slot->integer : 0;
    if (mode < 0 || mode > kLastMode) return refused();
    std::string what = "all";
    if (entity && entity->type == RV_ENTITY) {
        const model::Entity* found =
            model_.drawing().entity(model::EntityRef{static_cast<std::uint32_t>(entity->name[0])});
        if (!found || found->erased) return refused();
        what = found->handle;
    } else if (entity) {
        return refused();
    }
    model_.print("[redraw " + what + " mode " + std::to_string(mode) + "]");
    return done({});
}

HostReply ModelAnswers::draw_vectors(const HostRequest& request) {
    // The matrix (four points) or four shorts, then colours and the vectors' end points.
    const HostList& values = request.values;
    if (values.size() < 4) return refused();
    const bool matrix = is_point(values[0]);
    std::size_t points = 0;
    std::string ends;
    for (std::size_t i = 4; i < values.size(); ++i) {
        if (!is_point(values[i])) continue;
        ++points;
        ends += " " + point_text(values[i]);
    }
    model_.print("[vectors " + std::to_string(points / 2) + (matrix ? " transformed" : "") + ends +
                 "]");
    return done({});
}

HostReply ModelAnswers::draw_vector(const HostRequest& request) {
    const auto from = slot_value(request, 0);
    const auto to = slot_value(request, 1);
    const auto colour = slot_value(request, 2);
    const auto highlight = slot_value(request, 3);
    if (!from || !to || !is_point(*from) || !is_point(*to) || !colour || colour->type != RV_SHORT) {
        return refused();
    }
    const bool highlighted = highlight && highlight->type == RV_SHORT && highlight->integer != 0;
    model_.print("[vector " + point_text(*from) + " " + point_text(*to) + " colour " +
                 std::to_string(colour->integer) + (highlighted ? " highlighted]" : "]"));
    return done({});
}

HostReply ModelAnswers::help(const HostRequest& request) {
    const auto texts = texts_from(request, 0, 3);
    if (!texts) return refused();
    model_.print("[help " + (*texts)[0] + " \"" + (*texts)[1] + "\" " + (*texts)[2] + "]");
    return done({short_value(0)});
}

HostReply ModelAnswers::locate_file(const HostRequest& request) {
    const auto name = slot_text(request, 1);
    const auto path = name ? model_.locate_file(*name) : std::nullopt;
    if (!path) return refused();
    return done({HostValue::make_string(*path)});
}

HostReply ModelAnswers::file_dialog(const HostRequest& request) {
    // A string answer is the chosen file, an integer one says the user will type the name;
    // an empty or cancelled dialog gives no value.
    const auto flags = slot_value(request, 0);
    const auto texts = texts_from(request, 1, 3);
    if (!flags || flags->type != RV_SHORT || !texts) return refused();
    const auto& [title, default_name, extension] = std::tie((*texts)[0], (*texts)[1], (*texts)[2]);
    const model::PromptAnswer answer =
        model_.ask("[file dialog \"" + title + "\" \"" + default_name + "\" " + extension + "]");
    if (answer.kind == model::PromptAnswer::Kind::kValue) {
        if (const auto* file = std::get_if<std::string>(&answer.value))
            return done({HostValue::make_string(*file)});
        if (const auto typed = model::as_integer(answer.value)) return done({short_value(*typed)});
    }
    return done({empty_value()});
}

}  // namespace quillhost
