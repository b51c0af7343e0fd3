// The host's INSERT: a block reference at a point of the UCS, with its scales and rotation, and
// one ATTRIB for each ATTDEF of the block in definition order. A block the drawing lacks is read
// from the drawing file "<name>.qdw" on the support path, whose entities become its members;
// "<name>=<file>" defines it anew from the drawing file <file>.
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>

#include "platform/path.h"
#include "standins/host/model/drawing_json.h"
#include "standins/host/model/extents.h"
#include "standins/host/model/host_model.h"

namespace quillhost::model {
namespace {

// The entity's own groups as entmake takes them: no names of another drawing (codes below 0).
GroupList own_groups(const GroupList& data) {
    GroupList groups;
    for (const Group& group : data) {
        if (group.code >= 0) groups.push_back(group);
    }
    return groups;
}

// The real value of the word at `index`: `fallback` when there is no such word or it is empty.
std::optional<double> real_word(const std::vector<CommandWord>& words, std::size_t index,
                                double fallback) {
    if (index >= words.size()) return fallback;
    const auto* text = std::get_if<std::string>(&words[index].value);
    if (text && text->empty()) return fallback;
    return as_real(words[index].value);
}

bool inside_limits(const SystemVariables& variables, const Point& point) {
    const Point low = variables.point("LIMMIN");
    const Point high = variables.point("LIMMAX");
    return point[0] >= low[0] && point[0] <= high[0] && point[1] >= low[1] && point[1] <= high[1];
}

}  // namespace

bool HostModel::define_block_from_file(const std::string& name, const std::string& file) {
    const auto path = locate_file(file);
    if (!path) return false;
    std::ifstream stream(platform::native_path(*path), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    std::string error;
    const auto source = read_drawing(text, error);
    if (!source) {
        print("\nInvalid drawing file " + file + ": " + error);
        return false;
    }
    // The blocks its entities insert come along first, when this drawing lacks them.
    const Drawing& from = source->drawing();
    for (const std::string& inner : from.block_names()) {
        if (!drawing_.block_members(inner).empty()) continue;
        for (EntityRef member : from.block_members(inner)) {
            if (make_entity(own_groups(from.entity(member)->data)).outcome ==
                Drawing::Made::kRejected) {
                drawing_.drop_pending();
                return false;
            }
        }
    }
    const Point base = source->variables().point("INSBASE");
    if (!drawing_.block_members(name).empty()) drawing_.allow_redefinition(upper_name(name));
    const auto made = [this](const GroupList& groups) {
        return make_entity(groups).outcome != Drawing::Made::kRejected;
    };
    bool defined =
        made({{0, std::string("BLOCK")}, {2, upper_name(name)}, {70, std::int32_t{0}}, {10, base}});
    for (std::size_t i = 0; defined && i < from.main_list().size(); ++i) {
        const Entity* entity = from.entity(from.main_list()[i]);
        if (!entity->erased) defined = made(own_groups(entity->data));
    }
    defined = defined && made({{0, std::string("ENDBLK")}});
    if (!defined) drawing_.drop_pending();
    return defined;
}

bool HostModel::insert_command(const std::vector<CommandWord>& words) {
    if (words.size() < 3) return false;
    // "name=file" defines the block anew from the drawing file, "name" only when it is missing.
    const std::string word = text_of(words[1]);
    const std::size_t equals = word.find('=');
    const std::string name = upper_name(word.substr(0, equals));
    const std::string file = equals == std::string::npos ? name + ".qdw" : word.substr(equals + 1);
    const auto* at = std::get_if<Point>(&words[2].value);
    if (name.empty() || !at) return false;
    if ((equals != std::string::npos || drawing_.block_members(name).empty()) &&
        !define_block_from_file(name, file)) {
        print("\nCannot find the block or file " + file);
        return false;
    }
    if (variables_.integer("LIMCHECK") != 0 && !inside_limits(variables_, *at)) {
        print("\n**Outside limits");
        return false;
    }
    const auto x_scale = real_word(words, 3, 1.0);
    const auto y_scale = x_scale ? real_word(words, 4, *x_scale) : std::nullopt;
    const auto rotation = real_word(words, 5, 0.0);
    if (!x_scale || !y_scale || !rotation) return false;

    std::vector<const Entity*> definitions;
    for (EntityRef member : drawing_.block_members(name)) {
        const Entity* entity = drawing_.entity(member);
        if (entity->type() == "ATTDEF") definitions.push_back(entity);
    }
    Entity insert;
    insert.data = {{0, std::string("INSERT")},
                   {2, name},
                   {8, variables_.text("CLAYER")},
                   {10, ucs_.to_world(*at, false)},
                   {41, *x_scale},
                   {42, *y_scale},
                   {43, *x_scale},
                   {50, *rotation * std::numbers::pi / 180.0}};
    if (!definitions.empty()) insert.data.push_back({66, std::int32_t{1}});
    const Frame placement = insert_frame(drawing_, insert);
    if (make_entity(insert.data).outcome == Drawing::Made::kRejected) return false;
    if (definitions.empty()) return true;

    std::size_t next_word = 6;
    const bool ask_values = variables_.integer("ATTREQ") != 0;
    for (const Entity* definition : definitions) {
        std::string value = group_text(definition->data, 1);
        if (ask_values && next_word < words.size()) {
            value = text_of(words[next_word++]);
        } else if (ask_values) {
            const PromptAnswer answer = ask(group_text(definition->data, 3));
            if (const auto* text = std::get_if<std::string>(&answer.value)) value = *text;
        }
        GroupList attribute{
            {0, std::string("ATTRIB")},
            {8, group_text(definition->data, 8, "0")},
            {10, placement.to_world(group_point(definition->data, 10), false)},
            {40, group_real(definition->data, 40) * std::fabs(*y_scale)},
            {1, value},
            {2, group_text(definition->data, 2)},
            {50, group_real(definition->data, 50) + *rotation * std::numbers::pi / 180.0}};
        if (const Group* flags = find_group(definition->data, 70)) attribute.push_back(*flags);
        make_entity(attribute);
    }
    return make_entity({{0, std::string("SEQEND")}}).outcome == Drawing::Made::kDone;
}

}  // namespace quillhost::model
