// The extended-data codec: chunk items, chains, tolerant and strict reading, refused byte data,
// and materials written, stored on a block reference through the host and read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/data/drawing_data.h"
#include "render/data/tests/host_fixture.h"
#include "render/data/tests/material_checks.h"
#include "render/data/xdata_codec.h"

namespace {

// A list made of the codes and values of `items`: "{", "}", "t:TEXT", "i:N" (1070), "r:X" (1040),
// "a:NAME" (1001), "b:N" (a 1004 item of N bytes, each its index), "l:N" (1071).
QelItem* list_of(const std::vector<std::string>& items) {
    QelItem* head = nullptr;
    // The emit calls put their item in front of `head`, so the words are taken from last to first
    // to give a list in reading order.
    for (auto at = items.rbegin(); at != items.rend(); ++at) {
        const std::string& item = *at;
        // The value starts after the two-character prefix. A bare "t:" therefore makes a text item
        // holding "", which the records use for fields left empty.
        const std::string value = item.size() > 2 ? item.substr(2) : "";
        if (item == "{" || item == "}") {
            head = xd_emit_text(1002, item.c_str(), head);
        } else if (item[0] == 't') {
            head = xd_emit_text(1000, value.c_str(), head);
        } else if (item[0] == 'a') {
            head = xd_emit_text(1001, value.c_str(), head);
        } else if (item[0] == 'i') {
            head = xd_emit_int(1070, std::stoi(value), head);
        } else if (item[0] == 'l') {
            head = xd_emit_int(1071, std::stoi(value), head);
        } else if (item[0] == 'r') {
            head = xd_emit_real(std::stof(value), head);
        } else if (item[0] == 'b') {
            std::vector<unsigned char> bytes(static_cast<std::size_t>(std::stoi(value)));
            // The bytes count up from 0, so "b:5" holds 0, 1, 2, 3, 4.
            for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i);
            head = xd_emit_bytes(static_cast<int>(bytes.size()), bytes.data(), head);
        }
    }
    return head;
}

// The sizes of the 1004 items of a list, in order.
std::vector<int> chunk_items(const QelItem* list) {
    std::vector<int> sizes;
    for (const QelItem* item = list; item != nullptr; item = item->next) {
        // Items of length 0 are recorded as well, since an empty closing item is part of the
        // format being checked.
        if (item->type == 1004) sizes.push_back(item->value.binary.length);
    }
    return sizes;
}

class CodecTest : public HostDataTest {
  protected:
    // A material whose only chunk chain (of the body) has one element of `length` bytes.
    Material* material_with_chunk(int length) {
        // mat_init fills the zeroed record with its starting values, and the tests below rely on
        // those to tell a field that was read from one left alone.
        Material* material = mat_init(mat_new_zeroed());
        // A fill other than zero makes bytes that were never copied differ from a zeroed block.
        std::vector<unsigned char> bytes(static_cast<std::size_t>(length), 0x5A);
        material->chunks = chunk_new("DATA", bytes.data(), static_cast<std::int16_t>(length));
        return material;
    }
};

TEST_F(CodecTest, ChunksAreWrittenAsFullItemsAndTheRest) {
    // A chunk is cut into items of 127 bytes and always closed by a shorter one. So 130 gives 127
    // and 3, while 254 gives 127 and 127 and then needs an empty item, and a chunk of 0 bytes is a
    // single empty item.
    const struct {
        int length;
        std::vector<int> items;
    } cases[] = {{254, {127, 127, 0}}, {130, {127, 3}}, {0, {0}}, {127, {127, 0}}, {1, {1}}};
    for (const auto& c : cases) {
        Material* material = material_with_chunk(c.length);
        QelItem* list = xd_write_material(material);
        EXPECT_EQ(chunk_items(list), c.items) << c.length;
        Material* read = mat_init(mat_new_zeroed());
        EXPECT_EQ(xd_read_material(list, read), 1) << c.length;
        // The sizes alone would not show a lost or misplaced byte, so the chain is also read back
        // and compared with its source.
        EXPECT_EQ(chain_difference(read->chunks, material->chunks), "") << c.length;
        qel_freelist(list);
        mat_free(&read);
        mat_free(&material);
    }
}

