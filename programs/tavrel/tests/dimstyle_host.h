// tavrel's dimension-style routines called on the test's thread against the host model, with
// the text style ROMANS in the drawing.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standins/host/link/tests/in_process_host.h"
#include "standins/host/model/host_model.h"
#include "standins/host/model/lisp.h"
#include "standins/host/quillhost/model_answers.h"

namespace tavrel::testing {

using Words = std::vector<std::string>;

class DimStyleHostTest : public quillhost::testing::InProcessLinkTest {
  protected:
    void SetUp() override {
        answers_.install(session_);
        InProcessLinkTest::SetUp();
        start_link();
        model_.tables().put("STYLE", {{2, std::string("ROMANS")}});
    }
    // A command of plain words, as the user would type it.
    void command(Words words) {
        for (std::string& word : words) model_.command_word({std::move(word), false, {}});
        model_.end_command();
    }
    // The words of the commands the host recorded from the `from`th on.
    std::vector<Words> host_commands(std::size_t from = 0) const {
        std::vector<Words> out;
        for (std::size_t i = from; i < model_.commands().size(); ++i) {
            out.push_back(model_.commands()[i].words);
        }
        return out;
    }

    quillhost::model::HostModel model_;
    quillhost::model::LispEvaluator lisp_{model_};
    quillhost::ModelAnswers answers_{model_, lisp_};
};

}  // namespace tavrel::testing
