// C:PSFILL: attaches a fill pattern of the file qmrk.psf to a closed 2-D polyline, as the
// pattern's procedure name and parameter values in the polyline's extended data; lists the
// patterns and removes a fill.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "hostlink/apu.h"
#include "hostlink/qel.h"
#include "programs/tavrel/ps_fill_file.h"
#include "programs/tavrel/tvr_items.h"
#include "programs/tavrel/psin.h"
#include "programs/tavrel/psin_file.h"
#include "programs/tavrel/tvr_strings.h"
#include "programs/tavrel/tvr_support.h"

namespace {

constexpr int kPolyline3dFlag = 8;
constexpr std::size_t kFillListWidth = 70;

using FillItems = std::unique_ptr<QelItem, int (*)(QelItem*)>;

const char* fill_text(int number) {
    return tvr_text(kTvrPostScriptModule, number);
}

std::string upcased(std::string text) {
    tvr_upcase(text.data());
    return text;
}

// `text` without a leading "*", upper-cased.
std::string fill_key(const std::string& text) {
    return upcased(text.substr(!text.empty() && text[0] == '*' ? 1 : 0));
}

bool is_string_item(const QelItem* item) {
    return item != nullptr && item->type == 1000;
}

// The fill's procedure name item of the entity's data (the strings "PSFILL" and the name after
// its first 1002 item), or null.
const QelItem* stored_fill(const QelItem* data) {
    const QelItem* brace = data;
    while (brace != nullptr && brace->type != 1002) brace = brace->next;
    if (brace == nullptr || !is_string_item(brace->next)) return nullptr;
    const QelItem* keyword = brace->next;
    if (std::strcmp(keyword->value.string, "PSFILL") != 0 || !is_string_item(keyword->next))
        return nullptr;
    return keyword->next;
}

// A parameter of a pattern: its name and its value, integer or real by its default.
struct FillParameter {
    std::string name;
    bool real = false;
    int integer = 0;
    double number = 0;
};

struct FillDefinition {
    std::string procedure;
    std::vector<FillParameter> parameters;
};

const char* skip_blanks(const char* at) {
    while (*at == ' ' || *at == '\t') ++at;
    return at;
}

// A default: a real when its text holds ".", else an integer that a 1070 item can hold.
bool read_default(const std::string& text, FillParameter* parameter) {
    parameter->real = text.find('.') != std::string::npos;
    if (parameter->real) return std::sscanf(text.c_str(), "%lf", &parameter->number) == 1;
    return std::sscanf(text.c_str(), "%d", &parameter->integer) == 1 &&
           parameter->integer >= INT16_MIN && parameter->integer <= INT16_MAX;
}

// Reads "/procedure text %NAME,count,name=default,...". False for a malformed definition:
// no blank after the procedure name, no "%" or "," after it, a count that does not read, a
// parameter without "=" before the next "," or a default that does not read.
bool parse_fill_definition(const char* line, FillDefinition* definition) {
    const char* blank = std::strpbrk(line, " \t");
    if (line[0] != '/' || blank == nullptr) return false;
    definition->procedure.assign(line + 1, blank);
    const char* percent = std::strchr(blank, '%');
    const char* at = percent != nullptr ? std::strchr(percent, ',') : nullptr;
    int count = 0;
    if (at == nullptr || std::sscanf(at + 1, "%d", &count) != 1 || count < 0) return false;
    for (int k = 0; k < count; ++k) {
        at = std::strchr(at + 1, ',');
        if (at == nullptr) return false;
        const char* name = skip_blanks(at + 1);
        const char* equals = std::strchr(name, '=');
        const char* comma = std::strchr(name, ',');
        if (equals == nullptr || (comma != nullptr && comma < equals)) return false;
        FillParameter parameter;
        parameter.name.assign(name, equals);
        const char* end = std::strchr(equals, ',');
        const std::string value = end != nullptr ? std::string(equals + 1, end) : equals + 1;
        if (!read_default(value, &parameter)) return false;
        definition->parameters.push_back(std::move(parameter));
        at = equals;
    }
    return true;
}

// The value the entity's fill stores for a parameter of this name (its default when asked
// again), from the items after the fill's procedure name.
void take_stored_value(const QelItem* stored, FillParameter* parameter) {
    for (const QelItem* item = stored; item != nullptr; item = item->next) {
        if (!is_string_item(item) ||
            tvr_compare_nocase(item->value.string, parameter->name.c_str()) != 0)
            continue;
        const QelItem* value = item->next;
        if (value != nullptr && value->type == 1040) {
            const double real = value->value.real;
            if (parameter->real) {
                parameter->number = real;
            } else if (real > INT16_MIN - 1.0 && real < INT16_MAX + 1.0) {
                parameter->integer = static_cast<int>(real);
            }
            return;
        }
        if (value != nullptr && value->type == 1070) {
            parameter->integer = value->value.int16;
            parameter->number = value->value.int16;
            return;
        }
    }
}

// Asks the parameter's value with its default; false when the user cancels or the answer
// fails (the fill is then abandoned).
bool ask_fill_parameter(FillParameter* parameter) {
    char prompt[kPsLineSize + 64];
    int asked;
    if (parameter->real) {
        char shown[64];
        if (qel_realtostr(parameter->number, 2, -1, shown, sizeof shown) != RTNORM) shown[0] = 0;
        std::snprintf(prompt, sizeof prompt, "\n%s <%s>: ", parameter->name.c_str(), shown);
        double value = parameter->number;
        asked = apu_ask_real(prompt, &value);
        if (asked == RTNORM) parameter->number = value;
    } else {
        std::snprintf(prompt, sizeof prompt, "\n%s <%d>: ", parameter->name.c_str(),
                      parameter->integer);
        int value = parameter->integer;
        asked = apu_ask_int(prompt, &value);
        if (asked == RTNORM) parameter->integer = value;
    }
    if (asked == RTFAULT) ps_set_status(RTFAULT);
    return asked != RTCANCEL && asked != RTREJECT && asked != RTFAULT;
}

void store_fill_data(QelItem* data) {
    if (qel_entmod(data) == RTNORM) return;
    qel_printf("%s", fill_text(22));
    ps_set_status(RTFAULT);
}

// Builds the fill of `line` (asking its parameters, the stored values as defaults when the
// pattern is the one the entity has) and stores it in place of the entity's extended data.
// A malformed definition or a cancelled prompt changes nothing.
void ps_apply_fill(QelItem* data, const char* line, bool starred, bool same) {
    FillDefinition definition;
    if (!parse_fill_definition(line, &definition)) return;
    const QelItem* stored = same ? stored_fill(data) : nullptr;
    for (FillParameter& parameter : definition.parameters) {
        if (stored != nullptr) take_stored_value(stored->next, &parameter);
        if (!ask_fill_parameter(&parameter)) return;
    }
    QelItem* marker = data;
    while (marker->type != -3 && marker->next != nullptr) marker = marker->next;
    TvrItemChain fill;
    if (marker->type != -3) fill.add(qel_newitem(-3));
    const std::string name = (starred ? "*" : "") + definition.procedure;
    fill.add(qel_buildlist(1001, kPsApplication, 1002, "{", 1000, "PSFILL", 1000, name.c_str(), 0));
    for (const FillParameter& parameter : definition.parameters) {
        fill.add(parameter.real
                     ? qel_buildlist(1000, parameter.name.c_str(), 1040, parameter.number, 0)
                     : qel_buildlist(1000, parameter.name.c_str(), 1070, parameter.integer, 0));
    }
    fill.add(qel_buildlist(1002, "}", 0));
    if (fill.failed()) {
        ps_set_status(RTFAULT);
        return;
    }
    if (marker->type == -3) {
        qel_freelist(marker->next);
        marker->next = nullptr;
    }
    marker->next = fill.release();
    store_fill_data(data);
}

// Removes the figure's extended data: the list is cut after its application's 1001 item.
void remove_fill(QelItem* data) {
    QelItem* application = data;
    while (application != nullptr && application->type != 1001) application = application->next;
    if (application == nullptr) return;
    qel_freelist(application->next);
    application->next = nullptr;
    store_fill_data(data);
}

void ps_list_fills() {
    qel_textscreen();
    const PsFillFile file = ps_open_fill_file(21, 20);
    if (!file) return;
    PsFillSection section(file.get());
    char line[kPsLineSize];
    std::string row;
    std::string name;
    while (section.next(line, sizeof line)) {
        if (!ps_fill_display_name(line, &name)) continue;
        if (!row.empty() && row.size() + 1 + name.size() > kFillListWidth) {
            qel_printf("%s\n", row.c_str());
            row.clear();
        }
        if (!row.empty()) row += ' ';
        row += name;
    }
    if (!row.empty()) qel_printf("%s\n", row.c_str());
}

// Finds the pattern `answer` names in qmrk.psf and applies it.
void apply_named_fill(QelItem* data, const std::string& answer, const std::string& current) {
    const std::string wanted = fill_key(answer);
    const PsFillFile file = ps_open_fill_file(29, 28);
    if (!file) {
        ps_set_status(RTFAULT);
        return;
    }
    PsFillSection section(file.get());
    char line[kPsLineSize];
    std::string name;
    while (section.next(line, sizeof line)) {
        if (ps_fill_display_name(line, &name) && name == wanted) {
            ps_apply_fill(data, line, answer[0] == '*', fill_key(current) == wanted);
            return;
        }
    }
    qel_printf(fill_text(27), wanted.c_str());
    ps_set_status(RTFAULT);
}

// The pattern prompt: "?" lists the patterns and asks again, "" keeps the current pattern,
// "." removes the fill.
void ps_choose_fill(QelItem* data) {
    std::string current = ".";
    if (const QelItem* stored = stored_fill(data)) {
        current = stored->value.string;
        qel_printf(fill_text(35), current.c_str());
    }
    char answer[kPsLineSize];
    for (;;) {
        char prompt[kPsLineSize + 128];
        std::snprintf(prompt, sizeof prompt, fill_text(26), current.c_str());
        const int asked = apu_ask_string(0, prompt, answer, sizeof answer);
        if (asked != RTNORM) {
            if (asked == RTFAULT) ps_set_status(RTFAULT);
            return;
        }
        if (std::strcmp(answer, "?") != 0) break;
        ps_list_fills();
    }
    const std::string chosen = answer[0] != 0 ? answer : current;
    if (chosen == ".") {
        remove_fill(data);
    } else {
        apply_named_fill(data, chosen, current);
    }
}

void fill_entity(const std::int32_t* entity) {
    const FillItems applications(qel_buildlist(RV_STRING, kPsApplication, 0), qel_freelist);
    const FillItems data(qel_entgetx(entity, applications.get()), qel_freelist);
    if (!data) {
        qel_printf("%s", fill_text(37));
        ps_set_status(RTFAULT);
        return;
    }
    qel_redraw(entity, 3);
    const QelItem* type = tvr_find_item(data.get(), 0);
    const QelItem* flags = tvr_find_item(data.get(), 70);
    const bool polyline = type != nullptr && std::strcmp(type->value.string, "POLYLINE") == 0;
    if (!polyline || (flags != nullptr && (flags->value.int16 & kPolyline3dFlag) != 0)) {
        qel_printf("%s", fill_text(25));
        ps_set_status(RTFAULT);
    } else {
        ps_choose_fill(data.get());
    }
    qel_redraw(entity, 4);
}

}  // namespace

int ps_psfill() {
    if (tvr_command_active()) return 1;
    if (!ps_start()) return 3;
    apu_begin_command(0);
    apu_ask_options(0, fill_text(38));
    std::int32_t entity[2];
    double point[3];
    int picked = apu_ask_entity(fill_text(24), entity, point);
    // The keyword takes the drawing's last entity.
    if (picked == RTKWORD) picked = qel_lastentity(entity) == RTNORM ? RTNORM : RTFAULT;
    if (picked == RTNORM) {
        fill_entity(entity);
    } else if (picked == RTFAULT) {
        qel_printf("%s", fill_text(37));
        ps_set_status(RTFAULT);
    }
    if (qel_callargs() != nullptr) {
        if (ps_status() == RTNORM) {
            qel_rettrue();
        } else {
            qel_retnil();
        }
    }
    ps_end();
    apu_end_command();
    return 1;
}
