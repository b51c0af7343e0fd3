// The shared library render loaded into the host stand-in's extension host: its exports, the
// entry point's messages, the commands it defines and runs, and the host heap it leaves.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui_script.h"
#include "render/frame/host_objects.h"
#include "standins/host/extension/extension_host.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace {

using quillhost::ExtensionHost;
using quillhost::model::EntityRef;
using quillhost::model::HostModel;
using quillhost::model::LispEvaluator;
using quillhost::model::LispValue;
using quillhost::model::Point;
using quillhost::model::PromptAnswer;

// Each test loads the library into a host built over one model and drives it by numbered messages
// or by function calls, then reads the effects from the model, the heap and the host's fault list.
class RenderLibraryTest : public quill::testing::TempDirTest {
  protected:
    // Loads the library with render.xmx and render.qdl on the support path unless told not to.
    void load(bool with_messages = true, int break_after_polls = -1) {
        // The message folder goes in front of the support folder; left out, it makes render.xmx
        // impossible to find.
        std::vector<std::string> support{RENDER_SUPPORT_DIR};
        if (with_messages) {
            support.insert(support.begin(), RENDER_MESSAGES_DIR);
        }
        model_.set_support_path(support);
        ExtensionHost::Options options;
        options.config["LUCFACEDIR"] = dir_.path() + "/";
        options.config["RENDERCFG"] = dir_.path() + "/";
        dir_.leave("render.cfg");
        // With a count of 2 the first two break polls answer 0 and the later ones 1; the default
        // of -1 is passed when a test scripts no break.
        options.break_after_polls = break_after_polls;
        host_ = std::make_unique<ExtensionHost>(model_, lisp_, options);
        std::string error;
        ASSERT_TRUE(host_->load(RENDER_LIBRARY, error)) << error;
    }
    // Message 5 is not sent bare: it needs a function to invoke, so it goes through a call of
    // c:rconfig, whose success is mapped to 0.
    std::vector<int> send_all(const std::vector<int>& messages) {
        std::vector<int> answers;
        for (int message : messages) {
            answers.push_back(message == 5 ? call("c:rconfig") : host_->send(message));
        }
        return answers;
    }
    // Message 5 through a call of one of the library's functions: 0 when it ran.
    int call(const std::string& name) { return host_->call(name, {}) ? 0 : -1; }
    // Joins all the output since the model was built. Nothing is cleared here, so a test that
    // loads several times has to search from a remembered length.
    std::string output() const {
        std::string all;
        for (const auto& line : model_.output()) all += line;
        return all;
    }
    // The words keep their own quotes and are joined by blanks, so a command reads as "_.UNDO"
    // "_END" with the quotes included.
    std::vector<std::string> command_texts() const {
        std::vector<std::string> texts;
        for (const auto& command : model_.commands()) {
            std::string text;
            for (const auto& word : command.words) {
                text += (text.empty() ? "" : " ") + word;
            }
            texts.push_back(text);
        }
        return texts;
    }

    // The declaration order matters: lisp_ is built from model_, and host_ is given both. Members
    // are destroyed in reverse order, so the host goes before what it refers to.
    HostModel model_;
    LispEvaluator lisp_{model_};
    std::unique_ptr<ExtensionHost> host_;
};

TEST(RenderLibraryExports, OnlyTheTwoEntryPoints) {
    const auto result =
        quill::testing::run_command(std::string("nm -D --defined-only '") + RENDER_LIBRARY + "'");
    ASSERT_EQ(result.status, 0);
    std::set<std::string> names;
    std::istringstream lines(result.output);
    // Each line of nm for a defined symbol holds an address, a kind letter and a name, so reading
    // in threes picks out the names.
    for (std::string address, kind, name; lines >> address >> kind >> name;) {
        names.insert(name);
    }
    EXPECT_EQ(names, (std::set<std::string>{"_SetzulpPtp", "zulpEntryPoint"}));
}

