/*
 * Runs the render data's routines against a probe host and watches what they leave behind. SetUp
 * brings up the host, the message file and the application names in that order, then notes how
 * many host blocks are held; TearDown compares with that number before the host goes away. The
 * helpers between them create entities and blocks, fetch printed output and stage failures, and
 * describe turns an item list into text that a test can compare.
 */
#include "render/data/tests/host_fixture.h"

#include <cstdio>

#include "msgfile/xmf.h"

void HostDataTest::SetUp() {
    probe_ = quillhost_probe_open(probe_library_, HOST_PROBE, RENDER_LIBRARY, dir_.path().c_str());
    ASSERT_NE(probe_, nullptr);
    rnd_dbcs_codepage_forget();
    ASSERT_NE(xmf_open(RENDER_XMX, nullptr), -1);
    for (const char* application : {"LUC_MATERIAL", "LUC_ENTITY_MATERIAL", "LUC_FINISH",
                                    "LUC_RENDER"}) {
        ASSERT_EQ(qel_registerapp(application), RTNORM);
    }
    rst_init();  // the application names the records are read with
    output();
    // Taken last, so that blocks allocated during the set-up itself do not count as left behind.
    held_at_start_ = PROBE(quillhost_probe_held_blocks)(probe_);
}

void HostDataTest::TearDown() {
    xmf_close();
    // TearDown also runs after a failed SetUp, when there may be no probe to ask.
    if (probe_ != nullptr) {
        EXPECT_EQ(PROBE(quillhost_probe_held_blocks)(probe_), held_at_start_)
            << "host blocks left behind";
        EXPECT_EQ(PROBE(quillhost_probe_heap_faults)(probe_), 0u);
        EXPECT_EQ(PROBE(quillhost_probe_open_objects)(probe_), 0u) << "objects left open";
        // The table is unbound before the probe that provides it is freed, so no pointer into it
        // remains.
        rnd_bind_host_table(nullptr);
        PROBE(quillhost_probe_free)(probe_);
    }
}

// Takes over the list and frees it whether or not the host accepted it. After a refusal the
// returned name is that of whichever entity was last before.
HostName HostDataTest::entmake(QelItem* list) {
    EXPECT_EQ(qel_entmake(list), RTNORM) << describe(list);
    qel_freelist(list);
    HostName entity[2] = {};
    qel_lastentity(entity);
    return entity[0];
}

void HostDataTest::define_line_block(const char* name, const double* to) {
    // A block definition takes three steps: header, contents, end. The result is checked at
    // ENDBLK, where the definition is completed.
    QelItem* begin = qel_buildlist(RV_GROUP0, "BLOCK", 2, name, 70, 0, 10, kGeoOrigin3d, RTEMPTY);
    QelItem* line = qel_buildlist(RV_GROUP0, "LINE", 10, kGeoOrigin3d, 11, to, RTEMPTY);
    QelItem* end = qel_buildlist(RV_GROUP0, "ENDBLK", RTEMPTY);
    qel_entmake(begin);
    qel_entmake(line);
    EXPECT_EQ(qel_entmake(end), RTNORM);
    qel_freelist(begin);
    qel_freelist(line);
    qel_freelist(end);
}

std::string HostDataTest::output() {
    return PROBE(quillhost_probe_output)(probe_);
}

int HostDataTest::lose_entry(const char* dictionary, const char* entry) {
    return PROBE(quillhost_probe_lose_entry)(probe_, dictionary, entry);
}

void HostDataTest::refuse_stores_after(int count) {
    PROBE(quillhost_probe_refuse_stores_after)(probe_, count);
}

std::string describe(const QelItem* list) {
    std::string text;
    for (const QelItem* item = list; item != nullptr; item = item->next) {
        // Longer texts are cut to 95 characters. A code without a branch below leaves this empty
        // and appears as the bare number, such as -3.
        char value[96] = "";
        const int code = item->type;
        if (code == 1004) {
            // Binary data is shown by its length, so two chunks of equal size read the same.
            std::snprintf(value, sizeof value, "%d bytes", item->value.binary.length);
        } else if ((code >= 1000 && code <= 1003) || code == 1005 || (code >= 0 && code <= 9)) {
            std::snprintf(value, sizeof value, "%s", item->value.string);
        } else if (code == 1070 || (code >= 60 && code <= 79)) {
            std::snprintf(value, sizeof value, "%d", item->value.int16);
        } else if (code == 1071) {
            std::snprintf(value, sizeof value, "%d", item->value.int32);
        } else if (code == 1040 || code == 1041 || (code >= 40 && code <= 59)) {
            std::snprintf(value, sizeof value, "%g", item->value.real);
        } else if ((code >= 10 && code <= 13) || code == 1010 || code == 1011) {
            std::snprintf(value, sizeof value, "%g,%g,%g", item->value.point[0],
                          item->value.point[1], item->value.point[2]);
        }
        // The colon is left out when there is no value, which also holds for an empty string item.
        text += (text.empty() ? "" : " ") + std::to_string(code) + (value[0] ? ":" : "") + value;
    }
    return text;
}