TEST_F(CodecTest, ChainElementsNestAndReadBackInOrder) {
    Material* material = mat_init(mat_new_zeroed());
    const unsigned char a[] = {1, 2};
    const unsigned char b[] = {3};
    material->options.chunks = chunk_new("A", a, 2);
    material->options.chunks->next = chunk_new("B", b, 1);
    QelItem* list = xd_write_material(material);
    const std::string text = describe(list);
    // An element writes the rest of its chain, as a nested group, before its own name, length and
    // data. B therefore stands inside A and ahead of A's fields, and the empty group inside B
    // marks the end of the chain.
    EXPECT_NE(text.find("1002:{ 1002:{ 1002:{ 1002:} 1000:B 1070:1 1004:1 bytes 1002:} "
                        "1000:A 1070:2 1004:2 bytes 1002:}"),
              std::string::npos)
        << text;
    Material* read = mat_init(mat_new_zeroed());
    EXPECT_EQ(xd_read_material(list, read), 1);
    ASSERT_NE(read->options.chunks, nullptr);
    EXPECT_STREQ(read->options.chunks->name, "A");
    ASSERT_NE(read->options.chunks->next, nullptr);
    EXPECT_STREQ(read->options.chunks->next->name, "B");
    EXPECT_EQ(chain_difference(read->options.chunks, material->options.chunks), "");
    qel_freelist(list);
    mat_free(&read);
    mat_free(&material);
}

// Records written by hand: what the reader keeps, skips and refuses.
TEST_F(CodecTest, TolerantAndStrictReading) {
    // After the application name and the opening brace come the name, the version "1", an empty
    // text and an empty group. These fields are found by position, so none can be left out.
    const std::vector<std::string> head = {"a:LUC_MATERIAL", "{", "t:NAME", "t:1", "t:", "{", "}"};
    const std::vector<std::string> body = {"{", "i:3", "}"};    // flags 3, the rest missing
    const std::vector<std::string> options = {"{", "l:1", "}"};  // lock flags 1
    // Puts the fixed groups before `properties` and closes the record. With an empty argument the
    // record ends right after the options group, which is the case of a missing trailing group.
    const auto record = [&](std::vector<std::string> properties) {
        std::vector<std::string> all = head;
        all.insert(all.end(), body.begin(), body.end());
        all.insert(all.end(), options.begin(), options.end());
        all.insert(all.end(), properties.begin(), properties.end());
        all.push_back("}");
        return all;
    };
    // Result 1 is a completed read and 3 a refused item. Values read before a refusal stay: with
    // "r:1" then "t:X" the first property becomes 1, the text stops the read, and the second keeps
    // its starting 190.3.
    const struct {
        const char* name;
        std::vector<std::string> items;
        int result;
        std::vector<float> properties;
        const char* printed;
    } cases[] = {
        {"five reals keep the other three",
         record({"{", "r:1", "r:2", "r:3", "r:4", "r:5", "}"}),
         1,
         {1, 2, 3, 4, 5, 14.0f, 17.4f, 0.456f},
         ""},
        {"an extra real before the brace is skipped",
         record({"{", "r:1", "r:2", "r:3", "r:4", "r:5", "r:6", "r:7", "r:8", "r:9", "}"}),
         1,
         {1, 2, 3, 4, 5, 6, 7, 8},
         ""},
        {"a text where a real is expected",
         record({"{", "r:1", "t:X", "}"}),
         3,
         {1, 190.3f, 0.305f, 228.0f, 545.0f, 14.0f, 17.4f, 0.456f},
         "expected a real (group 1040), found group 1000"},
        {"a missing trailing group is absent",
         record({}),
         1,
         {8030.0f, 190.3f, 0.305f, 228.0f, 545.0f, 14.0f, 17.4f, 0.456f},
         ""},
    };
    for (const auto& c : cases) {
        QelItem* list = list_of(c.items);
        Material* material = mat_init(mat_new_zeroed());
        EXPECT_EQ(xd_read_material(list, material), c.result) << c.name;
        // Exact comparison works here because the small whole numbers are exact in float and the
        // other values are the same float literals.
        EXPECT_EQ(std::vector<float>(material->properties, material->properties + 8), c.properties)
            << c.name;
        // The body and options groups come before the properties, so their values are in place
        // even when the read ends with 3.
        EXPECT_EQ(material->flags, 3u) << c.name;
        EXPECT_EQ(material->options.lock_flags, 1u) << c.name;
        EXPECT_EQ(material->ambient.value, 0.1f) << c.name << ": a missing group keeps its target";
        const std::string printed = output();
        EXPECT_NE(printed.find(c.printed), std::string::npos) << c.name << ": " << printed;
        // Searching for "" succeeds in any text, so cases that must print nothing need this
        // equality check as well.
        if (c.printed[0] == '\0') {
            EXPECT_EQ(printed, "") << c.name;
        }
        qel_freelist(list);
        mat_free(&material);
    }
}