TEST_F(RenderLibraryTest, MessageSequences) {
    // Message 4 is what removes the functions: the rows that send 3 without a later 4 still have
    // them defined after the unload message, and the rows that never send 3 have none.
    struct Case {
        const char* name;
        std::vector<int> messages;
        std::vector<int> answers;
        bool functions_defined;  // at the end
    } cases[] = {
        {"load, open, invoke, close, unload", {1, 3, 5, 4, 2}, {0, 0, 0, 0, 0}, false},
        {"load twice", {1, 1, 2}, {0, 0, 0}, false},
        {"end then unload", {1, 3, 7, 2}, {0, 0, 0, 0}, true},
        {"unload alone", {2}, {0}, false},
        {"reconfigure", {1, 6, 3, 2}, {0, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        load();
        EXPECT_EQ(send_all(c.messages), c.answers) << c.name;
        EXPECT_EQ(!host_->functions().empty(), c.functions_defined) << c.name;
        host_->unload();
        // The streamed text is evaluated only when the check fails, so the first fault is not read
        // from an empty list.
        EXPECT_TRUE(host_->faults().empty()) << c.name << ": " << host_->faults()[0];
        // The next load builds its new host before the assignment would drop the old one, so the
        // old one is released here to keep two from sharing the model.
        host_.reset();
    }
}

// Entries the host answers from its model while the library is loaded.
TEST_F(RenderLibraryTest, HostEntriesForUnitsAndTheUserBreak) {
    load(true, 2);
    const HostFunctionTable table = quillhost::make_extension_table();
    // A braced list is evaluated from left to right, so the four polls happen in the order of the
    // expected answers.
    EXPECT_EQ((std::vector<int>{table.qel_userbreak(), table.qel_userbreak(), table.qel_userbreak(),
                                table.qel_userbreak()}),
              (std::vector<int>{0, 0, 1, 1}));

    // Mode 4 writes feet and inches: 15.5 is 12 + 3.5, hence 1'-3 1/2". With a size of 3, "15.50"
    // is cut to two characters and the terminator. The unknown mode 9 fails and leaves an empty
    // string.
    struct Case {
        double value;
        int mode, precision, size, status;
        const char* text;
    } cases[] = {
        {15.5, 2, 2, 32, RTNORM, "15.50"},
        {15.5, 1, 2, 32, RTNORM, "1.55E+01"},
        {15.5, 4, 1, 32, RTNORM, "1'-3 1/2\""},
        {15.5, 2, 2, 3, RTNORM, "15"},  // cut to the caller's buffer
        {15.5, 9, 2, 32, RTFAULT, ""},
    };
    for (const Case& c : cases) {
        char text[32];
        // The fill makes a stray write visible. For size 3 the check reads text[3], the first byte
        // past the buffer; for size 32 it reads text[31], which these short texts do not reach.
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(table.qel_realtostr(c.value, c.mode, c.precision, text, c.size), c.status);
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(text[c.size == 32 ? 31 : c.size], 'x') << "written past the buffer";
    }
    double value = 0;
    EXPECT_EQ(table.qel_strtodist("1'-3 1/2\"", 4, &value), RTNORM);
    EXPECT_DOUBLE_EQ(value, 15.5);
    EXPECT_EQ(table.qel_strtodist("12.25", -1, &value), RTNORM);  // LUNITS, decimal
    EXPECT_DOUBLE_EQ(value, 12.25);
    EXPECT_EQ(table.qel_strtodist("twelve", 2, &value), RTFAULT);
}

// A service another module registered; the host destroys it at unload.
void destroy_foreign_service(HostObject*) {}
// The first slot alone is filled and the rest are null. The destroy function does nothing because
// the objects using this table are locals of the tests.
const HostMethod kForeignServiceMethods[object_slot::kCount] = {
    as_host_method(destroy_foreign_service)};

TEST_F(RenderLibraryTest, AnotherModulesRenderServicesRefuseTheLoad) {
    load();
    HostObject foreign{kForeignServiceMethods};
    // The foreign service is registered before message 1, the moment at which the library looks
    // for it.
    ASSERT_TRUE(host_->runtime().register_service("LUCI_SERVICES", &foreign, nullptr));
    EXPECT_EQ(host_->send(1), 3);
    EXPECT_EQ(output(),
              "Another module has registered the render services: the library does not load.");
    // No dialog file may have been loaded either, which shows that the refusal comes before that
    // step of the load.
    for (const auto& event : host_->events()) {
        EXPECT_EQ(event.find("[dialog file"), std::string::npos) << event;
    }
    EXPECT_FALSE(host_->runtime().has_service("RENDER_SERVICES"));
    host_.reset();  // before the foreign service goes
}

// The host reaches the library's service object only through its slots.
TEST_F(RenderLibraryTest, RenderServiceObjectAnswersItsSlots) {
    load();
    ASSERT_EQ(host_->send(1), 0);
    // A slot is fetched by its index, cast to its signature and called with the object itself as
    // the first argument. The service is found in two steps: the registry gives the dictionary,
    // and the dictionary gives the service.
    auto lookup = [](const HostObject* dictionary, const char* name) {
        return host_method<HostObject*(const HostObject*, const char*)>(
            dictionary, dictionary_slot::kLookup)(dictionary, name);
    };
    const HostObject* service =
        lookup(lookup(host_->runtime().registry(), "ServiceDictionary"), "RENDER_SERVICES");
    ASSERT_NE(service, nullptr);
    using Pair = int(const HostObject*, const HostObject*);
    const HostObject* descriptor =
        host_method<HostObject*(const HostObject*)>(service, object_slot::kClassOf)(service);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_STREQ(
        host_method<const char*(const HostObject*)>(descriptor, class_slot::kName)(descriptor),
        "ZulpService");
    char text[32];
    host_method<void(const HostObject*, char*, std::size_t)>(service, object_slot::kPrint)(
        service, text, sizeof text);
    EXPECT_STREQ(text, "(Instance of 'ZulpService')");

    // The baseline for the clone: making it must add exactly two held blocks, and destroying it
    // must bring the count back.
    const std::size_t held = host_->heap().held_count();
    HostObject* copy =
        host_method<HostObject*(const HostObject*)>(service, object_slot::kClone)(service);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(host_->heap().held_count(), held + 2);  // the object and its module object
    EXPECT_EQ(host_method<Pair>(service, object_slot::kIsEqualTo)(service, service), 1);
    // A fresh clone is not equal to its original, so equality here goes by identity and not by
    // content.
    EXPECT_EQ(host_method<Pair>(service, object_slot::kIsEqualTo)(service, copy), 0);
    EXPECT_EQ(host_method<Pair>(service, object_slot::kComparedTo)(service, service), 2);
    // The copy is destroyed while the library is still loaded, since the slot's code lives in the
    // library.
    host_method<void(HostObject*)>(copy, object_slot::kDestroy)(copy);
    EXPECT_EQ(host_->heap().held_count(), held);
    EXPECT_EQ(host_->send(2), 0);
    host_->unload();
    EXPECT_TRUE(host_->faults().empty());
}

TEST_F(RenderLibraryTest, LandscapeModuleIsLoadedWhenOnTheSupportPath) {
    struct Case {
        const char* name;
        bool module_file, registered;
        std::vector<std::string> loaded;
        bool announced;
    } cases[] = {
        {"no verdex.zlp", false, false, {}, false},
        {"verdex.zlp on the path", true, false, {"verdex.zlp"}, true},
        {"service already registered", true, true, {}, false},
    };
    // The module file is present for all the rows; what differs is whether its folder is on the
    // support path.
    std::filesystem::copy_file(LANDSCAPE_MODULE, dir_.path("verdex.zlp"));
    dir_.leave("verdex.zlp");
    for (const Case& c : cases) {
        load();
        if (c.module_file) {
            // Set after load(), which puts back the path without the temporary folder; one row's
            // path therefore does not leak into the next.
            model_.set_support_path({RENDER_MESSAGES_DIR, RENDER_SUPPORT_DIR, dir_.path()});
        }
        // Declared inside the loop but used by the host, so the host must be unloaded and released
        // before the row ends.
        HostObject foreign{kForeignServiceMethods};
        if (c.registered) {
            host_->runtime().register_service("VERDEX_SERVICES", &foreign, nullptr);
        }
        // The model keeps its output across the rows, so the announcement is searched for from
        // this length on; otherwise the second row's message would satisfy the third.
        const std::size_t before = output().size();
        EXPECT_EQ(host_->send(1), 0) << c.name;
        std::vector<std::string> loaded;
        for (const auto& path : host_->runtime().loaded_modules()) {
            loaded.push_back(std::filesystem::path(path).filename().string());
        }
        EXPECT_EQ(loaded, c.loaded) << c.name;
        EXPECT_EQ(output().find("Landscape objects loaded.", before) != std::string::npos,
                  c.announced)
            << c.name;
        host_->send(2);
        host_->unload();
        EXPECT_TRUE(host_->faults().empty()) << c.name;
        host_.reset();
    }
}

TEST_F(RenderLibraryTest, HostEntriesForNestedPicksAndSetMembers) {
    load();
    const HostFunctionTable table = quillhost::make_extension_table();
    // Entities made between BLOCK and ENDBLK become members of the block. The header is member 0,
    // so the line is member 1.
    model_.make_entity({{0, std::string("BLOCK")}, {2, std::string("B")}, {10, Point{1, 0, 0}}});
    model_.make_entity({{0, std::string("LINE")}, {10, Point{1, 0, 0}}, {11, Point{2, 0, 0}}});
    model_.make_entity({{0, std::string("ENDBLK")}});
    const EntityRef line = model_.drawing().block_members("B")[1];
    model_.make_entity({{0, std::string("INSERT")},
                        {2, std::string("B")},
                        {10, Point{10, 0, 0}},
                        {41, 2.0},
                        {42, 2.0},
                        {43, 2.0},
                        {50, 0.0}});
    const EntityRef insert = model_.drawing().last();

    // The first three rows of the matrix are the scaled axes and the fourth the translation. The
    // block's base point is 1 and the reference stands at 10 with scale 2, so the translation is
    // 10 - 2 * 1 = 8. A line cannot insert another entity, so naming it as the container is a
    // fault.
    struct Case {
        const char* name;
        std::vector<EntityRef> containers;
        int status;
        double rows[4][3];
        bool listed;
    } cases[] = {
        {"outside a block", {}, RTNORM, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}, false},
        {"in a reference", {insert}, RTNORM, {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {8, 0, 0}}, true},
        {"container not inserting it", {line}, RTFAULT, {}, false},
    };
    for (const Case& c : cases) {
        // Without containers the pick is the reference itself; with them it is the line inside the
        // block.
        PromptAnswer pick = PromptAnswer::of(c.containers.empty() ? insert : line);
        pick.pick = {10, 1, 0};
        pick.containers = c.containers;
        model_.add_answer(pick);
        HostName picked[2] = {};
        double point[3] = {};
        double matrix[4][3] = {};
        QelItem* containers = nullptr;
        ASSERT_EQ(table.qel_picknested("Pick: ", picked, point, matrix, &containers, 0), c.status)
            << c.name;
        // Checked before a failed pick is skipped, because a failure must not hand out a list
        // either.
        ASSERT_EQ(containers != nullptr, c.listed) << c.name;
        if (c.status != RTNORM) continue;
        EXPECT_EQ(point[1], 1.0);
        for (int row = 0; row < 4; ++row) {
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(matrix[row][i], c.rows[row][i], 1e-12) << c.name << " " << row;
            }
        }
        // The list names the one reference around the line and ends there. The caller owns it and
        // gives it back through the host's table.
        if (containers != nullptr) {
            EXPECT_EQ(containers->type, -1);
            EXPECT_EQ(static_cast<std::uint32_t>(containers->value.name[0]), insert.id);
            EXPECT_EQ(containers->next, nullptr);
            table.qel_freelist(containers);
        }
    }

    HostName set[2] = {};
    HostName member[2] = {static_cast<HostName>(line.id), 0};
    HostName other[2] = {static_cast<HostName>(insert.id), 0};
    // A null set asks for a new one, written to the last argument. Removing an entity that is not
    // a member is a fault, so the second removal of the same entity fails although the first
    // succeeded.
    ASSERT_EQ(table.qel_ssadd(member, nullptr, set), RTNORM);
    EXPECT_EQ(table.qel_ssremove(other, set), RTFAULT);
    EXPECT_EQ(table.qel_ssremove(member, set), RTNORM);
    EXPECT_EQ(table.qel_ssmember(member, set), RTFAULT);
    EXPECT_EQ(table.qel_ssremove(member, set), RTFAULT);
    table.qel_ssrelease(set);
    host_->unload();
    EXPECT_TRUE(host_->faults().empty());
}

