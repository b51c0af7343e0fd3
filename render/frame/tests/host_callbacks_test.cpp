// The guard where the real host calls the library back: a fatal raised inside a dialog action
// or inside a reactor event is held while the host finishes, and the unwind resumes in the
// library's call. The library's routines run in this process against the host stand-in's probe
// module.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "render/frame/host_database.h"
#include "render/frame/rnd.h"
#include "render/frame/tests/handler_doubles.h"
#include "standins/host/extension/tests/host_probe_module.h"
#include "testing/temp_dir.h"

namespace {

// Opens the library as after a load and a drawing open, with doubled command handlers, so a test
// can place a fatal inside a handler, a dialog action or a reactor event and then look at what the
// host was left with.
class HostCallbackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* file : {RENDER_XMX, RENDER_QDL}) {
            const std::string name = std::filesystem::path(file).filename().string();
            std::filesystem::copy_file(file, dir_.path(name));
            dir_.leave(name);
        }
        probe_ = quillhost_probe_open(probe_library_, HOST_PROBE, RENDER_LIBRARY,
                                      dir_.path().c_str());
        ASSERT_NE(probe_, nullptr);
        PROBE(quillhost_probe_serve_with)(probe_, rnd_entry);
        // The doubles outlast a single test, so they are reset before the first message, together
        // with the flag of a fatal already shown.
        handler_doubles() = HandlerDoubles{};
        rnd_flags().fatal_shown = false;
        ASSERT_EQ(rnd_entry(1), 0) << output();
        ASSERT_EQ(rnd_entry(3), 0);
        output();
    }
    void TearDown() override {
        if (probe_ == nullptr) return;
        EXPECT_EQ(rnd_entry(4), 0);
        EXPECT_EQ(rnd_entry(2), 0);
        // The heap is examined after message 2, when the library has had its chance to give its
        // blocks back.
        EXPECT_EQ(PROBE(quillhost_probe_heap_faults)(probe_), 0u);
        EXPECT_EQ(PROBE(quillhost_probe_faults)(probe_), 0u);
        EXPECT_EQ(PROBE(quillhost_probe_open_objects)(probe_), 0u) << "objects left open";
        handler_doubles() = HandlerDoubles{};
        PROBE(quillhost_probe_free)(probe_);  // destroys the library's service object
        rnd_bind_host_table(nullptr);
    }
    std::string output() { return PROBE(quillhost_probe_output)(probe_); }
    void dialog_steps(std::initializer_list<const char*> steps) {
        for (const char* step : steps) ASSERT_EQ(PROBE(quillhost_probe_dialog_step)(probe_, step), 1);
    }
    std::string dialog_file(const std::string& text) {
        const std::string path = dir_.path("guard.qdl");
        // The unnamed stream is destroyed at the end of the statement, so the text is on disk
        // before the path is handed on.
        std::ofstream(path) << text;
        dir_.leave("guard.qdl");
        return path;
    }
    // Reads the 16-bit member, so it suits variables the host answers as shorts.
    static int short_variable(const char* name) {
        QelItem value{};
        EXPECT_EQ(qel_getvar(name, &value), RTNORM) << name;
        return value.value.int16;
    }

    quill::testing::TempDir dir_;
    platform::SharedLibrary probe_library_;
    QuillHostProbe* probe_ = nullptr;
};

// The actions are plain functions that receive nothing but the packet, so the test shares its
// counters and the dialog file's id with them through these variables.
int actions_run = 0;
int after_start = 0;
int start_status = 0;
int file_id = -1;

void fatal_action(const QelDlgCallbackPacket*) {
    ++actions_run;
    rnd_fatal("fatal inside the action");
}

// Raises the fatal two dialogs deep: the inner dialog comes from the same loaded file, and its own
// action is the one that fails.
void open_nested(const QelDlgCallbackPacket*) {
    ++actions_run;
    QelDialog nested = 0;
    ASSERT_EQ(qel_dlg_new(file_id, "inner", nullptr, &nested), RTNORM);
    qel_dlg_action(nested, "ok", rnd_dialog_action<fatal_action>);
    int status = 0;
    qel_dlg_start(nested, &status);
    ++after_start;  // not reached: the unwind resumes as the nested dialog's start returns
}

