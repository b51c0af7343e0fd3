/*
 * Puts block references with chosen attribute texts and material data into the drawing, and reads
 * finish names, handles and attribute texts back for the checks. An attribute is addressed by how
 * many entities it stands after its reference, so writing and reading share the same walk.
 * Finishes come from the list in fin_state(), while handles and attribute texts come from the
 * drawing itself.
 */
#include "render/data/tests/finish_fixture.h"

#include <cstring>

#include "render/data/drawing_data.h"
#include "render/data/xdata_codec.h"

namespace {

// Steps `number` times from the reference: 1 gives the entity directly behind it, 0 the reference
// itself. Returns 0 when the chain ends early.
HostName attribute_entity(HostName reference, int number) {
    HostName at[2] = {reference, 0};
    for (int i = 0; i < number; ++i) {
        HostName next[2] = {};
        if (qel_nextentity(at, next) != RTNORM) return 0;
        at[0] = next[0];
    }
    return at[0];
}

}  // namespace

HostName FinishFixture::make_reference(const std::map<int, std::string>& texts,
                                       const Material* material) {
    Finish* plain = nullptr;
    fin_alloc(&plain);
    fin_reset(&plain);
    std::strcpy(plain->name, "PLAIN");
    plain->red = plain->green = plain->blue = 0.5;
    fin_insert_block(plain);
    fin_free(&plain);
    HostName reference[2] = {};
    qel_lastentity(reference);
    for (const auto& [number, text] : texts) {
        HostName name[2] = {attribute_entity(reference[0], number), 0};
        EXPECT_EQ(ent_set_text1(name, text.c_str()), RTNORM) << number;
    }
    if (material != nullptr) {
        // The head item carries the reference's entity name, so the list handed to xdata_write
        // says which entity the data belongs to.
        QelItem* data = qel_buildlist(-1, reference, RTEMPTY);
        data->next = xd_write_material(material);
        EXPECT_EQ(xdata_write(data), RTNORM);
        qel_freelist(data);
    }
    return reference[0];
}

std::string FinishFixture::attribute(HostName reference, int number) {
    HostName name[2] = {attribute_entity(reference, number), 0};
    return ent_text1(name);
}

std::string FinishFixture::finish_names() {
    std::string names;
    for (const Finish* finish = fin_state().list; finish != nullptr; finish = finish->next) {
        if (finish == fin_global()) continue;
        names += (names.empty() ? "" : " ") + std::string(finish->name);
    }
    return names;
}

Finish* FinishFixture::finish_named(const char* name) {
    for (Finish* finish = fin_state().list; finish != nullptr; finish = finish->next) {
        if (std::strcmp(finish->name, name) == 0) return finish;
    }
    return nullptr;
}

std::string FinishFixture::handle_of(HostName entity) {
    HostName name[2] = {entity, 0};
    QelItem* data = qel_entget(name);
    // Copied before the list that holds the text is freed.
    const std::string handle = gtval(5, data)->value.string;
    qel_freelist(data);
    return handle;
}