TEST_F(RenderLibraryTest, MissingMessageFileFailsTheLoad) {
    // The text of this message cannot come from render.xmx, as that is the file being reported
    // absent.
    load(false);
    EXPECT_EQ(host_->send(1), 3);
    EXPECT_EQ(output(), "Can't find external message file render.xmx.");
}

TEST_F(RenderLibraryTest, DrawingOpenDefinesEveryCommandUnderBothNames) {
    load();
    ASSERT_EQ(host_->send(1), 0);
    ASSERT_EQ(host_->send(3), 0);
    EXPECT_EQ(host_->functions().size(), 34u);
    // Both names carry the same code, so the host asks for the same command whichever is typed.
    EXPECT_EQ(host_->functions().at("C:RENDER"), 1004);
    EXPECT_EQ(host_->functions().at("C:MODELIZAR"), 1004);
    // The symbol marks the open drawing: it is 1 after message 3 and nil again after message 4,
    // together with the emptied function table.
    EXPECT_EQ(lisp_.symbol("LUC_RENDER"), LispValue::of_integer(1));
    ASSERT_EQ(host_->send(4), 0);
    EXPECT_TRUE(host_->functions().empty());
    EXPECT_EQ(lisp_.symbol("LUC_RENDER"), LispValue::nil());
    EXPECT_EQ(host_->send(2), 0);
}

