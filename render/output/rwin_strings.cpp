// The render window's string table, filed under the library's module.
#include "platform/string_resources.h"
#include "render/output/rwin.h"

namespace {

// Some texts are printf patterns: a rewording must keep the conversions' number, type and order,
// as in 512 with a string and three integers.
constexpr platform::StringResource kRwinStrings[] = {
    {1, "lucenta"},
    {501, "%s no es ningún archivo CLP o BMP conocido."},
    {502, "Render"},
    {503, "Render en curso..."},
    {504, "Memoria insuficiente para modelizar."},
    {505, "Recursos del sistema insuficientes para modelizar."},
    {506, "No es un BMP"},
    {507, "Error en el tamaño del mapa de bits (0 < tamaño <= 4096)"},
    {508, "Imposible guardar el archivo."},
    {510, "%s - Metaarchivo de Lucenta con %ld triángulos."},
    {511, "%s - Metaarchivo GDI."},
    {512, "%s - Archivo BMP de tamaño %d x %d, bits por píxel: %d"},
    {514, "Guardar BMP"},
    {515, "Error de visualización de BMP"},
    {516, "Error en el gestor del dispositivo al acceder a la resolución de color."},
};
// Filed during static initialisation, so a static initialiser in another source file cannot count
// on finding these texts yet.
const platform::StringTableRegistration kRwinStringTable(kRwinStrings);

}  // namespace

// The table's address identifies the module to search; if that fails, the text is empty.
std::string_view rwin_string(int id) {
    const auto module = platform::module_of(&kRwinStrings);
    if (!module.ok()) return {};
    return platform::find_string(module.value(), static_cast<std::uint32_t>(id));
}
