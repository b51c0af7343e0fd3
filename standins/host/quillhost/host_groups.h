// Values between the link's host side and the host model: link items (HostValue) as model
// groups and values, and back. Entity names travel as (entity id, 0), selection sets as
// (set name, 0).
#pragma once

#include <optional>

#include "standins/host/link/host_value.h"
#include "standins/host/model/group.h"
#include "standins/host/model/lisp.h"

namespace quillhost {

// A group-coded item (group 0 also as 5020) as a model group; nothing for value types and
// items the model cannot hold.
std::optional<model::Group> to_group(const HostValue& value);
HostValue to_host(const model::Group& group);

// A plain value (5001, 5003, 5005, 5009, 5002, 5010, 5006) as a model value, and back.
std::optional<model::GroupValue> to_value(const HostValue& value);
HostValue to_host_value(const model::GroupValue& value);

// A LISP value as a result list: lists between 5016 and 5017 (5018 before a dotted pair's
// cdr), nil 5019, T 5021, a list of three reals a 3-D point.
void append_lisp(const model::LispValue& value, HostList& out);

// The LISP value of a result list read from `at` (one item, or a 5016 ... 5017 list); `at`
// moves past it. Nothing for a malformed list or one nested deeper than LISP reads.
std::optional<model::LispValue> lisp_of(const HostList& values, std::size_t& at, int depth = 0);

HostValue entity_value(model::EntityRef name);
HostValue set_value(std::int32_t set);
HostValue empty_value();  // an empty slot
HostValue short_value(int value);

}  // namespace quillhost
