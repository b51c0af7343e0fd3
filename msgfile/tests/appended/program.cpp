// A program that carries its messages appended to its own file: it opens its executable and
// prints message 0:2 formatted with message 0:1, for the test that runs it.
#include <cstdio>

#include "msgfile/xmf.h"
#include "platform/module_path.h"

int main() {
    const auto self = platform::executable_path();
    if (!self || xmf_open(self->c_str(), nullptr) == -1) return 2;
    std::printf(xmf_get_message(0, 2, nullptr), xmf_get_message(0, 1, nullptr));
    xmf_close();
    return 0;
}