TEST_F(RenderLibraryTest, EachCommandRunsOnceInsideAnUndoGroup) {
    load();
    ASSERT_EQ(host_->send(1), 0);
    ASSERT_EQ(host_->send(3), 0);
    // The third name is an alternative one, so the undo group is checked for calls by such a name
    // as well.
    const std::vector<std::string> names{"c:rconfig", "c:replay", "c:reproducir"};
    for (const std::string& name : names) {
        const std::size_t before = model_.commands().size();
        ASSERT_TRUE(host_->call(name, {})) << name;
        EXPECT_TRUE(host_->quiet_result()) << name;
        const auto texts = command_texts();
        ASSERT_GE(texts.size(), before + 2) << name;
        // The group's start and end are the last two commands and stand next to each other, so
        // these calls send the host no command in between.
        EXPECT_EQ(texts[texts.size() - 2], R"("_.UNDO" "_GROUP")") << name;
        EXPECT_EQ(texts.back(), R"("_.UNDO" "_END")") << name;
    }
    // Checked after all three calls, so that a group left open or a variable not put back by one
    // of them shows up here.
    EXPECT_EQ(model_.undo_depth(), 0);
    EXPECT_EQ(model_.variables().integer("CMDECHO"), 1);
    EXPECT_EQ(model_.variables().integer("CMDDIA"), 1);
    // Typed, the render command asks for the preferences first; the dialog is not there yet,
    // so it ends as cancelled, with no value.
    ASSERT_TRUE(host_->call("c:render", {}));
    EXPECT_FALSE(host_->quiet_result());
    EXPECT_FALSE(host_->call("c:nothing", {}));
    EXPECT_EQ(host_->send(4), 0);
    EXPECT_EQ(host_->send(2), 0);
}

