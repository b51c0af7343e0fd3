// The attributes that follow a block reference, read as the older shading program wrote them.
#include <cstdio>
#include <cstring>

#include "render/data/render_data_init.h"

std::vector<std::string> ref_attribute_texts(const HostName* reference) {
    std::vector<std::string> texts;
    HostName at[2] = {reference[0], reference[1]};
    // Walks the entities that come after the reference, stopping at the first that is not an
    // ATTRIB or at the end of the drawing.
    for (HostName next[2] = {}; qel_nextentity(at, next) == RTNORM;) {
        QelItem* data = qel_entget(next);
        const QelItem* type = data != nullptr ? gtval(0, data) : nullptr;
        const bool attribute = type != nullptr && std::strcmp(type->value.string, "ATTRIB") == 0;
        const QelItem* text = attribute ? gtval(1, data) : nullptr;
        if (attribute) texts.emplace_back(text != nullptr ? text->value.string : "");
        // `type` and `text` point into this list, so it is freed only after the text has been
        // copied.
        qel_freelist(data);
        if (!attribute) break;
        at[0] = next[0];
        at[1] = next[1];
    }
    return texts;
}

double attribute_real(const std::string& text, double fallback) {
    double value = fallback;
    // Text without a leading number leaves `value` alone: "abc" returns the fallback.
    std::sscanf(text.c_str(), "%lf", &value);
    return value;
}
