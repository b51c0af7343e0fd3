// The image file options in a drawing of the host stand-in: read from the "RFile Opt" record
// when the render records are made, written back into it, and refused without a record.
#include <gtest/gtest.h>

#include "render/data/render_records.h"
#include "render/data/tests/host_fixture.h"
#include "render/output/file_output.h"

namespace {

class FileOutputRecordTest : public HostDataTest {
  protected:
    void SetUp() override {
        HostDataTest::SetUp();
        blk_define("LUC_RENDER");
        image_file_options() = ImageFileOptions{};
    }
    // The record's values from item 5 on, as "code:value" words.
    std::string record_values() {
        HostName entity[2] = {}, set[2] = {};
        EXPECT_EQ(rrec_select(kRecordFileOptions, entity, set), RTNORM);
        if (set[0] != 0) qel_ssrelease(set);
        QelItem* list = qel_entgetx(entity, rnd_app_names());
        const std::string text = describe(rrec_item(list, kRecordValueItem));
        qel_freelist(list);
        return text;
    }
};

TEST_F(FileOutputRecordTest, OptionsTravelWithTheDrawing) {
    EXPECT_EQ(fout_save_options(), RV_NIL) << "no record yet";
    rrec_create_defaults();
    const ImageFileOptions& o = image_file_options();
    EXPECT_EQ(o.tag, kImageFileOptionsTag);
    EXPECT_EQ(o.format, kFileFormatTga);
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.file_depth, 24);
    EXPECT_EQ(o.compression, 1);

    ImageFileOptions& changed = image_file_options();
    changed.format = kFileFormatEps;
    changed.width = 1024;
    changed.height = 768;
    changed.aspect = 12500;
    changed.stored = 77;  // not written: item 9 keeps what the record holds
    changed.render_depth = 32;
    changed.file_depth = 8;
    changed.grey = 1;
    changed.layout = 1;
    changed.ps_scale = -1;
    ASSERT_EQ(fout_save_options(), RTNORM);
    EXPECT_EQ(record_values(),
              "1070:9 1070:1024 1070:768 1070:12500 1070:3 1070:32 1070:8 1070:1 1070:0 1070:0 "
              "1070:1 1070:1 1070:0 1070:-1 1002:}");

    image_file_options() = ImageFileOptions{};
    rrec_create_defaults();
    EXPECT_EQ(image_file_options().format, kFileFormatEps);
    EXPECT_EQ(image_file_options().height, 768);
    EXPECT_EQ(image_file_options().stored, 3);
    EXPECT_EQ(image_file_options().ps_scale, -1);
}

}  // namespace