TEST_F(RenderLibraryTest, CommandIsNotRunWhileAnotherIsActive) {
    load();
    ASSERT_EQ(host_->send(1), 0);
    ASSERT_EQ(host_->send(3), 0);
    // With a command already active the call is still accepted by the host, but it must send no
    // command at all, not even the opening of an undo group, and it returns no quiet result.
    model_.variables().update("CMDACTIVE", std::int32_t{1});
    const std::size_t before = model_.commands().size();
    ASSERT_TRUE(host_->call("c:render", {}));
    EXPECT_FALSE(host_->quiet_result());
    EXPECT_EQ(model_.commands().size(), before);
    host_->send(2);
}

TEST_F(RenderLibraryTest, CleanUnloadLeavesNoHostBlock) {
    load();
    ASSERT_EQ(host_->send(1), 0);
    EXPECT_GT(host_->heap().held_count(), 0u);  // the device request block
    ASSERT_EQ(host_->send(2), 0);
    // What stays is the registered service: its object and the module object it holds, which
    // the host's registry destroys, through the library's own slot, before the code unloads.
    EXPECT_EQ(host_->heap().held_count(), 2u);
    EXPECT_TRUE(host_->runtime().has_service("RENDER_SERVICES"));
    // Here the registry destroys the service, which takes the count from 2 to 0.
    host_->unload();
    EXPECT_EQ(host_->heap().held_count(), 0u);
    EXPECT_TRUE(host_->faults().empty());
}

