// Reading a request's slots and making the usual replies, for the model's answers.
#pragma once

#include <optional>
#include <string>

#include "standins/host/link/host_session.h"

namespace quillhost {

// Prompts carry their text in slot 3.
inline constexpr int kPromptSlot = 3;

// The value at `slot` of the request as handed over; nothing for an empty or unreadable slot.
std::optional<HostValue> slot_value(const HostRequest& request, int slot);
// The string at `slot`; nothing when the slot holds no string.
std::optional<std::string> slot_text(const HostRequest& request, int slot);

HostReply done(HostList values);  // host code 4
HostReply refused();              // host code 5
HostReply cancelled();            // host code 13

}  // namespace quillhost