TEST_F(HostCallbackTest, FatalInsideADialogActionEndsTheDialogsAndUnwindsInTheLibrarysCall) {
    // In the nested row the first press runs open_nested and the second fatal_action, hence two
    // actions. The inner dialog must end first and the outer one after it, which is why "done 0"
    // stands twice.
    struct Case {
        const char* name;
        void (*action)(const QelDlgCallbackPacket*);
        std::initializer_list<const char*> steps;
        int actions;
    } cases[] = {
        {"the action of the dialog", rnd_dialog_action<fatal_action>,
         {"run outer", "press ok", "done 0"}, 1},
        {"the action of a nested dialog", rnd_dialog_action<open_nested>,
         {"run outer", "press ok", "run inner", "press ok", "done 0", "done 0"}, 2},
    };
    const std::string path = dialog_file(
        "dialog outer\ntile ok button\ntile cancel button\nend\n"
        "dialog inner\ntile ok button\nend\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog_steps(c.steps);
        ASSERT_EQ(qel_dlg_load(path.c_str(), &file_id), RTNORM);
        QelDialog dialog = 0;
        ASSERT_EQ(qel_dlg_new(file_id, "outer", nullptr, &dialog), RTNORM);
        ASSERT_EQ(qel_dlg_action(dialog, "ok", c.action), RTNORM);
        // The status starts at -1 so that the 0 expected below proves that the dialog's start
        // wrote it.
        actions_run = after_start = 0;
        start_status = -1;
        // The guard is the library's call in which the unwind resumes: qel_dlg_start does not come
        // back normally, after_start stays 0, and the guard answers 3.
        const int answer = rnd_guard([dialog] {
            qel_dlg_start(dialog, &start_status);
            ++after_start;
        });
        EXPECT_EQ(answer, 3);
        EXPECT_EQ(actions_run, c.actions);
        EXPECT_EQ(after_start, 0);
        EXPECT_EQ(start_status, 0);  // ended as cancelled
        EXPECT_EQ(PROBE(quillhost_probe_dialog_failures)(probe_), 0u);
        EXPECT_FALSE(rnd_unwind_held());
        EXPECT_NE(output().find("fatal inside the action"), std::string::npos);
        EXPECT_EQ(qel_dlg_unload(file_id), RTNORM);
    }
}

// A reactor of the library whose erase event raises a fatal.
int erased_events = 0;
// Nothing to free: the reactor is a local object of the test.
void reactor_destroy(HostObject*) {}
void reactor_appended(HostObject*, const HostObject*, HostObject*) {}
// The body runs inside rnd_host_callback, which holds the fatal until the host has finished the
// erase; raised directly, it would unwind through the host's own frames.
void reactor_erased(HostObject*, const HostObject*, HostObject* object, int erased) {
    rnd_host_callback([object, erased] {
        ++erased_events;
        EXPECT_EQ(erased, 1);
        EXPECT_TRUE(hostobject_is_kind_of(object, HostClass::entity));
        rnd_fatal("fatal inside the reactor");
    });
}
// The list fills the leading slots, destroy and six nulls, and the reactor's slots are then set by
// index. Appended and modified share one empty function, as the test looks at erase alone.
const auto kReactorMethods = [] {
    auto slots = host_method_table<reactor_slot::kCount>(
        {reactor_destroy, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
    slots[reactor_slot::kAppended] = as_host_method(reactor_appended);
    slots[reactor_slot::kModified] = as_host_method(reactor_appended);
    slots[reactor_slot::kErased] = as_host_method(reactor_erased);
    return slots;
}();

TEST_F(HostCallbackTest, FatalInsideAReactorEventFiredByEraseUnwindsTheCommand) {
    HostObject reactor{kReactorMethods.data()};
    QelItem* line = qel_buildlist(RV_GROUP0, "LINE", 10, kGeoOrigin3d, 11, kGeoUnitX, RTEMPTY);
    ASSERT_EQ(qel_entmake(line), RTNORM);
    qel_freelist(line);
    // Static, like after_erase below, so that the hook can use it without a capture.
    static HostName entity[2];
    ASSERT_EQ(qel_lastentity(entity), RTNORM);
    ASSERT_EQ(db_add_reactor(&reactor), db_status::kOk);
    // A second registration of the same reactor must be refused, and so must a second removal at
    // the end of the test.
    EXPECT_EQ(db_add_reactor(&reactor), db_status::kInvalidInput);

    static int after_erase = 0;
    erased_events = after_erase = 0;
    // The hook runs inside the doubled rconfig handler, so the erase, the reactor's fatal and the
    // resumed unwind all happen within a real command call.
    handler_doubles().during = [] {
        qel_command(RV_STRING, "_.ERASE", RV_ENTITY, entity, RV_STRING, "", 0);
        ++after_erase;
    };
    EXPECT_EQ(PROBE(quillhost_probe_call)(probe_, "c:rconfig"), 3);
    EXPECT_EQ(erased_events, 1);
    EXPECT_EQ(after_erase, 0);  // the unwind resumed as the command came back
    EXPECT_EQ(qel_entget(entity), nullptr);  // the host finished its erase
    // The aborted command must still have closed its undo group and put back the variables it
    // changed.
    EXPECT_EQ(PROBE(quillhost_probe_undo_depth)(probe_), 0);
    EXPECT_EQ(short_variable("CMDECHO"), 1);
    EXPECT_EQ(short_variable("CMDDIA"), 1);
    EXPECT_EQ(short_variable("REGENMODE"), 1);
    const std::string printed = output();
    EXPECT_NE(printed.find("fatal inside the reactor"), std::string::npos);
    EXPECT_NE(printed.find(R"([command "_.UNDO" "_END"])"), std::string::npos) << printed;
    // Pairing is checked by equal counts, so the unwind may not skip the call that balances an
    // earlier one.
    EXPECT_EQ(handler_doubles().calls["dbreactor_on"], handler_doubles().calls["dbreactor_off"]);
    EXPECT_FALSE(rnd_unwind_held());
    // The reactor has to leave the host before this function returns, or the host would keep a
    // pointer to a dead local.
    EXPECT_EQ(db_remove_reactor(&reactor), db_status::kOk);
    EXPECT_EQ(db_remove_reactor(&reactor), db_status::kInvalidInput);
}

}  // namespace
