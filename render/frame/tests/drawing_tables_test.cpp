// Table and entity lookups, selections of block references, configuration values and the file
// search along path lists, against the fake host.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "msgfile/xmf.h"
#include "msgfile/xmx_format.h"
#include "render/frame/tests/fake_host.h"

namespace {

using DrawingTablesTest = MessageFileHostTest;

TEST_F(DrawingTablesTest, BlockAvailableInTheDrawingOrAsAFile) {
    // One name is known only as a table record and the other only as a file. The file is
    // registered with its .qdw ending but asked for without it, so the lookup has to add the
    // ending.
    host().table_records.insert("BLOCK/RM_SDB");
    host().located["direct.qdw"] = "/support/direct.qdw";
    EXPECT_EQ(blk_available("RM_SDB"), 1);
    EXPECT_EQ(blk_available("direct"), 1);
    EXPECT_EQ(blk_available("overhead"), 0);
}

TEST_F(DrawingTablesTest, InsertsAreSelectedWhenOneNameIsABlock) {
    HostName set[2] = {0, 0};
    EXPECT_EQ(blk_select_inserts("DIRECT,OVERHEAD", set), 0);
    // With neither name in the block table the host is not asked for a selection at all.
    EXPECT_TRUE(host().ssget.empty());
    host().table_records.insert("BLOCK/OVERHEAD");  // the second name only
    EXPECT_EQ(blk_select_inserts("DIRECT,OVERHEAD", set), 1);
    ASSERT_EQ(host().ssget.size(), 1u);
    // The fake joins the mode and the string items of the filter. The whole name list is passed
    // on, although only OVERHEAD is a block.
    EXPECT_EQ(host().ssget[0], "_X <AND INSERT DIRECT,OVERHEAD AND>");
    // A failed selection gives 0 even though the block exists.
    host().ssget_answer = RTFAULT;
    EXPECT_EQ(blk_select_inserts("OVERHEAD", set), 0);
}

TEST_F(DrawingTablesTest, FlaggedViewsAndLayersAreLeftOut) {
    host().table_records = {"VIEW/FRONT", "VIEW/XREF|TOP", "LAYER/0",
                            "LAYER/OFF",  "LAYER/WALLS",   "LAYER/XREF|DOORS"};
    // Each pair holds the values for groups 70 and 62 of the record. XREF|TOP is dropped for flag
    // 1, OFF for its negative group 62 and XREF|DOORS for 17, which is 16 + 1; the 64 on WALLS
    // does not exclude it.
    host().record_flags = {{"VIEW/FRONT", {0, 0}},   {"VIEW/XREF|TOP", {1, 0}},
                           {"LAYER/0", {0, 7}},      {"LAYER/OFF", {0, -3}},
                           {"LAYER/WALLS", {64, 1}}, {"LAYER/XREF|DOORS", {17, 2}}};
    QelItem* view = view_find("FRONT");
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->value.string, "FRONT");
    qel_freelist(view);
    EXPECT_EQ(view_find("XREF|TOP"), nullptr);
    EXPECT_EQ(view_find("SIDE"), nullptr);

    QelItem* filter = nullptr;
    // The return value is the last item, the closing marker, so a caller can append to the filter
    // without walking it.
    QelItem* last = layer_filter_usable(&filter);
    std::string texts;
    for (const QelItem* item = filter; item != nullptr; item = item->next) {
        texts += std::to_string(item->type) + ":" + item->value.string + " ";
    }
    EXPECT_EQ(texts, "-4:<or 8:0 8:WALLS -4:or> ");
    EXPECT_STREQ(last->value.string, "or>");
    qel_freelist(filter);
}

TEST_F(DrawingTablesTest, GroupOneTextIsReadAndReplaced) {
    // Items are pairs of group code and text; only the text of group 1 should change, and the
    // order of the groups must stay.
    host().entities[4] = {{0, "TEXT"}, {1, "old label"}, {8, "0"}};
    const HostName entity[2] = {4, 0};
    EXPECT_STREQ(ent_text1(entity), "old label");
    EXPECT_EQ(ent_set_text1(entity, "new label"), RTNORM);
    ASSERT_EQ(host().modified.size(), 1u);
    EXPECT_EQ(host().modified[0], "TEXT new label 0");
    // No entity has the id 9: reading gives an empty text, not null, and writing fails.
    const HostName missing[2] = {9, 0};
    EXPECT_STREQ(ent_text1(missing), "");
    EXPECT_EQ(ent_set_text1(missing, "x"), RTFAULT);
}

