// The stand-in's service table: three working slots, traps in all the others.
#include "standins/host/display/host_service_table.h"

#include <cstdio>
#include <cstdlib>

#include "platform/message_box.h"

namespace quillhost {
namespace {

// Builds the callback table handed to display drivers. The constructor points the unused slots at
// trap_slot, installs the three working callbacks and lets reset set the starting state. The
// callbacks are static and get no object, so those that need state reach it through instance().
constexpr const char* kDefaultIniPath = "quillmark.ini";
constexpr const char* kQuestionCaption = "Quillmark";

[[noreturn]] void trap_slot() {
    std::fputs("quillhost: a display driver called an unused slot of the host service table\n",
               stderr);
    std::abort();
}

template <std::size_t N>
void fill_traps(OrbelTrapSlot (&slots)[N]) {
    for (OrbelTrapSlot& slot : slots) slot = &trap_slot;
}

}  // namespace

// Built on the first call, then shared by the whole process.
HostServiceTable& HostServiceTable::instance() {
    static HostServiceTable table;
    return table;
}

HostServiceTable::HostServiceTable() {
    fill_traps(services_.unused_0);
    fill_traps(services_.unused_29);
    fill_traps(services_.unused_40);
    services_.text_output = &HostServiceTable::text_output;
    services_.ask_yes_no = &HostServiceTable::ask_yes_no;
    services_.ini_path = &HostServiceTable::ini_path;
    reset();
}

void HostServiceTable::reset() {
    ini_path_ = kDefaultIniPath;
    texts_.clear();
}

// A null text is kept as an empty one, so the list still has an entry for the call.
void HostServiceTable::text_output(const char* text) {
    instance().texts_.emplace_back(text != nullptr ? text : "");
}

int HostServiceTable::ask_yes_no(const char* question, int) {
    const int answer =
        platform::message_box(0, question != nullptr ? question : "", kQuestionCaption,
                              platform::box_type::kYesNo | platform::box_type::kIconQuestion);
    return answer == platform::answer::kYes ? 1 : 0;
}

// The pointer goes stale once set_ini_path or reset changes the string.
const char* HostServiceTable::ini_path() {
    return instance().ini_path_.c_str();
}

}  // namespace quillhost
