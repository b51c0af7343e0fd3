// The members of the drawing database against the scripted host: walking and picking entities,
// data lists over several batches with extended data, changing and making entities, selection
// sets (modes, points, filters, the host's questions), tables, application names, snaps and
// intersections.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "hostlink/qel.h"
#include "hostlink/qlk_area.h"
#include "standins/host/link/tests/in_process_host.h"

namespace quillhost {
namespace {

using EntityTest = testing::InProcessLinkTest;

// The bare code, being below 5000, makes write_slot send the value as a group instead of a plain
// string.
HostValue group(int code, std::string text) {
    HostValue value = HostValue::make_group(code);
    value.text = std::move(text);
    return value;
}

// All three coordinates matter, since points in groups travel with z even when it is 0.
HostValue group_point(int code, double x, double y, double z) {
    HostValue value = HostValue::make_group(code);
    value.point = {x, y, z};
    return value;
}

HostValue group_real(int code, double real) {
    HostValue value = HostValue::make_group(code);
    value.real = real;
    return value;
}

// Covers the three ways to reach an entity: stepping from another one, asking for the last one and
// picking. An answer stays set for its request number until it is replaced, so several calls can
// share one.
TEST_F(EntityTest, WalkingAndPickingEntities) {
    start_link();
    const std::int32_t first[2] = {1, 2};
    std::int32_t next[2] = {9, 9};
    answer(30, {4, {HostValue::make_name(RV_ENTITY, 3, 4)}});
    EXPECT_EQ(qel_nextentity(first, next), RTNORM);
    EXPECT_EQ(next[0], 3);
    // Without a starting entity the request goes out with slot 0 empty, which asks for the first
    // entity of the drawing.
    EXPECT_EQ(qel_nextentity(nullptr, next), RTNORM);
    EXPECT_EQ(qlk::slot_type(sent_, 0), qlk::kSlotEnd);
    // Status 4 with no values means the host accepted the request but has nothing to return. The
    // output still held 3 from the call before, so the zero shows that it is cleared.
    answer(39, {4, {}});
    EXPECT_EQ(qel_lastentity(next), RTFAULT);  // an empty drawing
    EXPECT_EQ(next[0], 0);

    std::int32_t entity[2] = {};
    double point[3] = {};
    // A pick answers with two values, the entity and the point where it was picked, and each goes
    // to its own output.
    answer(32, {4, {HostValue::make_name(RV_ENTITY, 5, 6), HostValue::make_point(1, 2, 0)}});
    EXPECT_EQ(qel_pickentity("Pick: ", entity, point), RTNORM);
    EXPECT_EQ(entity[1], 6);
    EXPECT_EQ(point[1], 2.0);
    EXPECT_EQ(qlk::slot_type(sent_, 3), qlk::kSlotEnd);
    // A string in place of the entity means the user typed a keyword. The call reports only
    // RTKWORD, and the text is fetched with qel_lastkeyword.
    answer(32, {4, {HostValue::make_string("Exit")}});
    EXPECT_EQ(qel_pickentity("Pick: ", entity, point), RTKWORD);
    char keyword[8];
    EXPECT_EQ(qel_lastkeyword(keyword, sizeof keyword), RTNORM);
    EXPECT_STREQ(keyword, "Exit");
    // Status 13 is the user's cancel. The prompt is null here and the result still comes from the
    // host's answer.
    answer(32, {13, {}});
    EXPECT_EQ(qel_pickentity(nullptr, entity, point), RTCANCEL);
}

TEST_F(EntityTest, NestedPicksGiveTheTransformAndTheContainers) {
    start_link();
    std::int32_t entity[2] = {};
    double point[3] = {};
    double matrix[4][3] = {};
    QelItem* containers = nullptr;
    // The order of the reply carries the meaning: the entity, the picked point, three axes, the
    // origin, then the containers from the innermost outwards.
    answer(65,
           {4,
            {HostValue::make_name(RV_ENTITY, 7, 8), HostValue::make_point(1, 1, 0),
             HostValue::make_point(3, 0, 0), HostValue::make_point(0, 3, 0),
             HostValue::make_point(0, 0, 3), HostValue::make_point(10, 0, 0),
             HostValue::make_name(RV_ENTITY, 20, 21), HostValue::make_name(RV_ENTITY, 30, 31)}});
    ASSERT_EQ(qel_picknested("Pick: ", entity, point, matrix, &containers), RTNORM);
    // The four points after the pick fill the rows of the matrix: (3,0,0) becomes row 0 and the
    // origin (10,0,0) becomes row 3.
    EXPECT_EQ(matrix[0][0], 3.0);
    EXPECT_EQ(matrix[3][0], 10.0);
    ASSERT_NE(containers, nullptr);
    // Containers come back as group -1 items, although the host sent them as plain entity names.
    EXPECT_EQ(containers->type, -1);
    ASSERT_NE(containers->next, nullptr);
    EXPECT_EQ(containers->next->value.name[0], 30);  // the outermost last
    // The container list belongs to the caller, who has to free it before the next call overwrites
    // the pointer.
    qel_freelist(containers);

    // An entity that is not nested answers with two values only. The list pointer must then become
    // null and the matrix the identity: [2][2] was 3 from the first pick, so reading 1 shows that
    // it was rewritten.
    answer(65, {4, {HostValue::make_name(RV_ENTITY, 7, 8), HostValue::make_point(1, 1, 0)}});
    ASSERT_EQ(qel_picknested("Pick: ", entity, point, matrix, &containers), RTNORM);
    EXPECT_EQ(containers, nullptr);
    EXPECT_EQ(matrix[2][2], 1.0);
    EXPECT_EQ(matrix[3][2], 0.0);
    answer(65, {7, {}});
    EXPECT_EQ(qel_picknested("Pick: ", entity, point, matrix, &containers), RTREJECT);
}

TEST_F(EntityTest, EntgetxReadsSeveralBatchesWithExtendedData) {
    start_link();
    // The entity data is 32 items long: three to start, 25 reals at indexes 3 to 27, then the
    // marker -3 at index 28 and three items of extended data.
    HostList data = {HostValue::make_name(RV_ENTITY, 40, 41), group(0, "LINE"), group(8, "0")};
    for (int i = 0; i < 25; ++i) data.push_back(group_real(40, i));
    data.push_back(HostValue::make_group(-3));
    data.push_back(group(1001, "QUILLAPP"));
    // A long text among the extended data takes up far more room than a number, which adds to the
    // pressure on the batches.
    data.push_back(group(1000, std::string(300, 'x')));
    data.push_back(group_point(1010, 1, 2, 3));
    answer(28, {4, data});
    const std::int32_t entity[2] = {40, 41};
    // The 0 ends the argument list of qel_buildlist. The resulting list names the applications
    // whose extended data is wanted.
    QelItem* apps = qel_buildlist(1001, "QUILLAPP", 0);
    QelItem* list = qel_entgetx(entity, apps);
    ASSERT_NE(list, nullptr);
    // The request holds the entity and the application filter and nothing else, however many
    // batches the answer needs.
    EXPECT_EQ(sent_values_,
              (HostList{HostValue::make_name(RV_ENTITY, 40, 41), group(1001, "QUILLAPP")}));
    std::vector<int> groups;
    for (const QelItem* item = list; item != nullptr; item = item->next)
        groups.push_back(item->type);
    ASSERT_EQ(groups.size(), 3u + 25 + 4);
    // The leading entity name reaches the program as group -1, as it would in any entity list,
    // while its two numbers stay the same.
    EXPECT_EQ(groups[0], -1);
    EXPECT_EQ(list->value.name[0], 40);
    EXPECT_EQ(groups[28], -3);
    const QelItem* last = list;
    while (last->next != nullptr) last = last->next;
    // Checking the last item and its z shows that nothing was dropped or shifted where one batch
    // ends and the next begins.
    EXPECT_EQ(last->type, 1010);
    EXPECT_EQ(last->value.point[2], 3.0);
    qel_freelist(list);
    qel_freelist(apps);

    answer(28, {4, {}});
    EXPECT_EQ(qel_entget(entity), nullptr);  // an erased entity: empty slot 0
    // A refused request gives null just as an erased entity does, and the printed line is what
    // tells a user about it.
    answer(28, {5, {}});
    EXPECT_EQ(qel_entget(entity), nullptr);
    EXPECT_TRUE(printed("Quillmark rejected function"));
}

TEST_F(EntityTest, ChangingMakingAndErasingEntities) {
    start_link();
    // The list ends at a 0, so group 0 cannot be written as a plain 0 and RV_GROUP0 takes its
    // place. The temporary array lives only until the end of this statement.
    QelItem* data =
        qel_buildlist(RV_GROUP0, "CIRCLE", 10, std::array<double, 3>{1, 2, 0}.data(), 40, 2.0, 0);
    // The host answers a change with a short used as a truth value: 1 becomes RTNORM and 0
    // RTREJECT, both under the same status 4.
    answer(36, {4, {HostValue::make_short(1)}});
    EXPECT_EQ(qel_entmod(data), RTNORM);
    // One value for each list item: the type, the centre and the radius.
    EXPECT_EQ(sent_values_.size(), 3u);
    answer(36, {4, {HostValue::make_short(0)}});
    EXPECT_EQ(qel_entmod(data), RTREJECT);

    struct MakeCase {
        HostReply reply;
        int status;
    };
    // For making an entity the type of the answer decides. A short is a truth value, a string is
    // the name of a finished block and gives RTKWORD, a real fits neither and gives RTFAULT, and a
    // cancel overrides them all.
    const MakeCase cases[] = {
        {{4, {HostValue::make_short(1)}}, RTNORM},
        {{4, {HostValue::make_short(0)}}, RTREJECT},
        {{4, {HostValue::make_string("*U3")}}, RTKWORD},
        {{4, {HostValue::make_real(1)}}, RTFAULT},
        {{13, {}}, RTCANCEL},
    };
    for (const MakeCase& c : cases) {
        answer(60, c.reply);
        EXPECT_EQ(qel_entmake(data), c.status);
    }
    answer(60, {4, {HostValue::make_string("*U3")}});
    // Null data sends an empty request, and the host replies with a block name. As with picks, the
    // name waits in qel_lastkeyword.
    ASSERT_EQ(qel_entmake(nullptr), RTKWORD);
    EXPECT_TRUE(sent_values_.empty());
    char block[8];
    EXPECT_EQ(qel_lastkeyword(block, sizeof block), RTNORM);
    EXPECT_STREQ(block, "*U3");
    qel_freelist(data);

    const std::int32_t entity[2] = {5, 6};
    answer(31, {4, {HostValue::make_name(RV_ENTITY, 5, 6)}});
    EXPECT_EQ(qel_entsend(entity), RTNORM);
    EXPECT_EQ(qlk::load_i32(sent_, qlk::value_offset(0)), 5);
    // The lower-level call returns -1 when the status is good but no entity comes back.
    answer(31, {4, {}});
    EXPECT_EQ(qlk_entity_request(entity, 31), -1);
    answer(31, {5, {}});
    EXPECT_EQ(qel_entsend(entity), RTREJECT);
}

// One row of the mode table. The test turns 1 and 2 into the first and second corner and 3 into a
// point list. slot0 is looked at only in rows that expect RTNORM, so the 0 in the other rows has
// no meaning.
struct ModeCase {
    const char* mode;
    int points;  // 0 none, 1 one, 2 two, 3 a list of three
    int status;
    int slot0;  // the short sent, or -1 for a string
};

// A mode of one or two letters is packed into a short with the first letter in the low byte: C is
// 0x43 and P is 0x50, so CP becomes 0x5043. Lower case is folded, and modes with modifiers travel
// as strings. Window modes need two corners, while polygons and fences take a list.
const ModeCase kModes[] = {
    {"_W", 2, RTNORM, 'W'},     {"_W", 1, RTFAULT, 0},     {"_CP", 3, RTNORM, 0x5043},
    {"_WP", 3, RTNORM, 0x5057}, {"_F", 3, RTNORM, 'F'},    {"_CP", 2, RTFAULT, 0},
    {"_A", 0, RTFAULT, 0},      {nullptr, 0, RTNORM, '?'}, {"_", 1, RTNORM, '.'},
    {"_X", 0, RTNORM, 'X'},     {"_X", 1, RTFAULT, 0},     {"_:$", 0, RTNORM, -1},
    {"_+A", 0, RTNORM, -1},     {"_+CP", 0, RTFAULT, 0},   {"_L", 0, RTNORM, 'L'},
    {"_WQ", 2, RTFAULT, 0},     {"_c", 2, RTNORM, 'C'},    {"_+W+A", 0, RTNORM, -1},
};

TEST_F(EntityTest, SelectionModesMapToTheirRequest) {
    start_link();
    std::vector<int> errnos;
    // Request 5 sets a system variable. Here it catches the error numbers that the link reports on
    // failure, read as a short from byte 4 of the area, and accepts them so the call can finish.
    session_.set_answer(5, [&errnos](const HostRequest& request) {
        errnos.push_back(qlk::load_i16(request.area, 4));
        return HostReply{4, {}};
    });
    const double a[3] = {0, 0, 0}, b[3] = {4, 4, 0}, c[3] = {4, 0, 0};
    // The last point is 2D on purpose, to show that each point keeps its own slot type in the
    // request.
    QelItem* polygon = qel_buildlist(RV_POINT3D, a, RV_POINT3D, b, RV_POINT2D, c, 0);
    for (const ModeCase& m : kModes) {
        SCOPED_TRACE(m.mode != nullptr ? m.mode : "(none)");
        QelSsPoints points;
        if (m.points >= 1 && m.points <= 2) points.first = a;
        if (m.points == 2) points.second = b;
        if (m.points == 3) points.list = polygon;
        // Clears the request of the previous row, so that a mode that fails to send anything
        // cannot pass on old data.
        std::fill(sent_.begin(), sent_.end(), 0);
        answer(25, {4, {HostValue::make_name(RV_PICKSET, 1, 77)}});
        std::int32_t set[2] = {};
        // Emptied for each row, so that after the loop only the final failing call contributes to
        // the list.
        errnos.clear();
        EXPECT_EQ(qel_ssget(m.mode, &points, nullptr, nullptr, set), m.status);
        // Rows that expect a failure stop here, because there is no request worth checking.
        if (m.status != RTNORM) continue;
        EXPECT_EQ(set[1], 77);
        if (m.slot0 >= 0) {
            EXPECT_EQ(qlk::slot_type(sent_, 0), qlk::kSlotShort);
            EXPECT_EQ(static_cast<std::uint16_t>(qlk::load_i16(sent_, qlk::value_offset(0))),
                      m.slot0);
        } else {
            EXPECT_EQ(qlk::slot_type(sent_, 0), qlk::kSlotString);
        }
        // The mode is in slot 0 and the corners are in 1 and 2, so slot 2 must start with the 4.0
        // of the second corner.
        if (m.points == 2) {
            EXPECT_EQ(qlk::load_real(sent_, qlk::value_offset(2)), 4.0);
        }
        // The mode and three points fill slots 0 to 3, and the empty slot 4 ends the list.
        if (m.points == 3) {
            EXPECT_EQ(qlk::slot_type(sent_, 3), qlk::kSlotPoint2D);
            EXPECT_EQ(qlk::slot_type(sent_, 4), qlk::kSlotEnd);
        }
    }
    qel_freelist(polygon);
    // The same bad mode as in the table, now with every pointer null. It leaves exactly one error
    // number, 98.
    EXPECT_EQ(qel_ssget("_A", nullptr, nullptr, nullptr, nullptr), RTFAULT);
    EXPECT_EQ(errnos, std::vector<int>{98});
    EXPECT_TRUE(printed("bad point argument"));
    EXPECT_TRUE(printed("bad point list"));
}

TEST_F(EntityTest, SelectionPromptsKeywordsFiltersAndQuestions) {
    start_link();
    QelSsPoints prompts;
    prompts.prompts[0] = "Add: ";
    prompts.prompts[1] = "Remove: ";
    answer(25, {4, {HostValue::make_name(RV_PICKSET, 1, 2)}});
    std::int32_t set[2] = {};
    // The $ modifier announces prompts of the program's own, and the two texts follow the mode in
    // slots 1 and 2.
    ASSERT_EQ(qel_ssget("_:$", &prompts, nullptr, nullptr, set), RTNORM);
    EXPECT_EQ(qlk::read_string(sent_, qlk::value_offset(0)).value_or(""), ":$");
    EXPECT_EQ(qlk::read_string(sent_, qlk::value_offset(1)).value_or(""), "Add: ");
    EXPECT_EQ(qlk::read_string(sent_, qlk::value_offset(2)).value_or(""), "Remove: ");
    // The modifier and its argument must agree. Prompts without $ and keywords without K both
    // fail, although request 25 still has a good answer set.
    EXPECT_EQ(qel_ssget("_:?", &prompts, nullptr, nullptr, set), RTFAULT);  // no '$'
    EXPECT_EQ(qel_ssget("_:$", nullptr, "Keep", nullptr, set), RTFAULT);    // no 'K'

    QelItem* filter = qel_buildlist(RV_GROUP0, "LINE", 8, "WALLS", 0);
    // Status 26 means the host has a question before it can finish the selection. The link must
    // send request 99 in reply, and the final set arrives in the answer to that one.
    answer(25, {26, {HostValue::make_short(1), HostValue::make_string("Which?")}});
    int questions = 0;
    session_.set_answer(99, [&questions](const HostRequest& request) {
        ++questions;
        EXPECT_EQ(qlk::slot_type(request.area, 0), qlk::kSlotEnd);
        return HostReply{4, {HostValue::make_name(RV_PICKSET, 1, 3)}};
    });
    // Slots 1 and 2 stay reserved for points even when there are none, so the filter starts at
    // slot 3. Its first word is that of group 0, not of RV_GROUP0.
    ASSERT_EQ(qel_ssget(nullptr, nullptr, nullptr, filter, set), RTNORM);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(set[1], 3);
    EXPECT_EQ(qlk::slot_type(sent_, 3), static_cast<std::int16_t>(qlk::group_word(0)));
    qel_freelist(filter);
    answer(25, {13, {}});
    // The set answer is a cancel, so RTFAULT shows that the missing points decide the result. The
    // next call needs no points and does get the cancel.
    EXPECT_EQ(qel_ssget("_W", nullptr, nullptr, nullptr, set), RTFAULT);  // W needs points
    EXPECT_EQ(qel_ssget(nullptr, nullptr, nullptr, nullptr, set), RTCANCEL);
}

TEST_F(EntityTest, ASelectionOverSeveralBatchesReachesTheHostWhole) {
    start_link();
    QelItem* fence = nullptr;
    // Each point is put in front of the list, so it runs from i = 29 down to 0 and the host sees
    // (0,0,0) last.
    for (int i = 0; i < 30; ++i) {
        const double p[3] = {double(i), double(i % 2), 0};
        QelItem* item = qel_buildlist(RV_POINT3D, p, 0);
        item->next = fence;
        fence = item;
    }
    QelItem* filter = qel_buildlist(RV_GROUP0, "LINE", 8, "WALLS", 0);
    answer(25, {4, {HostValue::make_name(RV_PICKSET, 1, 5)}});
    QelSsPoints points;
    points.list = fence;
    std::int32_t set[2] = {};
    ASSERT_EQ(qel_ssget("_F", &points, nullptr, filter, set), RTNORM);
    EXPECT_EQ(set[1], 5);
    // The mode, 30 points and their end, two filter items and their end.
    ASSERT_EQ(sent_values_.size(), 1u + 30 + 1 + 2 + 1);
    EXPECT_EQ(sent_values_[0], HostValue::make_short('F'));
    // Index 0 is the mode and the points take 1 to 30, so the last one is the point made first.
    // The end marker follows at 31, and the filter's second item is at 33.
    EXPECT_EQ(sent_values_[30], HostValue::make_point(0, 0, 0));
    EXPECT_EQ(sent_values_[31].type, kEmptySlot);
    EXPECT_EQ(sent_values_[33].text, "WALLS");

    answer(25, {4, {HostValue::make_name(RV_PICKSET, 1, 6)}});
    // Without a mode or points the filter keeps its place: the two empty slots hold the positions
    // where corners would be.
    ASSERT_EQ(qel_ssget(nullptr, nullptr, nullptr, filter, set), RTNORM);
    EXPECT_EQ(sent_values_.size(), 1u + 2 + 2 + 1);  // '?', two empty point slots, the filter
    qel_freelist(filter);
    qel_freelist(fence);
}

TEST_F(EntityTest, ModesWithoutUnderscoreUseTheHostsWordsFetchedOnce) {
    start_link();
    int fetched = 0;
    // Request 91 fetches host texts by number. Just one number yields a word and the rest yield
    // empty texts, so only that word can match a mode.
    session_.set_answer(91, [&fetched](const HostRequest& request) {
        ++fetched;
        const int number = qlk::load_i16(request.area, 4);
        return HostReply{4, {HostValue::make_string(number == 42 ? "Fen" : "")}};
    });
    answer(25, {4, {HostValue::make_name(RV_PICKSET, 1, 2)}});
    const double a[3] = {0, 0, 0}, b[3] = {1, 1, 0};
    QelSsPoints points;
    points.first = a;
    points.second = b;
    std::int32_t set[2] = {};
    // The host's word "Fen" matches FEN without regard to case and is translated to the letter W
    // that the request needs.
    ASSERT_EQ(qel_ssget("FEN", &points, nullptr, nullptr, set), RTNORM);
    EXPECT_EQ(qlk::load_i16(sent_, qlk::value_offset(0)), 'W');
    EXPECT_EQ(qel_ssget("W", &points, nullptr, nullptr, set), RTFAULT);  // not a host word
    // The underscore skips the host's words, so the same letter that failed above is accepted
    // here.
    EXPECT_EQ(qel_ssget("_W", &points, nullptr, nullptr, set), RTNORM);
    // Three calls were made, but the words were loaded once, in 20 requests, and then kept.
    EXPECT_EQ(fetched, 20);
}

TEST_F(EntityTest, SelectionSetQueries) {
    start_link();
    const std::int32_t set[2] = {1, 9};
    const std::int32_t entity[2] = {4, 5};
    std::int32_t count = 0;
    // The count must come as a long. The same 12 sent as a short is refused below, so the type of
    // an answer matters as much as its value.
    answer(27, {4, {HostValue::make_long(12)}});
    EXPECT_EQ(qel_sscount(set, &count), RTNORM);
    EXPECT_EQ(count, 12);
    EXPECT_EQ(qlk::slot_type(sent_, 0), qlk::kSlotPickset);
    answer(27, {4, {HostValue::make_short(12)}});
    EXPECT_EQ(qel_sscount(set, &count), RTFAULT);
    EXPECT_EQ(qel_sscount(nullptr, &count), RTFAULT);
    EXPECT_TRUE(printed("bad selection set name"));

    std::int32_t got[2] = {};
    answer(26, {4, {HostValue::make_name(RV_ENTITY, 4, 5)}});
    // The index goes into slot 1 as a 32-bit number, behind the set's name.
    EXPECT_EQ(qel_ssentity(set, 3, got), RTNORM);
    EXPECT_EQ(qlk::load_i32(sent_, qlk::value_offset(1)), 3);
    EXPECT_EQ(got[1], 5);
    EXPECT_EQ(qel_ssentity(nullptr, 0, got), RTFAULT);
    EXPECT_TRUE(printed("bad argument type"));
    answer(33, {4, {HostValue::make_name(RV_PICKSET, 1, 10)}});
    // Without a set the host makes a new one. Slot 1 is then empty and the new set's name comes
    // back.
    EXPECT_EQ(qel_ssadd(entity, nullptr, got), RTNORM);
    EXPECT_EQ(qlk::slot_type(sent_, 1), qlk::kSlotEnd);
    EXPECT_EQ(got[1], 10);
    answer(24, {4, {}});
    EXPECT_EQ(qel_ssrelease(set), RTNORM);
    answer(24, {5, {}});
    EXPECT_EQ(qel_ssrelease(set), RTREJECT);
}

TEST_F(EntityTest, TablesApplicationsSnapsAndIntersections) {
    start_link();
    // A table record arrives as plain group values, and the link turns them into a list that the
    // caller must free.
    answer(49, {4, {group(0, "LAYER"), group(2, "WALLS"), HostValue::make_group(70)}});
    // The 1 asks to start again from the first record and travels as a short in slot 0.
    QelItem* record = qel_tablenext("LAYER", 1);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->next->value.string, "WALLS");
    EXPECT_EQ(qlk::load_i16(sent_, qlk::value_offset(0)), 1);
    qel_freelist(record);
    answer(49, {4, {}});
    EXPECT_EQ(qel_tablenext("LAYER", 0), nullptr);  // after the last record

