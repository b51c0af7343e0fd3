// A test build of the rendering library loaded into the host stand-in, whose display driver
// serves the shared display request buffer over viewport 1: the fixture of the tests that run
// library routines end to end through a real display driver. The probe's own exports are found
// by name.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/library.h"
#include "standins/host/display/display_session.h"
#include "standins/host/extension/extension_host.h"
#include "testing/temp_dir.h"

class ProbeOnDisplayTest : public quill::testing::TempDirTest {
  protected:
    // Opens `driver`'s display with viewport 1 current, loads `probe` into a host whose display
    // is the session (or what `display_of` makes of it), with render.cfg and the scratch file in
    // the test's directory, and sends messages 1 and 3.
    void open(const char* driver, const char* probe, const quillhost::DrawingWindowOptions& window,
              const std::function<quillhost::ExtensionDisplay*(quillhost::DisplaySession&)>&
                  display_of = nullptr) {
        std::string failure;
        session_ = quillhost::DisplaySession::open(driver, window, failure);
        ASSERT_NE(session_, nullptr) << failure;
        session_->make_viewport_current();
        model_.set_support_path({RENDER_MESSAGES_DIR, RENDER_SUPPORT_DIR});
        quillhost::ExtensionHost::Options options;
        options.config["LUCFACEDIR"] = dir_.path() + "/";
        options.config["RENDERCFG"] = dir_.path() + "/";
        options.display = display_of ? display_of(*session_) : session_.get();
        dir_.leave("render.cfg");
        host_ = std::make_unique<quillhost::ExtensionHost>(model_, lisp_, options);
        std::string error;
        ASSERT_TRUE(host_->load(probe, error)) << error;
        auto library = platform::SharedLibrary::load(probe);
        ASSERT_TRUE(library.ok());
        probe_library_ = std::move(*library);
        ASSERT_EQ(host_->send(1), 0);
        ASSERT_EQ(host_->send(3), 0);
    }
    void TearDown() override {
        if (host_ != nullptr) {
            host_->send(4);
            host_->send(2);
            host_->unload();
            EXPECT_TRUE(host_->faults().empty()) << host_->faults()[0];
        }
        probe_library_ = {};
        host_.reset();
        session_.reset();
        quill::testing::TempDirTest::TearDown();
    }
    // The probe's export `name` as `Function`.
    template <class Function>
    Function* probe_entry(const char* name) {
        auto symbol = probe_library_.symbol(name);
        EXPECT_TRUE(symbol.ok()) << name;
        return symbol.ok() ? reinterpret_cast<Function*>(*symbol) : nullptr;
    }

    quillhost::model::HostModel model_;
    quillhost::model::LispEvaluator lisp_{model_};
    std::unique_ptr<quillhost::DisplaySession> session_;
    std::unique_ptr<quillhost::ExtensionHost> host_;
    platform::SharedLibrary probe_library_;
};
