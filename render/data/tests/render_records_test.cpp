// The render records in a drawing of the host stand-in: defaults, upgrades of older versions,
// duplicates and strays, restored records and item access.
#include <gtest/gtest.h>

#include <string>

#include "render/data/pref_records_state.h"
#include "render/data/pref_setters.h"
#include "render/data/tests/host_fixture.h"

namespace {

// Items 5 to 30 of a new preference record in a drawing whose host scale is 1.
constexpr const char* kPreferenceValues =
    "1070:30 1070:20 1070:1 1070:0 1000 1070:10 1070:1 1070:30 1040:1 1070:1 1040:0.3 "
    "1040:0.7 1040:0 1040:10 1010:-1,-1,-1 1040:0.3 1070:49 1070:0 1070:0 1010:1,1,1 1040:45 "
    "1070:1 1070:0 1000:WCS 1040:0 1002:}";

// Most tests put a hand-made record into the drawing, run rrec_create_defaults and compare the
// record's items as text. Item numbers count from the -3 item as 0, so 3 is the version, 4 the
// kind's name and 5 the first value.
class RenderRecordsTest : public HostDataTest {
  protected:
    void SetUp() override {
        HostDataTest::SetUp();
        // Every record is an INSERT of this block, so the block must be defined before make is
        // called.
        blk_define("LUC_RENDER");
        // The state is global and outlives a test; entity names remembered from an earlier drawing
        // would mean nothing in this one.
        rrec_state() = RecordState{};
    }

    // A record of `kind` carrying `data` (from its -3 item; freed).
    HostName make(int kind, QelItem* data) {
        // The colour group 62 carries the record's kind, and count later filters on the same
        // group.
        QelItem* head = qel_buildlist(RV_GROUP0, "INSERT", 2, "LUC_RENDER", 8, "UMBREL", 10,
                                      kGeoOrigin3d, 62, kind, RTEMPTY);
        QelItem* last = head;
        while (last->next != nullptr) last = last->next;
        // The data is hung on the end of the entity's list, so it is freed together with the list
        // and the caller must not free it again.
        last->next = data;
        return entmake(head);
    }

    // The default record of `kind` cut after item `keep`, its version `version` and its kept
    // integers from item 5 on raised by 100 so that they differ from the defaults.
    static QelItem* older(int kind, int version, int keep) {
        // With kind preferences, version 0 and keep 13, items 1 to 13 stay, the first value 30
        // becomes 130 and a new closing item follows as item 14. There is no check for the end of
        // the list, so keep must be lower than the index of the default record's closing item.
        QelItem* list = rrec_default_items(kind);
        QelItem* item = list;
        for (int index = 0; index < keep; ++index) {
            item = item->next;
            if (index + 1 == 3) item->value.int16 = static_cast<std::int16_t>(version);
            if (index + 1 >= 5 && item->type == 1070) item->value.int16 += 100;
        }
        // The tail goes first, then the closing brace is put in its place, so the shortened record
        // still ends as a whole one does.
        qel_freelist(item->next);
        item->next = qel_buildlist(1002, "}", RTEMPTY);
        return list;
    }

    // The record's items from `first` on (counted from the -3 item).
    static std::string items(HostName entity, int first = 1) {
        // The entity's own groups come before the -3 item and are skipped. The text is built
        // before the list is freed because describe reads from it.
        HostName name[2] = {entity, 0};
        QelItem* list = qel_entgetx(name, rnd_app_names());
        QelItem* item = list;
        while (item != nullptr && item->type != -3) item = item->next;
        for (int index = 0; index < first && item != nullptr; ++index) item = item->next;
        std::string text = describe(item);
        qel_freelist(list);
        return text;
    }

    // The default list already begins at its -3 item, so no search is needed and the same item
    // numbers apply as in items.
    static std::string default_items(int kind, int first) {
        QelItem* list = rrec_default_items(kind);
        QelItem* item = list;
        for (int index = 0; index < first; ++index) item = item->next;
        std::string text = describe(item);
        qel_freelist(list);
        return text;
    }

