// Answers of the host model to the programs' entity, selection-set and table requests.
#include <algorithm>

#include "hostlink/qel.h"
#include "standins/host/link/slot_values.h"
#include "standins/host/quillhost/host_groups.h"
#include "standins/host/quillhost/model_answers.h"
#include "standins/host/quillhost/request_slots.h"

namespace quillhost {
namespace {

using model::EntityRef;
using model::Group;
using model::GroupList;

constexpr int kPolygon = 0x5000;        // added to 'C' and 'W' for "CP" and "WP"
constexpr int kSelectionQuestion = 26;  // the host asks the program during a selection

std::optional<EntityRef> name_in(const std::optional<HostValue>& value) {
    if (!value || value->type != RV_ENTITY) return std::nullopt;
    return EntityRef{static_cast<std::uint32_t>(value->name[0])};
}

std::optional<std::int32_t> set_in(const std::optional<HostValue>& value) {
    if (!value || value->type != RV_PICKSET) return std::nullopt;
    return value->name[0];
}

// The groups of a list the program sent; nothing when an item is no group.
std::optional<GroupList> groups_of(HostList::const_iterator from, HostList::const_iterator to) {
    GroupList out;
    for (; from != to; ++from) {
        const auto group = to_group(*from);
        if (!group) return std::nullopt;
        out.push_back(*group);
    }
    return out;
}

// A data list for the program: the -1 group's name as the entity name in slot 0, then groups.
HostReply data_reply(const std::optional<GroupList>& data) {
    if (!data) return done({empty_value()});
    HostList values;
    for (const Group& group : *data) {
        values.push_back(group.code == -1 ? entity_value(group.name()) : to_host(group));
    }
    return done(std::move(values));
}

// A table record for the program: its groups from slot 0.
HostReply record_reply(const model::TableRecord* record) {
    if (!record) return done({empty_value()});
    HostList values;
    for (const Group& group : record->data) values.push_back(to_host(group));
    return done(std::move(values));
}

// The mode of request 25 as the model selects: slot 0's short; "?" is answered like ".".
std::optional<std::string> selection_mode(const std::optional<HostValue>& slot) {
    if (!slot || slot->type != RV_SHORT) return std::nullopt;  // modifier strings: not served
    const int code = slot->integer;
    const char kind = static_cast<char>(code & 0xFF);
    if (code >= kPolygon) return std::string(1, kind) + "P";
    return std::string(1, kind);
}

}  // namespace

HostReply ModelAnswers::next_entity(const HostRequest& request) {
    const auto after = name_in(slot_value(request, 0));
    const EntityRef next = model_.drawing().next(after.value_or(EntityRef{}));
    return done({next.id ? entity_value(next) : empty_value()});
}

HostReply ModelAnswers::last_entity(const HostRequest&) {
    const EntityRef last = model_.drawing().last();
    return done({last.id ? entity_value(last) : empty_value()});
}

HostReply ModelAnswers::entity_data(const HostRequest& request) {
    if (request.values.empty()) return refused();
    const auto name = name_in(request.values.front());
    if (!name) return refused();
    std::vector<std::string> applications;
    for (auto at = request.values.begin() + 1; at != request.values.end(); ++at) {
        if (at->type == RV_STRING || at->type == 1001) applications.push_back(at->text);
    }
    return data_reply(model_.entity_data(*name, applications));
}

HostReply ModelAnswers::modify_entity(const HostRequest& request) {
    const auto data = groups_of(request.values.begin(), request.values.end());
    return done({short_value(data && model_.drawing().modify(*data) ? 1 : 0)});
}

HostReply ModelAnswers::make_entity(const HostRequest& request) {
    if (request.values.empty()) {
        model_.drawing().drop_pending();
        return done({short_value(1)});
    }
    const auto data = groups_of(request.values.begin(), request.values.end());
    if (!data) return done({short_value(0)});
    const model::Drawing::MakeResult made = model_.make_entity(*data);
    switch (made.outcome) {
        case model::Drawing::Made::kRejected:
            return done({short_value(0)});
        case model::Drawing::Made::kBlockDone:
            return done({HostValue::make_string(made.block_name)});
        case model::Drawing::Made::kDone:
        case model::Drawing::Made::kPending:
            break;
    }
    return done({short_value(1)});
}

HostReply ModelAnswers::erase_entity(const HostRequest& request) {
    const auto name = name_in(slot_value(request, 0));
    const model::Entity* entity = name ? model_.drawing().entity(*name) : nullptr;
    if (!entity || !model_.drawing().set_erased(*name, !entity->erased)) return refused();
    return done({entity_value(*name)});
}

HostReply ModelAnswers::select(const HostRequest& request) {
    // The request whole: the mode; for fences and polygons their points up to an empty item,
    // for other modes two items (points, or empty when not given), for a modifier string three
    // (the two prompts and the keywords, texts or empty); then the filter up to an empty item.
    const HostList& values = request.values;
    if (!values.empty() && values[0].type == RV_STRING) return select_by_user(request);
    const auto mode = values.empty() ? std::nullopt : selection_mode(values[0]);
    if (!mode) return refused();
    model::Selection selection;
    selection.mode = *mode == "?" ? "." : *mode;
    const bool path = *mode == "F" || *mode == "CP" || *mode == "WP";
    std::size_t at = 1;
    for (; at < values.size() && (path || at < 3); ++at) {
        if (values[at].type == RTEMPTY && path) break;
        if (values[at].type == RV_POINT3D || values[at].type == RV_POINT2D) {
            selection.points.push_back(values[at].point);
        }
    }
    if (path) ++at;  // the empty item after the points
    const auto end =
        std::find_if(values.begin() + static_cast<std::ptrdiff_t>(std::min(at, values.size())),
                     values.end(), [](const HostValue& v) { return v.type == RTEMPTY; });
    const auto filter =
        groups_of(values.begin() + static_cast<std::ptrdiff_t>(std::min(at, values.size())), end);
    if (!filter) return refused();
    selection.filter = *filter;
    if (*mode == "?") {  // the user picks: the next scripted answer, a point or an entity
        const model::PromptAnswer answer = model_.ask("Select objects:");
        if (answer.kind == model::PromptAnswer::Kind::kCancel) return cancelled();
        if (const auto* point = std::get_if<model::Point>(&answer.value)) {
            selection.points.push_back(*point);
        } else if (const auto* name = std::get_if<EntityRef>(&answer.value)) {
            model_.set_implied({*name});
            selection.mode = "I";
        }
    }
    // Nothing selected is no fault: the answer carries no set, which the program reads as
    // RTFAULT without a message (an empty implied selection is the common case).
    const auto entities = model_.selected(selection);
    if (entities && entities->empty()) return done({});
    const auto set = entities ? model_.open_set(*entities) : model_.select(selection);
    if (!set) return refused();
    return done({set_value(*set)});
}

HostReply ModelAnswers::select_by_user(const HostRequest& request) {
    const HostList& values = request.values;
    const auto words = model::read_selection_words(values[0].text);
    if (values.size() < 5 || !words) return refused();
    const auto text = [&](std::size_t at) {
        return values[at].type == RV_STRING ? values[at].text : std::string();
    };
    const auto end = std::find_if(values.begin() + 4, values.end(),
                                  [](const HostValue& v) { return v.type == RTEMPTY; });
    const auto filter = groups_of(values.begin() + 4, end);
    if (!filter) return refused();
    selecting_.emplace(*words, std::array<std::string, 2>{text(1), text(2)}, text(3), *filter);
    return go_on_selecting(request);
}

// Runs the user's selection on: to its end, or to a keyword the program is asked about (host
// code 26 with selector 0 and the keyword), which the program answers with request 99.
HostReply ModelAnswers::go_on_selecting(const HostRequest&) {
    if (!selecting_) return refused();
    switch (selecting_->run(model_)) {
        case model::InteractiveSelection::Step::kKeyword:
            return {kSelectionQuestion,
                    {short_value(0), HostValue::make_string(selecting_->keyword())}};
        case model::InteractiveSelection::Step::kCancelled:
            selecting_.reset();
            return cancelled();
        case model::InteractiveSelection::Step::kDone:
            break;
    }
    const auto set = model_.open_set(selecting_->entities());
    selecting_.reset();
    if (!set) return refused();
    return done({set_value(*set)});
}

HostReply ModelAnswers::release_set(const HostRequest& request) {
    const auto set = set_in(slot_value(request, 0));
    if (!set || !model_.selection_sets().release(*set)) return refused();
    return done({});
}

HostReply ModelAnswers::count_set(const HostRequest& request) {
    const auto set = set_in(slot_value(request, 0));
    const auto* members = set ? model_.selection_sets().find(*set) : nullptr;
    if (!members) return refused();
    return done({HostValue::make_long(static_cast<std::int32_t>(members->size()))});
}

HostReply ModelAnswers::set_entity(const HostRequest& request) {
    const auto set = set_in(slot_value(request, 0));
    const auto index = slot_value(request, 1);
    const auto* members = set ? model_.selection_sets().find(*set) : nullptr;
    if (!members || !index || index->type != RV_LONG) return refused();
    if (index->integer < 0 || static_cast<std::size_t>(index->integer) >= members->size()) {
        return done({empty_value()});
    }
    return done({entity_value((*members)[static_cast<std::size_t>(index->integer)])});
}

HostReply ModelAnswers::add_to_set(const HostRequest& request) {
    const auto name = name_in(slot_value(request, 0));
    if (!name || !model_.drawing().get(*name, {})) return refused();
    if (const auto set = set_in(slot_value(request, 1))) {
        if (!model_.selection_sets().add(*set, *name)) return refused();
        return done({set_value(*set)});
    }
    const auto made = model_.selection_sets().open({*name});
    if (!made) return refused();
    return done({set_value(*made)});
}

HostReply ModelAnswers::table_next(const HostRequest& request) {
    const auto rewind = slot_value(request, 0);
    const auto table = slot_text(request, 1);
    if (!rewind || !table) return refused();
    return record_reply(model_.tables().next(*table, rewind->integer != 0));
}

HostReply ModelAnswers::table_find(const HostRequest& request) {
    const auto table = slot_text(request, 1);
    const auto name = slot_text(request, 2);
    if (!table || !name) return refused();
    return record_reply(model_.tables().find(*table, *name));
}

HostReply ModelAnswers::table_object(const HostRequest& request) {
    if (request.values.size() < 2 || request.values[0].type != RV_STRING ||
        request.values[1].type != RV_STRING) {
        return refused();
    }
    const model::TableRecord* record =
        model_.tables().find(request.values[0].text, request.values[1].text);
    if (!record) return done({empty_value()});
    return done({entity_value(record->name)});
}

HostReply ModelAnswers::register_application(const HostRequest& request) {
    if (request.values.empty() || request.values[0].type != RV_STRING ||
        !model_.register_application(request.values[0].text)) {
        return refused();
    }
    return done({HostValue::make_string(model::upper_name(request.values[0].text))});
}

}  // namespace quillhost