TEST_F(CodecTest, NoVersionLeavesThePropertiesUntouched) {
    QelItem* list = list_of({"a:LUC_MATERIAL", "{", "t:NAME", "t:", "t:", "{", "}", "{", "}", "{",
                             "}", "{", "r:1", "r:2", "}", "}"});
    Material* material = mat_init(mat_new_zeroed());
    // The version is freed and set to null first, so a null pointer afterwards shows that the
    // record's empty version text did not set one.
    rnd_free_ptr(reinterpret_cast<void**>(&material->version));
    // 42 is neither a starting value nor in the list, so finding it afterwards shows that the
    // group with 1 and 2 was passed over. The read still counts as complete.
    material->properties[0] = 42.0f;
    EXPECT_EQ(xd_read_material(list, material), 1);
    EXPECT_EQ(material->properties[0], 42.0f);
    EXPECT_EQ(material->version, nullptr);
    qel_freelist(list);
    mat_free(&material);
}

// Byte data that does not fit its declared length is refused without writing past the block.
TEST_F(CodecTest, RefusedChunkData) {
    // The cases in numbers: 5 bytes offered where 3 are missing; 127 of 130 and then a closing
    // brace; a length of -2; and 2 of 4 bytes followed by a real.
    const struct {
        const char* name;
        std::vector<std::string> chunk;
    } cases[] = {
        {"an item longer than the bytes missing", {"t:C", "i:3", "b:5"}},
        {"data ending before the length", {"t:C", "i:130", "b:127", "}"}},
        {"a negative length", {"t:C", "i:-2", "b:2"}},
        {"another item among the data", {"t:C", "i:4", "b:2", "r:1"}},
    };
    for (const auto& c : cases) {
        // A record whose body is absent and whose shading options end in a one-element chain.
        std::vector<std::string> items = {"a:LUC_MATERIAL", "{", "t:N", "t:1", "t:", "{", "}",
                                          "{", "}", "{", "l:0", "i:3", "i:0", "{", "}", "i:0",
                                          "i:2", "{", "{", "}"};
        // The chunk's name, length and data go into the innermost open group, after the empty
        // group that stands for the rest of its chain.
        items.insert(items.end(), c.chunk.begin(), c.chunk.end());
        items.insert(items.end(), {"}", "}", "}"});
        QelItem* list = list_of(items);
        Material* material = mat_init(mat_new_zeroed());
        EXPECT_EQ(xd_read_material(list, material), 3) << c.name;
        EXPECT_NE(output().find("expected binary data (group 1004)"), std::string::npos) << c.name;
        qel_freelist(list);
        // A refused read can leave a chain partly built, and mat_free has to be able to release
        // it.
        mat_free(&material);
    }
}

// Every truncation of a written record, and every item's code changed, reads without a fault
// and leaves a record that can be freed.
void read_damaged_copies(QelItem* list, void (*read)(const QelItem* list)) {
    std::size_t count = 0;
    for (QelItem* item = list; item != nullptr; item = item->next) ++count;
    // `cut` is the number of items kept, from 1 to count - 1, so the reader sees every proper
    // prefix but not the empty list.
    for (std::size_t cut = 1; cut < count; ++cut) {
        QelItem* end = list;
        for (std::size_t i = 1; i < cut; ++i) end = end->next;
        QelItem* rest = end->next;
        // The list is shortened by unhooking its tail instead of being copied. The tail is hooked
        // on again after the read, so the next cut walks the full list and the caller can still
        // free all of it.
        end->next = nullptr;
        read(list);
        end->next = rest;
    }
    // Starts at the third item, so the two leading items stay as written and the changes fall
    // inside the record.
    for (QelItem* item = list->next->next; item != nullptr; item = item->next) {
        const std::int16_t type = item->type;
        if (type == 1004 || type == 1000 || type == 1002) continue;  // kept owning their values
        // The value is left as it is and only the code changes, so the reader meets an integer,
        // long, real or point code over data stored for another kind.
        for (std::int16_t other : {1070, 1071, 1040, 1010}) {
            item->type = other;
            read(list);
        }
        // The code must be restored before the next item is changed, so that one item at a time is
        // wrong and the list can be freed by its true types.
        item->type = type;
    }
}

