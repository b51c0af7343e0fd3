// The colour-index finish table and the layers' finish data through the host's object model.
#include <gtest/gtest.h>

#include <string>

#include "render/data/drawing_data.h"
#include "render/data/tests/host_fixture.h"

namespace {

// Checks the table that gives colour indices their finishes, and the same kind of attachment on
// layers. The helpers build an attachment list, store it, and read back the finish name, while
// table_exists and entry_exists look into the host dictionaries themselves. The tests thus compare
// what the table functions report with what the drawing really holds. Two of them plant a lost
// entry and watch the rebuild, once succeeding and once failing halfway.
class AciTableTest : public HostDataTest {
  protected:
    // An attachment list: -3, 1001 "LUC_FINISH", 1000 `name`.
    static QelItem* attachment(const char* name) {
        return qel_buildlist(-3, 1001, "LUC_FINISH", 1000, name, RTEMPTY);
    }
    // The attachment's finish name, or "none".
    static std::string finish_of(int index) {
        // The list read back starts at the 1001 item, without the -3 marker that attachment() puts
        // first, so the name is the second item.
        QelItem* list = aci_table_get(index);
        std::string name = "none";
        if (list != nullptr && list->next != nullptr && list->next->type == 1000) {
            name = list->next->value.string;
        }
        qel_freelist(list);
        return name;
    }
    static bool table_exists() {
        HostObject* named = nullptr;
        EXPECT_EQ(db_open_named_objects(&named, kOpenForRead), db_status::kOk);
        // Looks the table up by name instead of calling aci_table_open, which succeeds even where
        // no entry was ever set and so could not show that the table is absent.
        const int has = dict_has(named, "LUC_ACITABLE");
        dbobj_close(named);
        return has != 0;
    }
    static bool entry_exists(int index) {
        HostName id[2];
        EXPECT_EQ(aci_table_open(id), 1);
        HostObject* table = nullptr;
        EXPECT_EQ(aci_dict_open(&table, id, kOpenForRead), db_status::kOk);
        // Entries are keyed by the index in decimal, so index 7 is looked up as "7".
        const int has = dict_has(table, std::to_string(index).c_str());
        dbobj_close(table);
        return has != 0;
    }
    static void set(int index, const char* name) {
        QelItem* list = attachment(name);
        EXPECT_EQ(aci_table_set(index, list), 1) << index;
        // The list stays the caller's after aci_table_set and is freed here.
        qel_freelist(list);
    }
};

TEST_F(AciTableTest, IndicesOutsideTheTableTouchNothing) {
    QelItem* list = attachment("GOLD");
    EXPECT_EQ(aci_table_set(0, list), 0);
    // 0 and 256 lie just outside the range 1 to 255. The refused calls must not create the table
    // as a side effect either.
    EXPECT_EQ(aci_table_set(256, list), 0);
    EXPECT_EQ(aci_table_get(0), nullptr);
    EXPECT_EQ(aci_table_get(256), nullptr);
    EXPECT_FALSE(table_exists());
    qel_freelist(list);
}

TEST_F(AciTableTest, SetGetAndRemove) {
    EXPECT_EQ(finish_of(7), "none") << "no table yet";
    set(7, "GOLD");
    EXPECT_TRUE(table_exists());
    EXPECT_TRUE(entry_exists(7));
    EXPECT_EQ(finish_of(7), "GOLD");
    set(7, "SILVER");
    EXPECT_EQ(finish_of(7), "SILVER");
    EXPECT_EQ(finish_of(8), "none");
    // A null list removes the entry. Repeating the call still gives 1, so a caller need not test
    // for the entry first.
    EXPECT_EQ(aci_table_set(7, nullptr), 1);
    EXPECT_FALSE(entry_exists(7));
    EXPECT_EQ(aci_table_set(7, nullptr), 1) << "removing a missing entry";
    EXPECT_EQ(output(), "");
}

TEST_F(AciTableTest, ALostEntryStartsTheRebuildThatKeepsTheRest) {
    set(1, "RED");
    set(7, "GOLD");
    set(255, "LAST");
    ASSERT_EQ(lose_entry("LUC_ACITABLE", "9"), 1);
    // Reading the lost entry is what starts the rebuild, so this call has to come before the
    // checks of the other entries. 1 and 255, the ends of the range, must survive it.
    EXPECT_EQ(finish_of(9), "none");
    EXPECT_EQ(output(), "");
    EXPECT_EQ(finish_of(1), "RED");
    EXPECT_EQ(finish_of(7), "GOLD");
    EXPECT_EQ(finish_of(255), "LAST");
    EXPECT_FALSE(entry_exists(9)) << "the lost entry is gone";
}

TEST_F(AciTableTest, ARebuildThatFailsLeavesTheOldTable) {
    set(3, "BLUE");
    set(4, "GREEN");
    ASSERT_EQ(lose_entry("LUC_ACITABLE", "9"), 1);
    refuse_stores_after(1);  // the second entry of the new table is refused
    EXPECT_EQ(finish_of(9), "none");
    EXPECT_NE(output().find("Could not dezombify ACI table."), std::string::npos);
    // -1 lifts the refusal, so the explicit rebuild below can succeed and drop the lost entry "9".
    refuse_stores_after(-1);
    EXPECT_EQ(finish_of(3), "BLUE");
    EXPECT_EQ(finish_of(4), "GREEN");
    EXPECT_EQ(aci_table_rebuild(), 1);
    EXPECT_EQ(finish_of(4), "GREEN");
    EXPECT_FALSE(entry_exists(9));
}

TEST_F(AciTableTest, ObjectsOpenForWritingOnce) {
    HostName id[2];
    ASSERT_EQ(aci_table_open(id), 1);
    HostObject* first = nullptr;
    HostObject* second = nullptr;
    ASSERT_EQ(aci_dict_open(&first, id, kOpenForWrite), db_status::kOk);
    // An open writer shuts out a second writer but not a reader, and the reader may not change the
    // dictionary.
    EXPECT_EQ(aci_dict_open(&second, id, kOpenForWrite), db_status::kWasOpenForWrite);
    EXPECT_EQ(aci_dict_open(&second, id, kOpenForRead), db_status::kOk);
    EXPECT_EQ(dict_remove(second, "1"), db_status::kNotOpenForWrite);
    EXPECT_EQ(dbobj_close(second), db_status::kOk);
    EXPECT_EQ(dbobj_close(first), db_status::kOk);
    // Opening for writing works again, which shows that the close released the object.
    ASSERT_EQ(aci_dict_open(&first, id, kOpenForWrite), db_status::kOk);
    dbobj_close(first);
    // An entity is no dictionary: it is closed again and refused.
    const HostName line = entmake(qel_buildlist(RV_GROUP0, "LINE", 10, kGeoOrigin3d, 11,
                                                kGeoUnitX, RTEMPTY));
    const HostName line_name[2] = {line, 0};
    EXPECT_EQ(aci_dict_open(&first, line_name, kOpenForRead), db_status::kWrongClass);
}

TEST_F(AciTableTest, LayerAttachment) {
    // The line is put on "WALLS" so that the drawing has that layer; compare "NO_SUCH_LAYER"
    // below, where even a removal fails.
    entmake(qel_buildlist(RV_GROUP0, "LINE", 8, "WALLS", 10, kGeoOrigin3d, 11, kGeoUnitX,
                          RTEMPTY));
    EXPECT_EQ(layer_finish_get("WALLS"), nullptr);
    QelItem* list = attachment("BRICK");
    EXPECT_EQ(layer_finish_set("WALLS", list), 1);
    qel_freelist(list);
    QelItem* read = layer_finish_get("WALLS");
    EXPECT_EQ(describe(read), "1001:LUC_FINISH 1000:BRICK");
    qel_freelist(read);
    EXPECT_EQ(layer_finish_set("WALLS", nullptr), 1);
    EXPECT_EQ(layer_finish_get("WALLS"), nullptr);
    EXPECT_EQ(layer_finish_set("NO_SUCH_LAYER", nullptr), 0);
    EXPECT_NE(output().find("Status Check Failed:  22"), std::string::npos);
}

}  // namespace
