// The registry of the functions an expression may call, and the argument area of a call.
#include <cstring>
#include <string>
#include <vector>

#include "hostlink/qel.h"
#include "programs/calvex/cal_language.h"

namespace {

// Keeps the callable functions in one process-wide list and provides the single argument area for
// calls. Registration checks a name, upper-cases it and appends it; lookup walks the list and
// compares exactly, so callers pass upper-case names, as the lexer does. Entries are never
// removed.
struct Entry {
    std::string name;  // upper case
    CalFunction function;
};

// Created at the first call, so it exists however early a registration runs.
std::vector<Entry>& registry() {
    static std::vector<Entry> entries;
    return entries;
}

bool is_identifier_letter(int c) {
    return qel_isupper(c) != 0 || qel_islower(c) != 0;
}

}  // namespace

void cal_register_function(const char* name, CalFunction function) {
    if (cal_error_number() != 0) return;
    if (registry().size() >= static_cast<std::size_t>(kCalMaxFunctions)) {
        cal_error(kTooManyFunctions);
        return;
    }
    if (name == nullptr || name[0] == 0 || function == nullptr) {
        cal_error(kNullFunction);
        return;
    }
    if (std::strlen(name) > static_cast<std::size_t>(kCalMaxName)) {
        cal_error(kNameTooLong, name);
        return;
    }
    std::string upper;
    for (const char* c = name; *c != 0; ++c) {
        const int mapped = qel_toupper(static_cast<unsigned char>(*c));
        const bool fits =
            c == name ? is_identifier_letter(mapped)
                      : is_identifier_letter(mapped) || qel_isdigit(mapped) || mapped == '_';
        // The first character must be a letter; digits and "_" are accepted only after it.
        if (!fits) {
            cal_error(kNotIdentifier, name);
            return;
        }
        upper.push_back(static_cast<char>(mapped));
    }
    // Compared after upper-casing, so "sin" and "SIN" count as the same name.
    if (cal_find_function(upper.c_str()) != nullptr) {
        cal_error(kAlreadyRegistered, name);
        return;
    }
    registry().push_back({upper, function});
}

CalFunction cal_find_function(const char* name) {
    for (const Entry& entry : registry()) {
        if (entry.name == name) return entry.function;
    }
    return nullptr;
}

CalArguments& cal_arguments() {
    static CalArguments arguments;
    return arguments;
}