TEST_F(CodecTest, TruncatedAndCorruptedListsAreReadSafely) {
    Material* source = random_material(7);
    QelItem* list = xd_write_material(source);
    // The lambda captures nothing, which lets it convert to the plain function pointer asked for.
    // It makes a new record for each damaged copy and ignores the result, since some damage still
    // reads as valid.
    read_damaged_copies(list, [](const QelItem* damaged) {
        Material* read = mat_init(mat_new_zeroed());
        xd_read_material(damaged, read);
        mat_free(&read);
    });
    qel_freelist(list);
    mat_free(&source);

    EntityMaterial* record = entmat_new();
    record->name = rnd_strdup("STONE");
    record->options.chunks = chunk_new("OPT", "xyz", 3);
    // Two entries in each chain make the reader follow the links. Both are pushed to the front, so
    // code 2 ends up before code 1.
    for (std::uint32_t code : {1u, 2u}) {
        auto* projection = static_cast<ProjectionEntry*>(rnd_alloc(sizeof(ProjectionEntry)));
        // Clears the fields not set below, since the block is used as a record without a
        // constructor having run.
        std::memset(static_cast<void*>(projection), 0, sizeof *projection);
        projection->code = code;
        projection->list = static_cast<NamedList*>(rnd_alloc(sizeof(NamedList)));
        projection->list->name = rnd_strdup("MAPPING");
        projection->list->chunks = chunk_new("UV", "abcd", 4);
        projection->next = record->projections;
        record->projections = projection;
        auto* channel = static_cast<ChannelEntry*>(rnd_alloc(sizeof(ChannelEntry)));
        *channel = {record->channels, code, code + 1};
        record->channels = channel;
    }
    list = xd_write_entity_material(record);
    EntityMaterial* copy = entmat_new();
    // This reader reports success as RTNORM, unlike xd_read_material, which returns 1.
    EXPECT_EQ(xd_read_entity_material(list, copy), RTNORM);
    ASSERT_NE(copy->projections, nullptr);
    ASSERT_NE(copy->projections->next, nullptr);
    // Reaching the second projection's name shows that the first entry's nested list ended at the
    // right item.
    EXPECT_STREQ(copy->projections->next->list->name, "MAPPING");
    EXPECT_EQ(chain_difference(copy->projections->list->chunks, record->projections->list->chunks),
              "");
    entmat_free(&copy);
    read_damaged_copies(list, [](const QelItem* damaged) {
        EntityMaterial* read = entmat_new();
        xd_read_entity_material(damaged, read);
        entmat_free(&read);
    });
    qel_freelist(list);
    entmat_free(&record);
    // Takes the messages printed by the damaged reads, whose wording is not checked here.
    output();
}

class MaterialRoundTripTest : public CodecTest {
  protected:
    // The material of the entity's extended data, read into an initialised record.
    Material* read_back(HostName entity) {
        HostName name[2] = {entity, 0};
        // Limits the extended data asked for to this one application.
        QelItem* applications = qel_buildlist(RV_STRING, "LUC_MATERIAL", RTEMPTY);
        QelItem* data = qel_entgetx(name, applications);
        Material* read = mat_init(mat_new_zeroed());
        EXPECT_EQ(xd_read_material(data, read), 1);
        // Both lists are freed before the record is returned, so the comparison made later also
        // shows that the record does not lean on their text or bytes.
        qel_freelist(data);
        qel_freelist(applications);
        return read;
    }
    void expect_same(Material* source, Material* read, const char* way, std::uint32_t seed) {
        EXPECT_EQ(material_difference(*source, *read), "") << way << " seed " << seed;
        // Frees the record that was read but not the source, because the caller compares the same
        // source three times.
        mat_free(&read);
    }
};

// Seeded materials through entmake, entmod and the object's extended-data slot.
TEST_F(MaterialRoundTripTest, StoredOnABlockReference) {
    // The block must be defined before the first INSERT names it.
    define_line_block("B", kGeoUnitX);
    // Fixed seeds make a failing material repeatable, and the messages carry the seed.
    for (std::uint32_t seed = 1; seed <= 16; ++seed) {
        Material* source = random_material(seed);
        QelItem* material = xd_write_material(source);
        ASSERT_NE(material, nullptr);

        QelItem* insert = qel_buildlist(RV_GROUP0, "INSERT", 2, "B", 10, kGeoOrigin3d, RTEMPTY);
        QelItem* tail = insert;
        while (tail->next != nullptr) tail = tail->next;
        // The written material is lent to the entity's list for the entmake call and cut off again
        // before that list is freed, so the same items can be used for the next two ways of
        // storing.
        tail->next = material;
        ASSERT_EQ(qel_entmake(insert), RTNORM) << seed;
        tail->next = nullptr;
        qel_freelist(insert);
        HostName entity[2];
        ASSERT_EQ(qel_lastentity(entity), RTNORM);
        expect_same(source, read_back(entity[0]), "entmake", seed);

        QelItem* modify = qel_buildlist(-1, entity, RTEMPTY);
        // From here the material items belong to `modify`, whose first item names the entity.
        // Freeing `modify` at the end of the pass frees them too.
        modify->next = material;
        EXPECT_EQ(qel_entmod(modify), RTNORM) << seed;
        expect_same(source, read_back(entity[0]), "entmod", seed);

        // The same list, entity name included, serves this second way of writing, so any
        // difference comes from the way and not from the data.
        EXPECT_EQ(xdata_write(modify), RTNORM) << seed;
        expect_same(source, read_back(entity[0]), "object slot", seed);
        qel_freelist(modify);
        mat_free(&source);
    }
    // Checked once after all 16 seeds and their three ways, so none of the 48 writes and reads may
    // print anything.
    EXPECT_EQ(output(), "");
}

}  // namespace
