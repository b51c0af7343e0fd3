// The host model's undo of entity changes (UNDO _MARK/_BACK, groups and U), INSERT "name=file"
// defining a block anew, and SELECT taking its objects over a pause.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standins/host/model/host_model.h"

namespace quillhost::model {
namespace {

// Writes each event of the drawing as "made N", "modified N", "erased N" or "restored N".
class EventLog : public DrawingReactor {
  public:
    void appended(EntityRef entity) override { log("made", entity); }
    void modified(EntityRef entity) override { log("modified", entity); }
    void erased(EntityRef entity, bool erased) override {
        log(erased ? "erased" : "restored", entity);
    }
    std::vector<std::string> events;

  private:
    void log(const char* what, EntityRef entity) {
        events.push_back(std::string(what) + " " + std::to_string(entity.id));
    }
};

class UndoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        model_.set_support_path({HOST_SUPPORT});
        model_.variables().update("ATTREQ", std::int32_t{0});
        model_.drawing().reactors().add(&log_);
    }
    void TearDown() override { model_.drawing().reactors().remove(&log_); }

    HostModel::CommandEnd command(std::vector<GroupValue> words) {
        for (GroupValue& word : words) model_.command_word({std::move(word), false, {}});
        return model_.end_command();
    }
    EntityRef line(double x) {
        model_.make_entity({{0, std::string("LINE")}, {10, Point{x, 0, 0}}, {11, Point{x, 1, 0}}});
        return model_.drawing().last();
    }
    std::size_t shown() const {  // the entities of the main list not erased
        std::size_t count = 0;
        for (EntityRef name : model_.drawing().main_list()) count += !entity(name).erased;
        return count;
    }
    const Entity& entity(EntityRef name) const { return *model_.drawing().entity(name); }

    HostModel model_;
    EventLog log_;
};

// Back to the mark takes the changes back newest first, each with its event, and the mark goes.
TEST_F(UndoTest, BackToTheMarkTakesTheChangesBackNewestFirst) {
    const EntityRef kept = line(0);
    command({std::string("_.UNDO"), std::string("_MARK")});
    const EntityRef made = line(1);
    ASSERT_TRUE(model_.drawing().modify(
        {{-1, kept}, {0, std::string("LINE")}, {10, Point{5, 5, 0}}, {11, Point{6, 6, 0}}}));
    ASSERT_TRUE(model_.drawing().set_erased(made, true));
    log_.events.clear();

    command({std::string("_.UNDO"), std::string("_BACK")});
    EXPECT_EQ(log_.events, (std::vector<std::string>{"restored " + std::to_string(made.id),
                                                      "modified " + std::to_string(kept.id),
                                                      "erased " + std::to_string(made.id)}));
    EXPECT_EQ(group_point(entity(kept).data, 10), (Point{0, 0, 0}));
    EXPECT_TRUE(entity(made).erased);
    EXPECT_TRUE(model_.undo_marks().empty());

    // Without a mark, back goes to the start of the drawing's changes.
    log_.events.clear();
    command({std::string("_.UNDO"), std::string("_BACK")});
    EXPECT_EQ(log_.events, (std::vector<std::string>{"erased " + std::to_string(kept.id)}));
    EXPECT_EQ(shown(), 0u);
}

// U takes back the last step: a whole group, or one command with every entity it made.
TEST_F(UndoTest, UTakesBackAGroupOrACommand) {
    command({std::string("_.UNDO"), std::string("_BEGIN")});
    line(0);
    command({std::string("_.UNDO"), std::string("_BEGIN")});
    line(1);
    command({std::string("_.UNDO"), std::string("_END")});
    command({std::string("_.UNDO"), std::string("_END")});
    command({std::string("_.INSERT"), std::string("SH_SPOT"), Point{0, 0, 0}});
    ASSERT_EQ(shown(), 5u);

    command({std::string("U")});
    EXPECT_EQ(shown(), 2u) << "the INSERT with its attribute and SEQEND";
    command({std::string("U")});
    EXPECT_EQ(shown(), 0u) << "both lines of the group";
    command({std::string("U")});
    EXPECT_FALSE(model_.commands().back().carried_out) << "nothing left to take back";
}

TEST_F(UndoTest, InsertWithAFileDefinesTheBlockAnew) {
    command({std::string("_.INSERT"), std::string("SH_SPOT"), Point{0, 0, 0}});
    const auto attributes = [&] {
        int count = 0;
        for (EntityRef member : model_.drawing().block_members("SH_SPOT")) {
            count += entity(member).type() == "ATTDEF";
        }
        return count;
    };
    ASSERT_EQ(attributes(), 1);
    command({std::string("_.INSERT"), std::string("sh_spot=rm_sdb.qdw"), Point{1, 0, 0}});
    EXPECT_EQ(attributes(), 23);
    EXPECT_TRUE(model_.commands().back().carried_out);
    command({std::string("_.INSERT"), std::string("SH_SPOT=nosuch.qdw"), Point{2, 0, 0}});
    EXPECT_FALSE(model_.commands().back().carried_out);
    EXPECT_EQ(attributes(), 23) << "a missing file leaves the definition";
}

// SELECT's pause takes a pick; an empty answer selects nothing; a cancel cancels the command.
TEST_F(UndoTest, SelectTakesItsObjectsOverAPause) {
    const EntityRef first = line(0);
    const EntityRef second = line(1);
    model_.add_answer(PromptAnswer::of(second));
    command({std::string("_.SELECT"), EntityRef(first), std::string("\\"), std::string()});
    EXPECT_EQ(model_.selection_sets().previous(), (std::vector<EntityRef>{first, second}));

    model_.add_answer(PromptAnswer::empty());
    command({std::string("_.SELECT"), std::string("\\"), std::string()});
    EXPECT_TRUE(model_.selection_sets().previous().empty());

    model_.add_answer(PromptAnswer::cancel());
    EXPECT_EQ(command({std::string("_.SELECT"), std::string("\\"), std::string()}),
              HostModel::CommandEnd::kCancelled);
    EXPECT_TRUE(model_.selection_sets().previous().empty());
}

}  // namespace
}  // namespace quillhost::model