// The fatal's box "Render" is the host's platform box, answered by the user-interface script;
// a second fatal shows none.
TEST_F(RenderLibraryTest, ShortMemoryFailsTheLoadWithTheFatalBox) {
    load();
    // The log and the script belong to the process and not to the test, so the log is emptied
    // before use and both are cleaned up at the end.
    platform::clear_ui_log();
    const std::string answer = "answer IDOK Out of memory (1548 bytes wanted).";
    // The braces pass a pointer and a length of 1, so the script has one step and answer must stay
    // alive for the call.
    ASSERT_EQ(platform::install_ui_script({&answer, 1}), platform::Win32Error::kSuccess);
    // Lowered after the library is in, so that the shortage strikes message 1 and not the loading
    // of the file.
    host_->heap().set_available(100);  // the 1548-byte device request does not fit
    // Both attempts fail with 3, but the script holds a single answer and the log must show a
    // single box, which proves that the second fatal stayed silent.
    EXPECT_EQ(host_->send(1), 3);
    EXPECT_EQ(host_->send(1), 3);
    EXPECT_TRUE(platform::ui_steps_left().empty());
    EXPECT_TRUE(platform::take_ui_failures().empty());
    EXPECT_EQ(platform::ui_log(),
              (std::vector<std::string>{
                  "box \"Render\" \"Out of memory (1548 bytes wanted).\" 0x0 -> IDOK"}));
    EXPECT_NE(output().find("Out of memory (1548 bytes wanted)."), std::string::npos);
    platform::remove_ui_script();
    platform::clear_ui_log();
    // Memory is raised to 1048576 bytes before the unload message, so the shortage does not affect
    // the cleanup.
    host_->heap().set_available(std::size_t{1} << 20);
    EXPECT_EQ(host_->send(2), 0);
}

