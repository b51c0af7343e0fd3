/*
 * Runs the library's entry routine in this process against a host probe. Setup copies the message
 * and dialog files to a temporary folder, opens the probe there and sends messages 1 and 3;
 * teardown sends 4 and 2, then reads the probe's fault counts. The helpers script the same probe,
 * so they need it open.
 */
#include "render/frame/tests/forms_fixture.h"

#include <filesystem>

void FormsHostTest::SetUp() {
    for (const char* file : {RENDER_XMX, RENDER_QDL}) {
        const std::string name = std::filesystem::path(file).filename().string();
        std::filesystem::copy_file(file, dir_.path(name));
        dir_.leave(name);
    }
    probe_ = quillhost_probe_open(probe_library_, HOST_PROBE, RENDER_LIBRARY, dir_.path().c_str());
    ASSERT_NE(probe_, nullptr);
    PROBE(quillhost_probe_serve_with)(probe_, rnd_entry);
    PROBE(quillhost_probe_set_config)(probe_, "RENDERCFG", (dir_.path() + "/").c_str());
    dir_.leave("render.cfg");
    ASSERT_EQ(rnd_entry(1), 0) << output();
    ASSERT_EQ(rnd_entry(3), 0);
    // Reading the output empties it, so a test sees just its own messages.
    output();
}

void FormsHostTest::TearDown() {
    // GoogleTest runs TearDown even when SetUp stopped at a failed assertion, so the probe may be
    // null here.
    if (probe_ == nullptr) return;
    EXPECT_EQ(rnd_entry(4), 0);
    EXPECT_EQ(rnd_entry(2), 0);
    EXPECT_EQ(PROBE(quillhost_probe_heap_faults)(probe_), 0u);
    EXPECT_EQ(PROBE(quillhost_probe_faults)(probe_), 0u);
    EXPECT_EQ(PROBE(quillhost_probe_dialog_failures)(probe_), 0u);
    PROBE(quillhost_probe_free)(probe_);
    rnd_bind_host_table(nullptr);
}

std::string FormsHostTest::output() {
    return PROBE(quillhost_probe_output)(probe_);
}

void FormsHostTest::dialog_steps(std::initializer_list<const char*> steps) {
    for (const char* step : steps) ASSERT_EQ(PROBE(quillhost_probe_dialog_step)(probe_, step), 1);
}

void FormsHostTest::answer(const char* lisp_value) {
    ASSERT_EQ(PROBE(quillhost_probe_answer)(probe_, lisp_value), 1) << lisp_value;
}

void FormsHostTest::set_variable(const char* name, const char* lisp_value) {
    ASSERT_EQ(PROBE(quillhost_probe_set_variable)(probe_, name, lisp_value), 1) << name;
}
