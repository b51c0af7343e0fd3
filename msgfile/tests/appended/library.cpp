// A shared library that carries its messages appended to its own file: its one function opens
// the library's file, found from the function's own address, and returns a text.
#include "msgfile/xmf.h"
#include "platform/module_path.h"

// Message `number` of module 1 from this library's messages; null when they cannot be opened.
extern "C" __attribute__((visibility("default"))) const char* appended_library_text(int number) {
    const auto self =
        platform::module_path_of(reinterpret_cast<const void*>(&appended_library_text));
    if (!self || xmf_open(self->c_str(), nullptr) == -1) return nullptr;
    return xmf_get_message(1, number, nullptr);
}