// Entry 94 answers with the model's next scripted answer: a string is the file chosen, an
// integer says the user will type the name, anything else cancels.
TEST_F(RenderLibraryTest, FileDialogAnswersFromTheScript) {
    load();
    const HostFunctionTable table = quillhost::make_extension_table();
    // A real number is a fault, unlike a cancelled or empty answer, which gives RTCANCEL. In these
    // refusals the result's type must stay 0.
    struct Case {
        PromptAnswer answer;
        int status;
        int type;
        const char* file;
    } cases[] = {
        {PromptAnswer::of(std::string("/tmp/out.tga")), RTNORM, RV_STRING, "/tmp/out.tga"},
        {PromptAnswer::of(std::int32_t{1}), RTNORM, RV_SHORT, nullptr},
        {PromptAnswer::cancel(), RTCANCEL, 0, nullptr},
        {PromptAnswer::empty(), RTCANCEL, 0, nullptr},
        {PromptAnswer::of(2.5), RTFAULT, 0, nullptr},
    };
    for (const Case& c : cases) {
        model_.add_answer(c.answer);
        QelItem result{};
        EXPECT_EQ(table.qel_filedialog("Render File", "scene", "tga", 1, &result), c.status);
        EXPECT_EQ(result.type, c.type);
        if (c.file != nullptr) {
            ASSERT_EQ(result.type, RV_STRING);
            EXPECT_STREQ(result.value.string, c.file);
            // The string is a host block owned by the caller, so it is returned through the host's
            // table; left behind, it would count against the heap.
            table.qel_free(result.value.string);
        } else if (c.type == RV_SHORT) {
            EXPECT_EQ(result.value.int16, 1);
        }
    }
    // Each call must have used up exactly one scripted answer, the faulted one included.
    EXPECT_EQ(model_.answers_left(), 0u);
    EXPECT_NE(output().find("[file dialog \"Render File\" \"scene\" tga]"), std::string::npos);
    EXPECT_TRUE(host_->faults().empty());
}

TEST_F(RenderLibraryTest, EntmodsCountsEveryChangeOfTheDrawing) {
    load();
    const HostFunctionTable table = quillhost::make_extension_table();
    // The counter may arrive as a long or as a short, so the type decides which member is read.
    const auto entmods = [&table] {
        QelItem value{};
        EXPECT_EQ(table.qel_getvar("ENTMODS", &value), RTNORM);
        return value.type == RV_LONG ? value.value.int32 : value.value.int16;
    };
    // The checks are relative to this value, so changes counted before it do not matter. Making an
    // entity and deleting it each add one.
    const int before = entmods();
    lisp_.evaluate(quillhost::model::read_lisp(
        "(entmake '((0 . \"LINE\") (10 0.0 0.0 0.0) (11 1.0 1.0 0.0)))")[0]);
    EXPECT_EQ(entmods(), before + 1);
    lisp_.evaluate(quillhost::model::read_lisp("(entdel (entlast))")[0]);
    EXPECT_EQ(entmods(), before + 2);
}

TEST(ExtensionHeap, ForeignBlocksAreFaults) {
    quillhost::ExtensionHeap heap;
    int foreign = 0;
    // Each of the three uses of a block the heap did not hand out records one fault, and the
    // reallocation also answers null. The later use of its own block must leave the total at 3.
    heap.release(&foreign, "free");
    EXPECT_EQ(heap.size_of(&foreign), 0u);
    EXPECT_EQ(heap.reallocate(&foreign, 10), nullptr);
    EXPECT_EQ(heap.faults().size(), 3u);
    void* block = heap.allocate(10);
    EXPECT_EQ(heap.size_of(block), 10u);
    heap.release(block, "free");
    EXPECT_EQ(heap.faults().size(), 3u);
    // Half the largest size times 4 does not fit in size_t. The request must be refused, because a
    // wrapped product would give a block of another size than the caller asked for.
    EXPECT_EQ(heap.allocate_zeroed(static_cast<std::size_t>(-1) / 2, 4), nullptr);
}

}  // namespace
