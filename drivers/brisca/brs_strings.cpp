// brisca's string table.
#include "drivers/brisca/brs_strings.h"

#include <cstdio>

#include "platform/string_resources.h"

namespace brisca {

namespace {

// Holds the message texts and files them with the platform's string tables as the program starts.
// Lookups find the module through the table's own address, then the string by id; the statistics
// line uses such a string as its printf format.
constexpr platform::StringResource kBrsStrings[] = {
    {1, "Error"},
    {2, "Imposible atribuir memoria\nDLLMAIN.AllocBlock\n"},
    {3, "Ventana gráfica %d : %ld KB utilizados por la lista de presentación"},
    {4, "¿Desea configurar el gestor"},
    {5, "Mostrar datos sobre el gestor"},
    {6, "Gestor WIN Orbel combinado Pantalla/Modelizado"},
    {103, "Gestor WIN Orbel combinado Pantalla/Modelizado"},
};
const platform::StringTableRegistration kBrsStringTable(kBrsStrings);

}  // namespace

std::string_view brs_string(int id) {
    const auto module = platform::module_of(&kBrsStrings);
    // An unregistered table gives an empty view.
    if (!module.ok()) return {};
    return platform::find_string(module.value(), static_cast<std::uint32_t>(id));
}

std::string brs_statistics_line(int number, long kilobytes) {
    // Copied because snprintf needs a zero-terminated format.
    const std::string format(brs_string(brs_string_id::kStatisticsLine));
    char line[160];
    // Longer lines are cut to 159 characters and the terminator.
    std::snprintf(line, sizeof line, format.c_str(), number, kilobytes);
    return line;
}

}  // namespace brisca