    // Status 11 also delivers a result: the record is read as it would be under status 4.
    answer(50, {11, {group(0, "LTYPE"), group(2, "DASHED")}});
    record = qel_tablefind("LTYPE", "DASHED", 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(qlk::read_string(sent_, qlk::value_offset(2)).value_or(""), "DASHED");
    EXPECT_EQ(qlk::slot_type(sent_, 3), qlk::kSlotEnd);
    qel_freelist(record);
    // The answer for LTYPE is still set and holds a record, so the null here comes from the
    // 600-character name.
    EXPECT_EQ(qel_tablefind("LTYPE", std::string(600, 'd').c_str(), 0), nullptr);

    std::int32_t entity[2] = {};
    answer(228, {4, {HostValue::make_name(RV_ENTITY, 50, 51)}});
    EXPECT_EQ(qel_tableobject("STYLE", "STANDARD", entity), RTNORM);
    EXPECT_EQ(entity[0], 50);
    answer(228, {4, {}});
    EXPECT_EQ(qel_tableobject("STYLE", "NONE", entity), RTFAULT);

    // The host confirms an application name by sending a string back. An empty answer means the
    // name was not registered, even with status 4.
    answer(55, {4, {HostValue::make_string("QUILLAPP")}});
    EXPECT_EQ(qel_registerapp("QUILLAPP"), RTNORM);
    answer(55, {4, {}});
    EXPECT_EQ(qel_registerapp("QUILLAPP"), RTFAULT);

    const double point[3] = {1, 1, 0};
    double snapped[3] = {};
    // The answer is a point and a short that says whether a snap was found. With 0 the call fails
    // although a point came along.
    answer(21, {4, {HostValue::make_point(2, 2, 0), HostValue::make_short(1)}});
    EXPECT_EQ(qel_snappoint(point, "_END", snapped), RTNORM);
    EXPECT_EQ(snapped[0], 2.0);
    EXPECT_EQ(qlk::read_string(sent_, qlk::value_offset(1)).value_or(""), "_END");
    answer(21, {4, {HostValue::make_point(2, 2, 0), HostValue::make_short(0)}});
    EXPECT_EQ(qel_snappoint(point, "_END", snapped), RTFAULT);

    const double a[3] = {0, 0, 0}, b[3] = {2, 2, 0}, c[3] = {0, 2, 0}, d[3] = {2, 0, 0};
    double crossing[3] = {};
    answer(47, {4, {HostValue::make_point(1, 1, 0)}});
    EXPECT_EQ(qel_intersect(a, b, c, d, 1, crossing), RTNORM);
    EXPECT_EQ(crossing[1], 1.0);
    // Four points fill slots 0 to 3, so the flag is in slot 4.
    EXPECT_EQ(qlk::load_i16(sent_, qlk::value_offset(4)), 1);
    answer(47, {4, {}});
    EXPECT_EQ(qel_intersect(a, b, c, d, 1, crossing), RTFAULT);  // parallel or apart
}

}  // namespace
}  // namespace quillhost