TEST_F(DrawingTablesTest, SelectionBecomesSortedPairsAndStaleScenesGo) {
    // The numbers are entity ids, in selection order. The names are deliberately unsorted, and
    // three of them, Pref-1, Full Opt 2 and Quick Opt, are the ones a scene list drops.
    const std::pair<int, const char*> records[] = {
        {1, "NIGHT"}, {2, "Pref-1"}, {3, "DAY"}, {4, "Full Opt 2"}, {5, "Quick Opt"}};
    for (const auto& [id, name] : records) {
        host().entities[id] = {{5, "H" + std::to_string(id)}, {1000, name}};
        host().selection.push_back(id);
    }
    QelItem* lights = nullptr;
    // Without the scene flag all five names are kept and nothing is deleted, so the deletions
    // checked below stem from the second call alone.
    EXPECT_EQ(pairlist_from_selection(nullptr, &lights, false), RTNORM);
    QelItem* scenes = nullptr;
    EXPECT_EQ(pairlist_from_selection(nullptr, &scenes, true), RTNORM);
    // Each record takes two items, the name and then its handle, so DAY is followed by H3.
    auto texts = [](const QelItem* list) {
        std::string all;
        for (; list != nullptr; list = list->next) all += std::string(list->value.string) + " ";
        return all;
    };
    EXPECT_EQ(texts(lights), "DAY H3 Full Opt 2 H4 NIGHT H1 Pref-1 H2 Quick Opt H5 ");
    EXPECT_EQ(texts(scenes), "DAY H3 NIGHT H1 ");
    EXPECT_EQ(host().deleted, (std::vector<int>{5, 4, 2}));  // from the last to the first
    qel_freelist(lights);
    qel_freelist(scenes);
}

TEST_F(DrawingTablesTest, ConfigurationValuesMissingOrEmptyAreNull) {
    host().environment = {{"LUCMAPS", "/maps"}, {"EMPTY", ""}};
    ASSERT_NE(host_getenv_str("LUCMAPS"), nullptr);
    EXPECT_STREQ(host_getenv_str("LUCMAPS"), "/maps");
    // A value that is present but empty is treated like one that is absent, so callers need a
    // single null test.
    EXPECT_EQ(host_getenv_str("EMPTY"), nullptr);
    EXPECT_EQ(host_getenv_str("ABSENT"), nullptr);
}

TEST_F(DrawingTablesTest, FilesAreFoundAlongThePathsInOrder) {
    // The process id keeps test runs at the same time out of each other's folders.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("render_frame_paths_" + std::to_string(getpid()));
    for (const char* folder : {"drawing", "first", "second", "listed"}) {
        std::filesystem::create_directories(root / folder);
    }
    const auto touch = [&](const std::string& file) { std::ofstream(root / file) << "x"; };
    touch("second/brick.tga");
    touch("listed/oak.tga");
    touch("drawing/both.tga");
    touch("first/both.tga");
    // The list file starts with a # line, which must not be taken for a folder. Only the folder
    // named in it holds oak.tga, so finding that file proves the list was read.
    std::ofstream(root / "lucmaps.pth") << "# folders of maps\n"
                                        << (root / "listed").string() << "\n";
    host().located["lucmaps.pth"] = (root / "lucmaps.pth").string();
    // The drawing's folder carries its trailing backslash already, so the expected path for
    // both.tga must show one separator and not two.
    host().variables["DWGPREFIX"] = {RV_STRING, 0, (root / "drawing").string() + "\\"};
    // The doubled semicolon leaves an empty entry in the middle; the search has to pass over it to
    // reach the second folder.
    const std::string paths = (root / "first").string() + ";;" + (root / "second").string();
    host().environment["QMRK"] = paths;

    struct Case {
        const char* name;
        int found;
        std::string path;
    } cases[] = {
        {"brick.tga", 1, (root / "second").string() + "\\brick.tga"},
        {"both.tga", 1, (root / "drawing").string() + "\\both.tga"},  // the drawing's folder first
        {"oak.tga", 1, (root / "listed").string() + "\\oak.tga"},
        {"ash.tga", 0, ""},
    };
    for (const Case& c : cases) {
        char result[512] = "";
        EXPECT_EQ(map_find_on_paths(c.name, paths.c_str(), result, sizeof result), c.found)
            << c.name;
        EXPECT_EQ(result, c.path) << c.name;
    }
    char result[512] = "";
    // No path list is passed here. The file lies only in the second folder, which of the host's
    // settings just the environment value names.
    EXPECT_EQ(file_find_on_env_path("brick.tga", result, sizeof result), RTNORM);
    EXPECT_EQ(file_find_on_env_path("ash.tga", result, sizeof result), RTFAULT);
    // Eight bytes cannot hold the path, and the answer is then 0, as for a file that was not
    // found.
    char small[8] = "";
    EXPECT_EQ(map_find_on_paths("brick.tga", paths.c_str(), small, sizeof small), 0);
    std::filesystem::remove_all(root);
}

TEST_F(DrawingTablesTest, TwoByteCharactersAreNotBlank) {
    // Makes 0x81 the first byte of a pair and 0xA0 a possible second byte. In the first text the
    // two form one character, which is not blank; in the second, 0xA0 has no lead byte and the
    // text counts as blank.
    xmf_set_ctype(0x81, xmx::kCharLeadByte | xmx::kCharPairFirst, 0x81, 0x81);
    xmf_set_ctype(0xA0, xmx::kCharPairSecond, 0xA0, 0xA0);
    xmf_set_alpha_mode(2);
    EXPECT_EQ(text_is_blank(" \x81\xA0 "), 0);
    EXPECT_EQ(text_is_blank(" \xA0 "), 1);
}

}  // namespace
