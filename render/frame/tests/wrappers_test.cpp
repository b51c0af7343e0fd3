// The qel_ wrappers against a table of recording entries: each reaches its own slot with the
// caller's arguments and hands the entry's result back unchanged. One row per shape of entry:
// texts and buffers, names, points and reals, lists, the heap, the variadic entries.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <functional>
#include <string>

#include "render/frame/rnd.h"

namespace {

// What the last entry saw: its number and its arguments as text.
struct Seen {
    // No entry has the number -1, so a wrapper that reaches nothing fails the comparison.
    int entry = -1;
    std::string arguments;
};
// Global because the table holds plain function pointers: the lambdas below can capture nothing
// and report here.
Seen seen;

void saw(int entry, std::string arguments) {
    // Replaces the previous call, so only the last entry reached by a wrapper is visible.
    seen = {entry, std::move(arguments)};
}

std::string text_of(const char* text) {
    // A std::string must not be built from a null pointer, hence the substitute text.
    return text != nullptr ? text : "(null)";
}

HostFunctionTable recording_table() {
    // Entries without a recording lambda stay null.
    HostFunctionTable t{};
    t.qel_alertbox = [](const char* text) {
        saw(1, text_of(text));
        // Integer results are the entry number plus 10, here 1 + 10, so a result from the wrong
        // slot stands out.
        return 11;
    };
    t.qel_messagebox = [](const char* caption, const char* text, std::uint32_t type) {
        saw(2, text_of(caption) + " " + text_of(text) + " " + std::to_string(type));
        return 12;
    };
    t.qel_askstring = [](int spaces, const char* prompt, char* text, int size) {
        saw(4, std::to_string(spaces) + " " + text_of(prompt) + " " + std::to_string(size));
        // The caller's size bounds the write: "typed" and its terminator need 6 bytes, just what
        // the row passes.
        std::snprintf(text, static_cast<std::size_t>(size), "typed");
        return 14;
    };
    t.qel_printf = [](const char* format, va_list arguments) {
        char text[64];
        // Formatting here shows that the variadic arguments arrive whole: "%s=%d" with "n" and 3
        // becomes "n=3".
        std::vsnprintf(text, sizeof text, format, arguments);
        saw(12, text);
        return 22;
    };
    t.qel_ssentity = [](const HostName* set, std::int32_t index, HostName* entity) {
        saw(25, std::to_string(set[0]) + " " + std::to_string(index));
        // Written through the caller's pointer, which shows that the output argument is passed on.
        entity[0] = 77;
        return 35;
    };
    t.qel_tablefind = [](const char* table, const char* name, int flag) {
        saw(32, text_of(table) + " " + text_of(name) + " " + std::to_string(flag));
        // Static, since its address is returned and must outlive the call.
        static QelItem record{};
        return &record;
    };
    t.qel_dlg_tile_size = [](QelDialog dialog, const char* key, int* width, int* height) {
        saw(65, std::to_string(dialog) + " " + text_of(key));
        *width = 40;
        *height = 20;
        return 75;
    };
    t.qel_realtostr = [](double value, int mode, int precision, char* text, int size) {
        // std::to_string prints a double with six decimals, which is why the row expects
        // "1.500000".
        saw(66, std::to_string(value) + " " + std::to_string(mode) + " " +
                    std::to_string(precision) + " " + std::to_string(size));
        std::snprintf(text, static_cast<std::size_t>(size), "1.50");
        return 76;
    };
    t.qel_buildlist = [](int type, va_list arguments) {
        std::string words = std::to_string(type);
        // Each va_arg is its own statement to fix the reading order, and its type must match what
        // the row passes. The row's remaining arguments, 3 and 0, are not read.
        words += " " + text_of(va_arg(arguments, const char*));
        words += " " + std::to_string(va_arg(arguments, int));
        saw(80, words);
        static QelItem list{};
        return &list;
    };
    t.qel_distance = [](const double* a, const double* b) {
        saw(89, std::to_string(a[0]) + " " + std::to_string(b[0]));
        // Exactly representable in binary, so the row's multiplication by 10 and cast give 25
        // without rounding trouble.
        return 2.5;
    };
    t.qel_polarpoint = [](const double* point, double angle, double length, double* result) {
        // Takes the second coordinate, 2 in the row, so the point is seen to arrive as an array.
        saw(90,
            std::to_string(point[1]) + " " + std::to_string(angle) + " " + std::to_string(length));
        result[0] = 9.0;
    };
    // There is no result to hand back, so the recorded text is the only evidence of the call.
    t.qel_free = [](void* block) { saw(124, block != nullptr ? "block" : "null"); };
    t.qel_realloc = [](void* block, std::size_t size) {
        saw(125, std::string(block != nullptr ? "block " : "null ") + std::to_string(size));
        // Returns the same address, which lets the row compare pointers.
        return block;
    };
    t.qel_command = [](int type, va_list arguments) {
        // The type RV_STRING shows up as 5005 in the expected text.
        std::string words = std::to_string(type) + " " + text_of(va_arg(arguments, const char*));
        words += " " + std::to_string(va_arg(arguments, int));
        saw(161, words);
        return 171;
    };
    t.qel_malloc = [](std::size_t size) {
        saw(162, std::to_string(size));
        static char block[8];
        // The cast makes the lambda's return type void*, as the table's function pointer requires.
        return static_cast<void*>(block);
    };
    t.qel_strdup = [](const char* text) {
        saw(187, text_of(text));
        // A literal, so the result may be compared but neither written to nor freed.
        return const_cast<char*>("copy");
    };
    t.qel_memstatus = [](unsigned char* block) {
        saw(193, std::to_string(block[0]));
        return 203;
    };
    return t;
}

class WrapperTest : public ::testing::Test {
  protected:
    void SetUp() override {
        table_ = recording_table();
        // Binds the address of a member, which lives as long as the test; TearDown unbinds it
        // before the fixture is destroyed.
        rnd_bind_host_table(&table_);
        seen = {};
    }
    void TearDown() override { rnd_bind_host_table(nullptr); }
    HostFunctionTable table_;
};

TEST_F(WrapperTest, EachWrapperReachesItsEntryUnchanged) {
    // These locals are captured by reference and shared by the rows, so they must outlive the loop
    // that makes the calls.
    char buffer[16];
    HostName set[2] = {5, 0}, entity[2] = {};
    int width = 0, height = 0;
    double a[3] = {1, 2, 3}, b[3] = {4, 5, 6}, result[3] = {};
    unsigned char status[32] = {32};
    char block[4];
    struct Row {
        int entry;
        std::function<long long()> call;  // the wrapper's result as a number
        long long result;
        const char* arguments;
    } rows[] = {
        {1, [] { return qel_alertbox("look"); }, 11, "look"},
        {2, [] { return qel_messagebox("Render", "lost", 0x10); }, 12, "Render lost 16"},
        {4, [&] { return qel_askstring(1, "Name:", buffer, 6); }, 14, "1 Name: 6"},
        {12, [] { return qel_printf("%s=%d", "n", 3); }, 22, "n=3"},
        {25, [&] { return qel_ssentity(set, 2, entity) * 100 + entity[0]; }, 3577, "5 2"},
        {32, [] { return qel_tablefind("LAYER", "WALLS", 1) != nullptr ? 1 : 0; }, 1,
         "LAYER WALLS 1"},
        {65,
         [&] {
             return qel_dlg_tile_size(7, "swatch", &width, &height) * 10000 + width * 100 + height;
         },
         754020, "7 swatch"},
        {66, [&] { return qel_realtostr(1.5, 2, 2, buffer, 5); }, 76, "1.500000 2 2 5"},
        {80, [] { return qel_buildlist(RV_STRING, "oak", 62, 3, 0) != nullptr ? 1 : 0; }, 1,
         "5005 oak 62"},
        {89, [&] { return static_cast<long long>(qel_distance(a, b) * 10); }, 25,
         "1.000000 4.000000"},
        {90,
         [&] {
             qel_polarpoint(a, 0.5, 3.0, result);
             // The 9.0 stored by the entry comes back as 9, which proves that the caller's array
             // was written.
             return static_cast<long long>(result[0]);
         },
         9, "2.000000 0.500000 3.000000"},
        {124,
         [&] {
             qel_free(block);
             // qel_free returns nothing; this 0 is the row's own, and the real check is the
             // recorded "block".
             return 0;
         },
         0, "block"},
        {125, [&] { return qel_realloc(block, 12) == block ? 1 : 0; }, 1, "block 12"},
        {161, [] { return qel_command(RV_STRING, "_.UNDO", 0); }, 171, "5005 _.UNDO 0"},
        {162, [] { return qel_malloc(24) != nullptr ? 1 : 0; }, 1, "24"},
        {187, [] { return std::strcmp(qel_strdup("oak"), "copy") == 0 ? 1 : 0; }, 1, "oak"},
        {193, [&] { return qel_memstatus(status); }, 203, "32"},
    };
    for (const Row& row : rows) {
        // Cleared for each row, so that a wrapper that calls nothing cannot pass on the previous
        // row's record.
        seen = {};
        EXPECT_EQ(row.call(), row.result) << "entry " << row.entry;
        EXPECT_EQ(seen.entry, row.entry);
        // Compares contents, since the left side is a std::string.
        EXPECT_EQ(seen.arguments, row.arguments) << "entry " << row.entry;
    }
    // Rows run in order, so the "typed" of entry 4 has been overwritten by entry 66, whose size of
    // 5 just fits "1.50" and its terminator.
    EXPECT_STREQ(buffer, "1.50");  // the entry's text, within the caller's size
}

TEST(ScratchFaceFile, NameFollowsTheConfiguredFolder) {
    // A backslash is added unless the folder already ends in one. A trailing slash does not count,
    // so "/tmp/session/" ends up with both separators.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\faces", "C:\\faces\\$face.$db"},
        {"C:\\faces\\", "C:\\faces\\$face.$db"},
        {"/tmp/session/", "/tmp/session/\\$face.$db"},
        {"", "\\$face.$db"},  // unset: the root of the current drive
    };
    for (const auto& [folder, name] : cases) {
        EXPECT_EQ(rnd_scratch_face_name(folder), name) << folder;
    }
}

}  // namespace
