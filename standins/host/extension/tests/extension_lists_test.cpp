// Result lists between the host model and an extension: group lists and LISP values into
// QelItem chains of the extension heap and back, and qel_buildlist's argument lists.
#include <gtest/gtest.h>

#include <cstdarg>

#include "standins/host/extension/extension_lists.h"

namespace {

using quillhost::ExtensionHeap;
using quillhost::model::EntityRef;
using quillhost::model::GroupList;
using quillhost::model::LispValue;
using quillhost::model::Point;

QelItem* arguments_list(ExtensionHeap& heap, int type, ...) {
    va_list arguments;
    va_start(arguments, type);
    QelItem* list = quillhost::list_of_arguments(heap, type, arguments);
    va_end(arguments);
    return list;
}

TEST(ExtensionLists, GroupListsRoundTrip) {
    ExtensionHeap heap;
    const GroupList groups{
        {-1, EntityRef{4}},
        {0, std::string("CIRCLE")},
        {8, std::string("WALLS")},
        {10, Point{1, 2, 3}},
        {40, 2.5},
        {62, std::int32_t{7}},
        {90, std::int32_t{100000}},
        {-3, std::monostate{}},
        {1001, std::string("APP")},
        {1070, std::int32_t{-4}},
        {1004, std::string("\x00\xff\x01", 3)},
    };
    QelItem* list = quillhost::list_of_groups(heap, groups);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->next->type, 0);
    EXPECT_EQ(quillhost::groups_of_list(list), groups);
    // Binary groups hold their bytes as a binary value, not a text.
    const QelItem* binary = list;
    while (binary->next != nullptr) binary = binary->next;
    EXPECT_EQ(binary->value.binary.length, 3);
    EXPECT_EQ(binary->value.binary.bytes[1], '\xff');
    quillhost::free_list(heap, list);
    EXPECT_EQ(heap.held_count(), 0u);
    EXPECT_TRUE(heap.faults().empty());
}

TEST(ExtensionLists, LispValuesRoundTrip) {
    ExtensionHeap heap;
    const LispValue values[] = {
        LispValue::nil(),
        LispValue::truth(),
        LispValue::of_integer(70000),
        LispValue::of_string("oak"),
        LispValue::list({LispValue::of_integer(1), LispValue::of_string("a")}),
        LispValue::list({LispValue::of_integer(62), LispValue::of_integer(3)}, true),
        LispValue::of_point({1, 2, 3}),
    };
    for (const LispValue& value : values) {
        QelItem* list = quillhost::list_of_lisp(heap, {value});
        EXPECT_EQ(quillhost::lisp_of_list(list), value) << quillhost::model::print_lisp(value);
        quillhost::free_list(heap, list);
    }
    EXPECT_EQ(heap.held_count(), 0u);
}

TEST(ExtensionLists, ArgumentListsOfBuildlist) {
    ExtensionHeap heap;
    const double point2d[2] = {5, 6};
    QelItem* list = arguments_list(heap, RV_GROUP0, "LINE", 8, "0", RV_POINT2D, point2d, 40, 1.5,
                                   RV_SHORT, 3, -3, 1001, "APP", 0);
    const auto groups = quillhost::groups_of_list(list);
    EXPECT_FALSE(groups.has_value());  // value types are no data list
    std::vector<int> types;
    for (const QelItem* item = list; item != nullptr; item = item->next)
        types.push_back(item->type);
    EXPECT_EQ(types, (std::vector<int>{0, 8, RV_POINT2D, 40, RV_SHORT, -3, 1001}));
    EXPECT_EQ(list->next->next->value.point[2], 0.0);  // a 2-D point's z
    quillhost::free_list(heap, list);

    // A binary group takes its bytes from a QelBinary.
    char bytes[] = {'\x01', '\x00', '\x7f'};
    const QelBinary binary{3, bytes};
    list = arguments_list(heap, 1004, &binary, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(quillhost::groups_of_list(list),
              (GroupList{{1004, std::string("\x01\x00\x7f", 3)}}));
    quillhost::free_list(heap, list);

    // No such type: what was built is released.
    EXPECT_EQ(arguments_list(heap, 8, "0", 5012, 1, 0), nullptr);
    EXPECT_EQ(heap.held_count(), 0u);
}

}  // namespace