    // When nothing matches, qel_ssget does not return RTNORM; members then stays 0 and there is no
    // set to release.
    static int count(int kind) {
        QelItem* filter = qel_buildlist(RV_GROUP0, "INSERT", 2, "LUC_RENDER", 62, kind, RTEMPTY);
        HostName set[2] = {};
        std::int32_t members = 0;
        if (qel_ssget("_X", nullptr, nullptr, filter, set) == RTNORM) {
            qel_sscount(set, &members);
            qel_ssrelease(set);
        }
        qel_freelist(filter);
        return members;
    }

    static void erase(HostName entity) {
        HostName name[2] = {entity, 0};
        qel_entdel(name);
    }

    // This is the entity the module remembers, not the result of a new search, so comparing it
    // with a name from make tells which record was chosen.
    static HostName preferences() { return rrec_state().preferences[0]; }
};

// The return value tells whether a preference record was there: 0 when it had to be made, 1 when
// it was found.
TEST_F(RenderRecordsTest, AnEmptyDrawingGetsEveryRecordWithItsDefaults) {
    EXPECT_EQ(rrec_create_defaults(), 0);
    EXPECT_EQ(items(preferences()), std::string("1001:LUC_RENDER 1002:{ 1070:6 1000:Pref ") +
                                        kPreferenceValues);
    const char* options[] = {
        "1000:Full Opt 1070:0 1070:1 1070:1 1070:1 1070:0 1070:0 1070:0 1070:1 1070:1 "
        "1040:0.0001 1040:0.0001 1002:}",
        "1000:Quick Opt 1070:0 1070:1 1070:1 1070:1 1070:0 1070:0 1070:1 1002:}",
        "1000:Scanl Opt 1070:2 1070:0 1070:2 1040:2 1040:4 1070:0 1070:1 1070:0 1040:0.03 "
        "1002:}",
        "1000:Raytr Opt 1070:2 1070:0 1070:2 1040:2 1040:4 1070:0 1070:1 1070:1 1040:0.03 "
        "1070:3 1040:0.03 1002:}",
        "1000:RFile Opt 1070:5 1070:640 1070:480 1070:10000 1070:3 1070:32 1070:24 1070:0 "
        "1070:0 1070:0 1070:1 1070:0 1070:0 1070:0 1002:}",
        "1000:Fog Opt 1070:0 1070:0 1040:0 1040:1 1040:0 1040:1 1010:0.5,0.5,0.5 1002:}",
        "1000:BG Opt 1070:0 1070:1 1010:0,0,0 1010:1,0,0 1010:0,1,0 1010:0,0,1 1040:0.5 "
        "1040:0.33 1040:0 1000 1070:1 1000 1070:1 1070:1 1040:1 1040:1 1040:0 1040:0 "
        "1070:0 1002:}"};
    // One version for each row of options, in the same order: 1 for the scan-line record, 2 for
    // the ray-trace record and 0 for the others.
    const int versions[] = {0, 0, 1, 2, 0, 0, 0};
    for (int kind = kRecordFullOptions; kind <= kRecordBackgroundOptions; ++kind) {
        ASSERT_EQ(count(kind), 1) << kind;
        HostName entity[2] = {}, set[2] = {};
        ASSERT_EQ(rrec_select(kind, entity, set), RTNORM);
        qel_ssrelease(set);
        EXPECT_EQ(items(entity[0], 3), "1070:" + std::to_string(versions[kind - 3]) + " " +
                                           options[kind - kRecordFullOptions]);
    }
    EXPECT_EQ(rrec_create_defaults(), 1);  // found again: nothing more is made
    EXPECT_EQ(count(kRecordPreferences), 1);
    EXPECT_EQ(count(kRecordBackgroundOptions), 1);
}

// An upgrade keeps the entity and the values the record already had, and takes the missing items
// from the defaults. Version 0, for example, keeps its items up to 13 and gains 14 to 30.
TEST_F(RenderRecordsTest, OlderPreferenceVersionsKeepTheirItemsAndGainTheRest) {
    // The last value item of each older version, indexed by the version number. A new preference
    // version needs a further entry here, as the loop runs up to kPreferenceVersion.
    const int kept[] = {13, 19, 21, 23, 26, 27};
    for (int version = 0; version < kPreferenceVersion; ++version) {
        SCOPED_TRACE(version);
        const HostName entity = make(kRecordPreferences, older(kRecordPreferences, version,
                                                               kept[version]));
        const std::string before = items(entity, 4);
        EXPECT_EQ(rrec_create_defaults(), 1);
        ASSERT_EQ(preferences(), entity);
        // The old closing brace is cut off because the added items go in before it; the default
        // text that is appended brings its own.
        std::string own = before.substr(0, before.rfind(" 1002:}"));
        EXPECT_EQ(items(entity, 3), "1070:6 " + own + " " +
                                        default_items(kRecordPreferences, kept[version] + 1));
        // Left in place, this record would be a duplicate in the next round.
        erase(preferences());
    }
}

TEST_F(RenderRecordsTest, OlderOptionVersionsAreUpgraded) {
    struct Case {
        int kind, version, keep;
        const char* expected;  // items 3 onward after the upgrade
    };
    // Values of 100 and more are the record's own, raised by older; the small ones after them come
    // from the defaults. In the last case the old item 12, now 101, moves to item 14, because the
    // new items 12 and 13 are put in before it.
    const Case cases[] = {
        {kRecordScanlineOptions, 0, 11,
         "1070:1 1000:Scanl Opt 1070:102 1070:100 1070:102 1040:2 1040:4 1070:100 1070:101 "
         "1070:0 1040:0.03 1002:}"},
        {kRecordRaytraceOptions, 0, 11,
         "1070:2 1000:Raytr Opt 1070:102 1070:100 1070:102 1040:2 1040:4 1070:100 1070:101 "
         "1070:1 1040:0.03 1070:3 1040:0.03 1002:}"},
        {kRecordRaytraceOptions, 1, 12,
         "1070:2 1000:Raytr Opt 1070:102 1070:100 1070:102 1040:2 1040:4 1070:100 1070:101 "
         "1070:1 1040:0.03 1070:101 1040:0.03 1002:}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // The scan-line case also leaves a default ray-trace record behind. The one made here is
        // newer and is the one kept.
        const HostName entity = make(c.kind, older(c.kind, c.version, c.keep));
        rrec_create_defaults();
        EXPECT_EQ(items(entity, 3), c.expected);
        erase(entity);
    }
}

TEST_F(RenderRecordsTest, TheAntiAliasingModeOfAnOldRaytraceRecordIsRaisedToTwo) {
    QelItem* data = older(kRecordRaytraceOptions, 0, 11);
    // Five steps from the -3 item reach item 5, where older had left 102. The test before this one
    // shows that 102 is kept, so only the low value is raised.
    data->next->next->next->next->next->value.int16 = 1;  // item 5
    const HostName entity = make(kRecordRaytraceOptions, data);
    rrec_create_defaults();
    EXPECT_EQ(items(entity, 5).substr(0, 6), "1070:2");
}

TEST_F(RenderRecordsTest, DuplicatesAndStraysAreErasedAndTheLastValidRecordKept) {
    const HostName first = make(kRecordPreferences, rrec_default_items(kRecordPreferences));
    const HostName second = make(kRecordPreferences, rrec_default_items(kRecordPreferences));
    QelItem* stray = rrec_default_items(kRecordScanlineOptions);
    make(kRecordPreferences, stray);  // a record of another kind name under the kind 1
    EXPECT_EQ(rrec_create_defaults(), 1);
    // The stray was made last and is still passed over, because its name item is that of another
    // kind.
    EXPECT_EQ(preferences(), second);
    EXPECT_EQ(count(kRecordPreferences), 1);
    EXPECT_NE(first, second);
}

TEST_F(RenderRecordsTest, OnlyStraysMeanNoRecord) {
    make(kRecordPreferences, rrec_default_items(kRecordFogOptions));
    HostName entity[2] = {}, set[2] = {};
    EXPECT_EQ(rrec_select(kRecordPreferences, entity, set), RTFAULT);
    // The set is released even though the selection failed. The strays are already erased by then,
    // as the count of 0 shows.
    qel_ssrelease(set);
    EXPECT_EQ(count(kRecordPreferences), 0);
    EXPECT_EQ(rrec_create_defaults(), 0);  // made anew
    EXPECT_EQ(count(kRecordPreferences), 1);
}

TEST_F(RenderRecordsTest, AnErasedPreferenceRecordIsRestoredOnItsNextUse) {
    rrec_create_defaults();
    HostName entity[2] = {preferences(), 0};
    ASSERT_EQ(qel_entdel(entity), RTNORM);
    EXPECT_EQ(count(kRecordPreferences), 0);
    PrefValue value;
    // Item 25 has the default 45, and reading it is enough to bring the record back, with no call
    // to rrec_create_defaults in between.
    EXPECT_EQ(pref_get(25, &value), RTNORM);
    EXPECT_EQ(value.real, 45.0);
    EXPECT_EQ(count(kRecordPreferences), 1);
}

TEST_F(RenderRecordsTest, ItemAccess) {
    rrec_create_defaults();
    PrefValue value;
    EXPECT_EQ(pref_set(5, pref_short_value(50)), RTNORM);
    // The drawing holds the 50 as it was set; the limit of 30 applies only when pref_get reads it.
    EXPECT_EQ(items(preferences(), 5).substr(0, 7), "1070:50");
    ASSERT_EQ(pref_get(5, &value), RTNORM);
    EXPECT_EQ(value.int16, 30);  // a read reports at most 30
    PrefValue north;
    north.text = "TOP";
    EXPECT_EQ(pref_set(28, north), RTNORM);
    ASSERT_EQ(pref_get(28, &value), RTNORM);
    EXPECT_EQ(value.text, "TOP");
    ASSERT_EQ(pref_get(24, &value), RTNORM);
    EXPECT_EQ(value.code, 1010);
    EXPECT_EQ(value.point[2], 1.0);
    // Item 30 is the closing brace, so 31 is the first index outside the record.
    EXPECT_EQ(pref_get(31, &value), RTFAULT);  // past the closing item
    EXPECT_EQ(pref_get(200, &value), RTFAULT);
    EXPECT_EQ(pref_get(1, &value), RTNORM);  // the application name is a text
    EXPECT_EQ(value.text, "LUC_RENDER");
    QelItem* options = nullptr;
    EXPECT_EQ(pref_find_opt(45, &options), RTFAULT);
    EXPECT_EQ(pref_find_opt(70, &options), RTFAULT);
    // 60 leads to the ray-trace options, whose item 14 has the default 3. The list belongs to the
    // caller and is freed below.
    ASSERT_EQ(pref_find_opt(60, &options), RTNORM);
    EXPECT_EQ(xd_item_rw(options, 14, &value, false), RTNORM);
    EXPECT_EQ(value.int16, 3);
    qel_freelist(options);
}

// 0 and 9 lie just outside the range on either side and give 1, while 4 is taken as it is. The
// factor is item 26, hence the 26 steps from the -3 item.
TEST_F(RenderRecordsTest, ASubSamplingFactorOutsideOneToEightIsUsedAsOne) {
    for (int factor : {0, 9, 4}) {
        QelItem* data = rrec_default_items(kRecordPreferences);
        QelItem* item = data;
        for (int index = 0; index < 26; ++index) item = item->next;
        item->value.int16 = static_cast<std::int16_t>(factor);
        const HostName entity = make(kRecordPreferences, data);
        rrec_create_defaults();
        EXPECT_EQ(pref_settings().subsample, factor == 4 ? 4 : 1) << factor;
        // The next factor needs a drawing without this record, or two preference records would
        // compete.
        erase(entity);
    }
}

TEST_F(RenderRecordsTest, IconsAreRescaledAboutTheirInsertionPoints) {
    const double to[3] = {1.0, 0.0, 0.0};
    define_line_block("DIRECT", to);
    define_line_block("RM_SDB", to);
    const double at[3] = {2.0, 3.0, 0.0};
    const HostName light = entmake(qel_buildlist(RV_GROUP0, "INSERT", 2, "DIRECT", 10, at, 41,
                                                 1.0, 42, 1.0, 43, 1.0, RTEMPTY));
    const HostName finish = entmake(qel_buildlist(RV_GROUP0, "INSERT", 2, "RM_SDB", 10, at, 41,
                                                  2.0, 42, 2.0, 43, 2.0, -3, 1001, "LUC_FINISH",
                                                  1000, "GOLD", RTEMPTY));
    // The argument is the new scale and not a multiplier: icons at 1 and at 2 both end at 0.5, and
    // their insertion point (2, 3, 0) does not move.
    ASSERT_EQ(icon_rescale(0.5), RTNORM);
    for (HostName entity : {light, finish}) {
        HostName name[2] = {entity, 0};
        QelItem* data = qel_entgetx(name, rnd_app_names());
        const std::string text = describe(data);
        EXPECT_NE(text.find("10:2,3,0"), std::string::npos) << text;
        EXPECT_NE(text.find("41:0.5 42:0.5 43:0.5"), std::string::npos) << text;
        // Only the finish icon carries extended data, and the rescale must not lose it.
        if (entity == finish) {
            EXPECT_NE(text.find("1000:GOLD"), std::string::npos) << text;
        }
        qel_freelist(data);
    }
}

TEST_F(RenderRecordsTest, ARenderFileNameIsCheckedWithoutTouchingAnExistingFile) {
    const std::string existing = dir_.write("kept.tga", "image");
    const std::string fresh = dir_.path() + "/new.image.tga";
    char slot[kRenderFileNameSize] = {};
    for (const std::string& name : {existing, fresh}) {
        QelItem* argument = qel_buildlist(RV_STRING, name.c_str(), RTEMPTY);
        EXPECT_EQ(rfile_name_check(argument, slot), RTNORM) << name;
        // The name is stored without its extension, cut at the last dot: "new.image.tga" leaves
        // "new.image".
        EXPECT_EQ(std::string(slot), name.substr(0, name.rfind('.')));
        qel_freelist(argument);
    }
    EXPECT_EQ(dir_.read("kept.tga"), "image");
    EXPECT_EQ(std::fopen(fresh.c_str(), "rb"), nullptr);  // created for the check only
    // Three names are refused: one with a drive letter, an empty one and one in a folder that does
    // not exist.
    for (const std::string& name : {std::string("C:\\out.tga"), std::string(""),
                                    dir_.path() + "/missing/out.tga"}) {
        QelItem* argument = qel_buildlist(RV_STRING, name.c_str(), RTEMPTY);
        EXPECT_EQ(rfile_name_check(argument, slot), RV_NIL) << name;
        qel_freelist(argument);
    }
}

// Positions count from 0, and a word that is not found returns the number of keywords. A plain
// word is looked up before the underscore and a word with a leading underscore after it, so "TWO"
// fails in "Ein Zwei_One Two" while "_TWO" gives 1. Case and extra spaces do not matter, but a
// shortened word such as "DES" does not match.
TEST_F(RenderRecordsTest, KeywordsMatchTheLocalisedOrTheEnglishPart) {
    struct Case {
        const char* keywords;
        const char* word;
        int expected;
    };
    const Case cases[] = {
        {"STYPE DEST TOGGLE", "DEST", 1},  {"STYPE DEST TOGGLE", "TOGGLE", 2},
        {"STYPE DEST TOGGLE", "NONE", 3},  {"STYPE DEST TOGGLE", "DES", 3},
        {"Ein Zwei_One Two", "ZWEI", 1},   {"Ein Zwei_One Two", "_TWO", 1},
        {"Ein Zwei_One Two", "TWO", 2},    {"Ein Zwei_One Two", "_ZWEI", 2},
        {"  A   B ", "B", 1},              {"A B", "", 2},
    };
    for (const Case& c : cases) {
        // The comparison adds 1 for the lists that begin with S, which hold three keywords; the
        // others hold two.
        EXPECT_EQ(kw_index(c.keywords, c.word, 2 + (c.keywords[0] == 'S')), c.expected)
            << c.keywords << " / " << c.word;
    }
}

}  // namespace
