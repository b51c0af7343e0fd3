// Result lists: building from argument pairs, group kinds, releasing, allocation failures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "hostlink/qel.h"
#include "hostlink/qlk_heap.h"
#include "hostlink/tests/scripted_host.h"
#include "platform/ui_script.h"

namespace qlk::testing {
namespace {

using ListTest = LinkTest;

// Checks how qel_buildlist turns its variable arguments into a linked list of items, which kind
// qel_groupkind gives a group, and what qel_freelist and failed allocations do. The list tests run
// on LinkTest, whose scripted host records printed errors for comparison with printed_error. The
// last test puts counting_allocate in place of the library's allocator and restarts its count
// before each build.
std::string printed_error(const std::string& text) {
    return "Application  ERROR: " + text + "\n";
}

TEST_F(ListTest, BuildsEveryKindAndReleasesIt) {
    const double point[3] = {1.5, 2.5, 3.5};
    const std::int32_t name[2] = {7, 9};
    char bytes[] = {1, 0, 2};
    const QelBinary binary{3, bytes};
    // Types and values alternate, but RV_LISTBEGIN, RV_LISTEND and -3 take no value, so the 1001
    // right after -3 is already the next type.
    QelItem* list =
        qel_buildlist(RV_STRING, "a", RV_GROUP0, "b", RV_POINT3D, point, RV_ENTITY, name, RV_LONG,
                      std::int32_t{70000}, RV_SHORT, 12, RV_LISTBEGIN, RV_ANGLE, 1.0, RV_LISTEND,
                      -3, 1001, "APP", 1004, &binary, 10, point, 70, 5, 200, name, 0);
    ASSERT_NE(list, nullptr);
    // Two types change on the way in: RV_GROUP0 is stored as 0 and RV_ANGLE as RV_REAL.
    const int types[] = {RV_STRING,    0,       RV_POINT3D, RV_ENTITY, RV_LONG, RV_SHORT,
                         RV_LISTBEGIN, RV_REAL, RV_LISTEND, -3,        1001,    1004,
                         10,           70,      200};
    const QelItem* item = list;
    for (int type : types) {
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->type, type);
        item = item->next;
    }
    // The loop stops at a list that is too short; this catches one with extra items.
    EXPECT_EQ(item, nullptr);
    EXPECT_STREQ(list->value.string, "a");
    EXPECT_STREQ(list->next->value.string, "b");
    EXPECT_EQ(list->next->next->value.point[2], 3.5);
    const QelItem* binary_item = list;
    while (binary_item->type != 1004) binary_item = binary_item->next;
    // The 0 in the middle of the bytes shows that the length is carried along, not found by a
    // string scan.
    EXPECT_EQ(binary_item->value.binary.length, 3);
    EXPECT_EQ(std::memcmp(binary_item->value.binary.bytes, bytes, 3), 0);
    EXPECT_EQ(qel_freelist(list), RTNORM);
}

TEST_F(ListTest, EndsAtTheFirstEndingType) {
    EXPECT_EQ(qel_buildlist(0), nullptr);
    EXPECT_EQ(qel_buildlist(RTEMPTY), nullptr);
    // A negative RTEMPTY ends the list too, so the pair RV_REAL, 3.0 adds no item.
    QelItem* one = qel_buildlist(RV_REAL, 2.0, -RTEMPTY, RV_REAL, 3.0, 0);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->next, nullptr);
    qel_freelist(one);
}

// The number counts types and values alike, from 1: in the second call RV_STRING is 1, its text 2,
// RV_SHORT 3, its value 4 and 5011 is 5. The two good pairs before it do not save the call, which
// still returns null.
TEST_F(ListTest, RefusesATypeWithoutKindNamingTheArgument) {
    EXPECT_EQ(qel_buildlist(80, 1, 0), nullptr);
    EXPECT_EQ(qel_buildlist(RV_STRING, "x", RV_SHORT, 1, 5011, 0), nullptr);
    ASSERT_EQ(host.printed.size(), 2u);
    EXPECT_EQ(host.printed[0], printed_error("Invalid type in qel_buildlist() arg #1"));
    EXPECT_EQ(host.printed[1], printed_error("Invalid type in qel_buildlist() arg #5"));
}

// A group without a kind gives -99, such as 80, which qel_buildlist refuses above.
TEST(GroupKindOfList, FollowsItsTable) {
    const std::pair<int, int> cases[] = {
        {RV_GROUP0, 5}, {0, 5},    {8, 5},     {1071, 10}, {1001, 5},  {1004, 5},
        {-1, 6},        {-2, 6},   {-4, 5},    {10, 9},    {210, 9},   {40, 1},
        {140, 1},       {62, 3},   {70, 3},    {170, 3},   {280, 3},   {90, 10},
        {330, 6},       {80, -99}, {200, -99}, {150, -99}, {310, -99},
    };
    for (const auto& [group, kind] : cases) EXPECT_EQ(qel_groupkind(group), kind) << group;
}

TEST_F(ListTest, TheCallsArgumentListIsTheLibrarys) {
    EXPECT_EQ(qel_freelist(nullptr), RTNORM);
    link().call_args = qel_buildlist(RV_SHORT, 1, 0);
    EXPECT_EQ(qel_freelist(qel_callargs()), RTFAULT);
    EXPECT_NE(qel_callargs(), nullptr);  // released by the link, not here
}

// Fails every allocation from the `fail_from`-th on (counted from 1).
int allocations = 0;
int fail_from = 0;
// With fail_from at 3, calls 1 and 2 get memory, and call 3 and later ones get null.
void* counting_allocate(std::size_t size) {
    return ++allocations >= fail_from ? nullptr : std::malloc(size);
}

TEST_F(ListTest, AllocationFailuresShowTheirBoxAndLeaveNothing) {
    set_allocate(counting_allocate);
    allocations = 0;
    fail_from = 1;
    // The answers stand in the order of the two calls below, the item first and then the string.
    const std::vector<std::string> answers = {"answer IDOK Insufficient memory for result buffer.",
                                              "answer IDOK Insufficient string space."};
    ASSERT_EQ(platform::install_ui_script(answers), platform::Win32Error::kSuccess);
    EXPECT_EQ(qel_newitem(RV_REAL), nullptr);
    EXPECT_EQ(qel_stralloc(10), nullptr);
    EXPECT_EQ(
        platform::ui_log(),
        (std::vector<std::string>{
            "box \"QEL Error Aborting\" \"Insufficient memory for result buffer.\" 0x0 -> IDOK",
            "box \"QEL Error Aborting\" \"Insufficient string space.\" 0x0 -> IDOK"}));

    // Each later allocation of a three-item build fails in turn; nothing built is left behind
    // (the sanitizer's leak check), and the last run succeeds. The boxes of the failed runs
    // answer by themselves.
    platform::remove_ui_script();
    for (fail_from = 1;; ++fail_from) {
        allocations = 0;
        QelItem* list = qel_buildlist(RV_STRING, "a", RV_STRING, "b", RV_REAL, 1.0, 0);
        if (list != nullptr) {
            // Three items and two string copies take five allocations, so the first run to succeed
            // is the one in which only a sixth would fail.
            EXPECT_EQ(fail_from, 6);
            qel_freelist(list);
            break;
        }
    }
    set_allocate(nullptr);
}

}  // namespace
}  // namespace qlk::testing
