// The driver's string table and error box.
#include "dldriver/dl_messages.h"

#include "platform/message_box.h"
#include "platform/string_resources.h"

namespace {

// Holds the driver's texts in a constant table registered by a namespace-scope object.
// DL_Load_String finds the module from the table itself and looks the id up there; DL_Error_Box
// builds its message and caption from such strings.
constexpr platform::StringResource kDL_Strings[] = {
    {DL_STRING_LOAD_CAPTION, "Error al cargar el módulo"},
    {DL_STRING_NO_RENDERER, "Imposible cargar el módulo del modelizador especificado"},
    {DL_STRING_MODULE_ADVICE,
     ".\nPuede especificar el módulo en el cuadro de diálogo de \nconfiguración del gestor "
     "pulsando el botón Advanced..."},
    {DL_STRING_NO_DEVICE, "Imposible cargar el  módulo del gestor del hardware especificado"},
    {DL_STRING_TEXT_SAMPLE, "Comando:"},
};
const platform::StringTableRegistration kDL_String_Table(kDL_Strings);

}  // namespace

std::string DL_Load_String(int id) {
    const auto module = platform::module_of(kDL_Strings);
    if (!module.ok()) return {};
    return std::string(platform::find_string(module.value(), static_cast<std::uint32_t>(id)));
}

void DL_Error_Box(int what, const char* module) {
    // The advice string starts with a full stop and a line break, so it ends the sentence right
    // after the module's name. `module` must not be null.
    const std::string text =
        DL_Load_String(what) + " " + module + DL_Load_String(DL_STRING_MODULE_ADVICE);
    platform::message_box(0, text, DL_Load_String(DL_STRING_LOAD_CAPTION),
                          platform::box_type::kIconError);
}
