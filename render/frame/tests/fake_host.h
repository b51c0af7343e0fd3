// A host function table for the frame's tests: the entries the frame calls, answered from one
// scriptable state, with every call the tests look at recorded.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/frame/rnd.h"

struct FakeHostVariable {
    int type = RV_SHORT;  // RV_SHORT, RV_LONG or RV_STRING
    int value = 0;
    std::string text;
};

struct FakeRenderStateCall {
    int entry;  // 119 begin or 120 set
    std::array<unsigned char, kRenderStateRecordSize> record;
};

struct FakeHost {
    // Scripted answers.
    bool refuse_malloc = false;
    std::uint32_t available[2] = {1u << 30, 0};  // memory status words at bytes 12 and 20
    std::int32_t capability = -1;                // entry 114's first word
    std::uint16_t render_state_answer = 0;       // word 6 of every 119 and 120 record
    std::vector<int> break_answers;              // entry 112's answers, then 0
    std::map<std::string, FakeHostVariable> variables;

    // What the library did.
    std::set<void*> blocks;  // host blocks held
    std::vector<std::string> printed;
    std::vector<std::string> alerts;
    std::vector<std::string> boxes;  // entry 2: "CAPTION: TEXT TYPE"
    std::vector<FakeRenderStateCall> render_state_calls;
    std::vector<std::string> getvar_names;
    int break_polls = 0;
    int function_code = -1;               // entry 150
    QelItem* call_arguments = nullptr;    // entry 151
    std::vector<std::string> commands;    // entry 161: the words, blank-separated
    std::vector<std::string> menus;       // entry 108
    std::vector<std::string> answers;     // entries 139-148: "quiet", "nil", "true"
    std::vector<std::string> returned;    // entry 139: the strings of the list returned
    std::set<std::string> table_records;  // entry 32 finds "TABLE/NAME"; 31 walks them
    std::map<std::string, std::pair<int, int>> record_flags;  // "TABLE/NAME": groups 70 and 62
    std::map<std::string, std::string> environment;           // entry 91
    std::map<std::string, std::string> located;               // entry 92: name to path
    // Entities by the first word of their name: their (group, text) items, the string groups
    // read by entries 36 and 37 and changed by 38.
    std::map<int, std::vector<std::pair<int, std::string>>> entities;
    std::vector<int> selection;  // entries 25 and 27: the set's entities, in order
    std::vector<int> deleted;    // entry 33
    std::vector<std::string>
        ssget;  // entry 20: its mode, then the filter's strings, blank-separated
    int ssget_answer = RTNORM;
    std::vector<std::string> modified;    // entry 38: the strings of each list, blank-separated
    std::vector<std::vector<int>> made;   // entry 39: the codes of each list
    std::vector<std::string> made_texts;  // entry 39: its strings, blank-separated

    std::string printed_text() const;
};

// The state behind the table; reset and bound to the calling thread by FakeHostTest.
FakeHost& fake_host();
const HostFunctionTable* fake_host_table();

// Binds the fake table to the test's thread with the frame's state as after a load, and checks
// at the end that the library gave back every host block it took.
class FakeHostTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    FakeHost& host() { return fake_host(); }
};

// FakeHostTest with render.xmx open, for the routines that print its messages or read its
// character table.
class MessageFileHostTest : public FakeHostTest {
  protected:
    void SetUp() override;
    void TearDown() override;
};
