// The driver's string table (Spanish, as the host shows them) and its error box.
#pragma once

#include <string>

enum DL_String_Id : int {
    DL_STRING_LOAD_CAPTION = 4,     // caption of the error box
    DL_STRING_NO_RENDERER = 5,      // the renderer module cannot be loaded
    DL_STRING_MODULE_ADVICE = 6,    // where the module is chosen, after its name
    DL_STRING_NO_DEVICE = 7,        // the device module cannot be loaded
    DL_STRING_TEXT_SAMPLE = 8,      // the eight characters whose width the text area takes
};

// String `id` of the driver's table; empty when there is none.
std::string DL_Load_String(int id);

// The error box of a module that cannot be loaded: string `what`, the module's name and the
// advice, with an error icon and no owner.
void DL_Error_Box(int what, const char* module);
