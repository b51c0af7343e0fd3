// The host's INSERT: blocks defined from "<name>.qdw" on the support path, attributes from the
// block's ATTDEFs, LIMCHECK; and the drawing's extents EXTMIN and EXTMAX.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "standins/host/model/extents.h"
#include "standins/host/model/host_model.h"

namespace quillhost::model {
namespace {

class InsertTest : public ::testing::Test {
  protected:
    void SetUp() override { model_.set_support_path({HOST_SUPPORT}); }

    HostModel::CommandEnd command(std::vector<GroupValue> words) {
        for (GroupValue& word : words) model_.command_word({std::move(word), false, {}});
        return model_.end_command();
    }
    const Entity& last(int back = 0) const {
        const auto& names = model_.drawing().main_list();
        return *model_.drawing().entity(names[names.size() - 1 - back]);
    }
    HostModel model_;
};

TEST_F(InsertTest, ALightBlockComesFromItsDrawingFileWithItsAttribute) {
    model_.variables().update("ATTREQ", std::int32_t{0});
    command({std::string("_.INSERT"), std::string("SH_SPOT"), Point{1, 2, 3}, 2.0, 2.0, 90.0});
    ASSERT_FALSE(model_.drawing().block_members("SH_SPOT").empty());
    // The INSERT, its ATTRIB and its SEQEND, in that order at the end of the drawing.
    EXPECT_EQ(last().type(), "SEQEND");
    const Entity& attribute = last(1);
    const Entity& insert = last(2);
    ASSERT_EQ(insert.type(), "INSERT");
    EXPECT_EQ(group_text(insert.data, 2), "SH_SPOT");
    EXPECT_EQ(group_point(insert.data, 10), (Point{1, 2, 3}));
    EXPECT_EQ(group_real(insert.data, 41), 2.0);
    EXPECT_EQ(group_real(insert.data, 42), 2.0);
    EXPECT_NEAR(group_real(insert.data, 50), std::numbers::pi / 2, 1e-12);
    ASSERT_EQ(attribute.type(), "ATTRIB");
    EXPECT_EQ(group_text(attribute.data, 2), "SNAME");
    EXPECT_EQ(group_text(attribute.data, 1), "");
    // The definition's (0, -0.35) scaled by 2 and turned by 90 degrees about (1, 2, 3).
    const Point at = group_point(attribute.data, 10);
    EXPECT_NEAR(at[0], 1.7, 1e-12);
    EXPECT_NEAR(at[1], 2.0, 1e-12);
    EXPECT_NEAR(group_real(attribute.data, 40), 0.24, 1e-12);

    // A second reference finds the block defined; with ATTREQ 1 the next word is the value.
    model_.variables().update("ATTREQ", std::int32_t{1});
    command({std::string("_.INSERT"), std::string("sh_spot"), Point{0, 0, 0}, std::string(),
             std::string(), 0.0, std::string("LAMP")});
    EXPECT_EQ(group_text(last(1).data, 1), "LAMP");
    EXPECT_EQ(group_real(last(2).data, 42), 1.0) << "an empty Y scale is the X scale";
}

TEST_F(InsertTest, MissingBlocksAndLimitsAreRefused) {
    command({std::string("_.INSERT"), std::string("NOSUCH"), Point{0, 0, 0}});
    EXPECT_TRUE(model_.drawing().main_list().empty());
    EXPECT_FALSE(model_.commands().back().carried_out);

    model_.variables().update("LIMCHECK", std::int32_t{1});
    command({std::string("_.INSERT"), std::string("OVERHEAD"), Point{20, 0, 0}});
    EXPECT_TRUE(model_.drawing().main_list().empty()) << "outside LIMMIN..LIMMAX";
    command({std::string("_.INSERT"), std::string("OVERHEAD"), Point{2, 2, 0}, 1.0, 1.0, 0.0,
             std::string("BULB")});
    EXPECT_EQ(last(2).type(), "INSERT");
}

// A reference turned out of the XY plane gets the extrusion and rotation that place its block's
// axes where the matrix takes them; its insertion point is in the system of that extrusion.
TEST_F(InsertTest, AReferenceTurnedInSpaceKeepsItsAxes) {
    model_.variables().update("ATTREQ", std::int32_t{0});
    command({std::string("_.INSERT"), std::string("DIRECT"), Point{1, 2, 3}, 2.0});
    const EntityRef insert = model_.drawing().last();
    EntityTransform turn;  // block Y onto world -Z, block X stays X, then a move by (0, 0, 4)
    turn.matrix[1][1] = 0;
    turn.matrix[1][2] = 1;
    turn.matrix[2][1] = -1;
    turn.matrix[2][2] = 0;
    turn.matrix[2][3] = 4;
    model_.transform_entities({insert}, turn);
    const Frame placed = insert_frame(model_.drawing(), *model_.drawing().entity(insert));
    const auto expect_near = [](const Point& got, const Point& want) {
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << i;
    };
    expect_near(placed.origin, {1, 3, 2});
    expect_near(placed.x, {2, 0, 0});
    expect_near(placed.y, {0, 0, -2});
    // The attribute went along: (0, -0.35) of the block, scaled by 2.
    const auto& names = model_.drawing().main_list();
    const Entity* attribute = model_.drawing().entity(names[names.size() - 2]);
    expect_near(group_point(attribute->data, 10), {1, 3, 2.7});
}

TEST_F(InsertTest, ExtentsFollowTheEntities) {
    const auto corner = [&](const char* name) { return std::get<Point>(*model_.variable(name)); };
    EXPECT_GT(corner("EXTMIN")[0], corner("EXTMAX")[0]) << "an empty drawing";
    model_.make_entity({{0, std::string("LINE")}, {10, Point{1, 2, 0}}, {11, Point{4, -1, 3}}});
    model_.make_entity({{0, std::string("CIRCLE")}, {10, Point{0, 0, 0}}, {40, 2.0}});
    EXPECT_EQ(corner("EXTMIN"), (Point{-2, -2, 0}));
    EXPECT_EQ(corner("EXTMAX"), (Point{4, 2, 3}));
}

}  // namespace
}  // namespace quillhost::model
