// The request cycle against a scripted host: the start-up handshake, defining functions,
// results in batches and long strings, calls with arguments, the host codes served inside any
// wait, and the link's end. Transcripts check the area's bytes at chosen hand-overs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "hostlink/qel.h"
#include "hostlink/qlk_heap.h"
#include "hostlink/tests/scripted_host.h"
#include "platform/ui_script.h"

namespace qlk::testing {
namespace {

using CycleTest = LinkTest;

// One expected run of bytes of a transcript: `bytes` at area offset `offset`.
struct Bytes {
    // Counted from the start of the area: the request code is at 0, slot 0 at 2, slot 1 at 28,
    // slot 2 at 54 and slot 3 at 80, each value two bytes further on.
    std::size_t offset;
    std::vector<std::uint8_t> bytes;
};

// Only the listed runs are compared. Bytes outside them may hold anything, such as leftovers of an
// earlier answer, so a table must list every byte that matters to its test.
void expect_transcript(const AreaBytes& area, const std::vector<Bytes>& table) {
    for (const Bytes& run : table) {
        for (std::size_t i = 0; i < run.bytes.size(); ++i) {
            EXPECT_EQ(area[run.offset + i], run.bytes[i]) << "area offset " << run.offset + i;
        }
    }
}

std::vector<std::uint8_t> text_bytes(const std::string& text) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    // The zero is part of the expected run, so a string sent without its end fails the comparison.
    bytes.push_back(0);
    return bytes;
}

std::string long_text(std::size_t length) {
    std::string text(length, ' ');
    // The period of 26 does not divide the chunk size of 495, so the chunks of a long text start
    // with different letters: 'a', then 'b' at 495, then 'c' at 990. A chunk that is repeated or
    // sent out of order is noticed.
    for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i % 26);
    return text;
}

// Queues the steps of a successful qel_init: the first answer with the host version and the
// path, then one character-table batch (entries for 'a' to 'p') before the answer 4.
void script_init(ScriptedHost& host, const std::string& path) {
    host.then([path](Area area) {
        EXPECT_EQ(code(area), -1);
        answer_first_contact(area, path);
    });
    host.then([](Area area) {
        EXPECT_EQ(code(area), 103);
        EXPECT_EQ(load_i16(area, value_offset(0)), 13);
        // 18 announces a batch of the table, which overwrites the area from offset 2 with entries
        // of 8 bytes: character, flags, mapped character and one more word. The 16 entries end
        // before offset 130.
        set_code(area, 18);
        for (int i = 0; i < 16; ++i) {
            const std::size_t at = 2 + 8 * static_cast<std::size_t>(i);
            store_i16(area, at, static_cast<std::int16_t>('a' + i));
            store_i16(area, at + 2, 2);
            store_i16(area, at + 4, static_cast<std::int16_t>('A' + i));
            store_i16(area, at + 6, 0x1234);
        }
    });
    host.then([](Area area) {
        EXPECT_EQ(code(area), -1);  // the batch was stored
        set_code(area, 4);
    });
}

char* argv0[] = {const_cast<char*>("/opt/prog/test.exe"), nullptr};

TEST_F(CycleTest, InitTakesThePathAndTheCharacterTable) {
    // The start-up tests clear this flag before they script the first contact; the other tests use
    // the link without calling qel_init.
    link().answered = false;
    script_init(host, "C:\\QMRK\\TEST.EXE");
    EXPECT_EQ(qel_init(1, argv0), RTNORM);
    EXPECT_STREQ(qel_program_path(), "C:\\QMRK\\TEST.EXE");
    EXPECT_EQ(link().char_table['c'].flags, 2);
    EXPECT_EQ(link().char_table['c'].mapped, 'C');
    // The entry's last word was 0x1234; the table keeps its low byte.
    EXPECT_EQ(link().char_table['c'].other, 0x34);
    // Request 103 carries the library's version in slot 0's value; the host's type word stays.
    expect_transcript(host.handed[1], {{0, {103, 0}}, {2, {3, 0, 13, 0}}});
}

TEST_F(CycleTest, InitEndsTheProgramOnAnOldHost) {
    link().answered = false;
    host.then([](Area area) {
        answer_first_contact(area, "x");
        // This replaces the version that answer_first_contact has just written. 12 is one below
        // the 13 that request 103 carries in the successful start.
        store_i16(area, value_offset(0), 12);
    });
    try {
        qel_init(1, argv0);
        ADD_FAILURE() << "qel_init returned";
    } catch (const ProcessEnded& ended) {
        // The end of the program reaches a test as a thrown ProcessEnded, so the exit code can be
        // checked and the test goes on. The ADD_FAILURE above catches a qel_init that returns
        // normally.
        EXPECT_EQ(ended.exit_code, -1);
    }
    EXPECT_EQ(load_i16(host.handed.back(), 0), 500);
}

// A definition takes two hand-overs. Request 119 has the name in slot 0 and must be answered 4;
// request 100 has the function code in slot 0 and the name again in slot 3, and must be answered
// 3.
TEST_F(CycleTest, DefineFuncSendsTheNameThenTheCode) {
    host.then([](Area area) {
        EXPECT_EQ(code(area), 119);
        set_code(area, 4);
    });
    host.then([](Area area) {
        EXPECT_EQ(code(area), 100);
        set_code(area, 3);
    });
    EXPECT_EQ(qel_definefunc("C:HELLO", 7), RTNORM);
    expect_transcript(host.handed[0],
                      {{0, {119, 0}}, {2, {5, 0}}, {4, text_bytes("C:HELLO")}, {28, {0, 0}}});
    expect_transcript(
        host.handed[1],
        {{0, {100, 0}}, {2, {3, 0, 7, 0}}, {80, {5, 0}}, {82, text_bytes("C:HELLO")}});
    // Both answers are used up by C:OTHER. The 430 characters of the last name would start at
    // offset 82 in slot 3, where at most 428 and the zero fit before offset 511.
    host.answer(4).answer(4);
    EXPECT_EQ(qel_definefunc("C:OTHER", 8), RTFAULT);                      // request 100 wants 3
    EXPECT_EQ(qel_definefunc(std::string(430, 'n').c_str(), 9), RTFAULT);  // not inline at slot 3
}

// 1200 characters are cut into 495 + 495 + 210. Every chunk goes out under the result's own
// request 105, and a fourth hand-over then sends the batch itself, where type 26 in slot 0 stands
// for the string already delivered.
TEST_F(CycleTest, ALongResultTravelsInThreeChunks) {
    const std::string text = long_text(1200);
    for (int i = 0; i < 3; ++i) {
        host.then([](Area area) {
            EXPECT_EQ(code(area), 105);
            set_code(area, 4);
        });
    }
    host.then([](Area area) {
        EXPECT_EQ(slot_type(area, 0), kSlotCarried);
        set_code(area, 4);
    });
    QelItem item{nullptr, RV_STRING, {}};
    item.value.string = const_cast<char*>(text.c_str());
    EXPECT_EQ(qel_retval(&item), RTNORM);
    ASSERT_EQ(host.handed.size(), 4u);
    // Each chunk: type 25, the length, the real type word 5, 495 bytes at offset 12.
    for (int chunk = 0; chunk < 3; ++chunk) {
        // 0xB0, 0x04 is the full length 1200 in little-endian order. It is repeated in each chunk
        // and is not the size of that chunk.
        expect_transcript(host.handed[chunk], {{2, {25, 0, 0xB0, 0x04, 0, 0, 5, 0, 0, 0}}});
        const std::size_t size = chunk < 2 ? 495 : 210;
        EXPECT_EQ(std::memcmp(host.handed[chunk].data() + 12, text.data() + 495 * chunk, size), 0);
        // The last chunk fills only 210 of the 495 bytes; the rest must be zero and not the tail
        // of the chunk before.
        for (std::size_t i = 12 + size; i < 12 + 495; ++i) EXPECT_EQ(host.handed[chunk][i], 0);
    }
    expect_transcript(host.handed[3], {{0, {105, 0}}, {2, {26, 0}}, {28, {0, 0}}});
}

TEST_F(CycleTest, TheHostStopsALongResultWithFive) {
    const std::string text = long_text(1200);
    host.then([](Area area) { set_code(area, 4); });
    host.then([](Area area) { set_code(area, 5); });  // the second chunk is refused
    QelItem item{nullptr, RV_STRING, {}};
    item.value.string = const_cast<char*>(text.c_str());
    EXPECT_EQ(qel_retval(&item), RTFAULT);
    // Neither the third chunk nor the closing batch is sent once a chunk is refused.
    EXPECT_EQ(host.handed.size(), 2u);
}

// The callback 84 is served inside the wait of qel_link: the library hands over 82 by itself and
// waits again, so the caller sees only the next code, 101.
TEST_F(CycleTest, ADialogCallbackWithoutDialogsIsAnsweredDone) {
    host.answer(84);
    host.then([](Area area) {
        EXPECT_EQ(code(area), 82);
        set_code(area, 101);
    });
    EXPECT_EQ(qel_link(1), 101);
}

// A long string's chunk needs the area from slot 0 on, so the items already placed must leave
// first. They are closed with the continue marker and sent, then the chunks follow, and the rest
// of the list starts a new batch behind the carried string.
TEST_F(CycleTest, ALongStringAfterTwoItemsStartsTheNextBatch) {
    const std::string text = long_text(1200);
    QelItem* list =
        qel_buildlist(RV_SHORT, 1, RV_SHORT, 2, RV_STRING, text.c_str(), RV_REAL, 0.5, 0);
    std::vector<int> codes;
    for (int i = 0; i < 5; ++i) {
        // The steps run later, inside qlk_retlist's waits, and record each request code through
        // the reference; `codes` must outlive the sending.
        host.then([&codes](Area area) {
            codes.push_back(code(area));
            set_code(area, 4);
        });
    }
    EXPECT_EQ(qel_retlist(list), RTNORM);
    qel_freelist(list);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(host.printed.empty()) << host.printed.front();
    ASSERT_EQ(host.handed.size(), 5u);
    // The first batch ends at slot 3 (type 13, after the list marker and two shorts); the three
    // chunks go with continuation 1; the last batch has the carried string, the real, the end.
    EXPECT_EQ(codes, (std::vector<int>{105, 1, 1, 1, 105}));
    expect_transcript(host.handed[0],
                      {{2, {15, 0}}, {28, {3, 0, 1, 0}}, {54, {3, 0, 2, 0}}, {80, {13, 0}}});
    expect_transcript(host.handed[4],
                      {{2, {26, 0}}, {28, {1, 0, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F}}, {54, {0, 0}}});
}

TEST_F(CycleTest, TheTwentiethItemGoesToTheNextBatchWithoutMarker) {
    QelItem* list = nullptr;
    QelItem** tail = &list;
    for (int i = 0; i < 20; ++i) {
        *tail = qel_buildlist(RV_REAL, static_cast<double>(i), 0);
        // `tail` points at the `next` field of the newest item, so each one-item list is appended
        // without walking the chain.
        tail = &(*tail)->next;
    }
    // The continuation is the request code under which a full batch is handed over. An unusual
    // value shows that it is taken from the link and, at the end of the test, that it is left
    // unchanged.
    link().continuation = 37;
    std::vector<int> codes;
    host.then([&codes](Area area) {
        codes.push_back(code(area));
        set_code(area, 3);
    });
    EXPECT_EQ(qlk_send_list("test", list, 0), 100);
    qel_freelist(list);
    EXPECT_EQ(codes, std::vector<int>{37});
    // Slot 18 holds the 19th real; the 20th sits in slot 0 of the next batch, the end after it.
    EXPECT_EQ(load_i16(host.handed[0], slot_offset(18)), kSlotReal);
    EXPECT_EQ(load_real(host.handed[0], value_offset(18)), 18.0);
    // The last batch is read from the live area because qlk_send_list only fills it and returns
    // 100; handing it over is left to the caller. That is why one scripted answer is enough for
    // two batches.
    EXPECT_EQ(load_real(area(), value_offset(0)), 19.0);
    EXPECT_EQ(slot_type(area(), 1), kSlotEnd);
    EXPECT_EQ(link().continuation, 37);
}

// The same item is written twice into slot 0. First it becomes a length word 3 and three bytes;
// once slot 1 holds DIMSTYLE it becomes text with a closing zero. The second qlk_put_group leaves
// slot 1 alone, so the context stays in place.
TEST_F(CycleTest, GroupFourTravelsAsBinaryUnlessADimensionStyle) {
    QelItem* list = qel_buildlist(4, "ABC", 0);
    ASSERT_EQ(qlk_send_list("test", list, 0), 100);
    expect_transcript(AreaBytes(area_), {{2, {0x04, 0x10, 3, 0, 'A', 'B', 'C'}}});
    put_string_slot(area(), 1, "DIMSTYLE");
    qlk_put_group(list, 0);
    expect_transcript(AreaBytes(area_), {{2, {0x04, 0x10, 'A', 'B', 'C', 0}}});
    qel_freelist(list);
}

TEST_F(CycleTest, APendingLongStringIsRefusedNotSentEmpty) {
    const std::string text = long_text(600);
    // 600 characters exceed the 506 that fit inline from slot 0, so the string is only marked as
    // pending. A plain qlk_transact cannot send its chunks and has to fail instead of handing over
    // a slot without its text.
    EXPECT_EQ(qlk_put_string(text.c_str(), 0), kSlotLongString);
    EXPECT_EQ(qlk_transact(7), -1);
    ASSERT_EQ(host.printed.size(), 1u);
    EXPECT_EQ(host.printed[0], "Application  ERROR: string too long\n");
}

// Writes `count` shorts 1..count from slot 0 and, when more follow, a type-13 slot after them.
void put_shorts(Area area, int count, bool more) {
    for (int i = 0; i < count; ++i) {
        set_slot_type(area, i, kSlotShort);
        store_i16(area, value_offset(i), static_cast<std::int16_t>(i + 1));
    }
    // The closing slot comes right after the last short, so `count` may be at most 18: slot 18 is
    // the last one in the area. With a count of 0 the end marker lands in slot 0 and the list is
    // empty.
    set_slot_type(area, count, more ? kSlotContinue : kSlotEnd);
}

int handler_calls = 0;
// The handler sends its own result from within the call, so request 105 must appear between the
// fetching of the arguments and the hand-over that reports the handler done. The list can be freed
// at once because qel_retlist has finished with it when it returns.
int count_and_answer() {
    ++handler_calls;
    QelItem* result = qel_buildlist(RV_LISTBEGIN, RV_SHORT, 1, RV_LISTEND, 0);
    const int status = qel_retlist(result);
    qel_freelist(result);
    return status == RTNORM ? 1 : 3;
}

// One qel_link(1) runs the whole exchange: the call 102, the arguments in several batches, the
// handler, its result and the host's termination. The steps are consumed strictly in order, so a
// missing or additional hand-over shows up as a wrong code in the next step.
TEST_F(CycleTest, ACallWithManyArgumentsAndALongStringRunsItsHandler) {
    const std::string text = long_text(1200);
    ASSERT_EQ(qel_sethandler(count_and_answer, 5), RTNORM);
    handler_calls = 0;
    host.then([](Area area) {  // answer to qel_link(1): call function 5
        EXPECT_EQ(code(area), 1);
        set_code(area, 102);
        set_slot_type(area, 0, kSlotShort);
        store_i16(area, value_offset(0), 5);
    });
    host.then([](Area area) {  // the arguments, first batch: 18 shorts and a marker
        EXPECT_EQ(code(area), -1);
        set_code(area, 4);
        put_shorts(area, 18, true);
    });
    // The header gives the full length and the real type of the string. The text of a chunk
    // follows at kChunkOffset, so slot 0 is the only place for such a header.
    auto long_string_header = [](Area area, std::int32_t length) {
        set_slot_type(area, 0, kSlotLongString);
        store_i32(area, value_offset(0), length);
        store_i32(area, value_offset(0) + 4, kSlotString);
    };
    host.then([&](Area area) {  // second batch: the long string's first chunk
        EXPECT_EQ(code(area), 1);
        set_code(area, 4);
        long_string_header(area, 1200);
        std::memcpy(area.data() + kChunkOffset, text.data(), kChunkSize);
    });
    for (int chunk = 1; chunk < 3; ++chunk) {
        // `chunk` is captured by value because the step runs during qel_link, when the loop
        // variable no longer exists. `text` and the header helper live until the end of the test
        // and may be captured by reference.
        host.then([&, chunk](Area area) {
            EXPECT_EQ(code(area), 1);
            set_code(area, 37);
            // Chunk 1 copies 495 bytes from offset 495, chunk 2 the remaining 1200 - 990 = 210.
            std::memcpy(area.data() + kChunkOffset, text.data() + 495 * chunk,
                        std::min<std::size_t>(495, 1200 - 495 * chunk));
        });
    }
    host.then([&](Area area) {  // the negated continuation: the batch again, items after it
        EXPECT_EQ(code(area), -1);
        set_code(area, 4);
        // The batch repeats the header of the string that has just arrived in chunks. It must not
        // be stored a second time: the list checked below has one string, directly followed by the
        // real from slot 1.
        long_string_header(area, 1200);
        set_slot_type(area, 1, kSlotReal);
        store_real(area, value_offset(1), 2.5);
        set_slot_type(area, 2, kSlotEnd);
    });
    host.then([](Area area) {
        EXPECT_EQ(code(area), -18);
        set_code(area, 4);
    });
    host.then([](Area area) {  // the handler's result
        EXPECT_EQ(code(area), 105);
        EXPECT_EQ(slot_type(area, 0), kSlotListFollows);
        EXPECT_EQ(slot_type(area, 1), kSlotListBegin);
        EXPECT_EQ(slot_type(area, 2), kSlotShort);
        EXPECT_EQ(slot_type(area, 3), kSlotListEnd);
        EXPECT_EQ(slot_type(area, 4), kSlotEnd);
        set_code(area, 4);
    });
    host.then([](Area area) {  // the handler is done; the host terminates the program
        EXPECT_EQ(code(area), -1);
        set_code(area, 0);
    });
    // The last code from the host is 0, yet qel_link reports 105 to the program.
    EXPECT_EQ(qel_link(1), 105);
    EXPECT_EQ(handler_calls, 1);
    EXPECT_EQ(qel_funccode(), 5);
    int count = 0;
    // The arguments can still be read after the handler has run and the link has closed; they
    // belong to the link, so the test does not free them.
    const QelItem* item = qel_callargs();
    for (; item != nullptr && item->type == RV_SHORT; item = item->next) ++count;
    EXPECT_EQ(count, 18);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->type, RV_STRING);
    EXPECT_EQ(item->value.string, text);
    ASSERT_NE(item->next, nullptr);
    EXPECT_EQ(item->next->value.real, 2.5);
    EXPECT_TRUE(host.closed);
    EXPECT_EQ(load_i16(area(), 0), 1000);  // the terminate reply
    try {
        qel_link(1);
        ADD_FAILURE() << "the link went on after its end";
    } catch (const ProcessEnded& ended) {
        EXPECT_EQ(ended.exit_code, 0);
    }
}

// The arguments are fetched before a handler is looked for, so a main loop that receives 102 finds
// the function code and list ready. While the program itself waits in request 104 there is no main
// loop to return to, so the library answers -3 and goes on waiting for the real answer, 103.
TEST_F(CycleTest, ACallWithoutHandlerReturnsToTheMainLoop) {
    host.then([](Area area) {
        set_code(area, 102);
        set_slot_type(area, 0, kSlotShort);
        store_i16(area, value_offset(0), 9);
    });
    host.then([](Area area) {
        set_code(area, 4);
        put_shorts(area, 2, false);
    });
    host.answer(4);  // request -18
    EXPECT_EQ(qel_link(-1), 102);
    EXPECT_EQ(qel_funccode(), 9);
    ASSERT_NE(qel_callargs(), nullptr);
    EXPECT_EQ(qel_callargs()->next->value.int16, 2);
    // Inside a call into another program the same call is refused with -3.
    host.then([](Area area) {
        EXPECT_EQ(code(area), 104);
        set_code(area, 102);
        set_slot_type(area, 0, kSlotShort);
        store_i16(area, value_offset(0), 9);
    });
    host.then([](Area area) {
        set_code(area, 4);
        put_shorts(area, 0, false);
    });
    host.answer(4);
    host.then([](Area area) {
        EXPECT_EQ(code(area), -3);
        set_code(area, 103);
    });
    EXPECT_EQ(qlk_request(104), 103);
    // The nesting count must be back at 0, or later calls would be treated as if they came from
    // inside another request.
    EXPECT_EQ(link().nesting, 0);
}

TEST_F(CycleTest, UnloadReleasesHandlersAndArguments) {
    ASSERT_EQ(qel_sethandler(count_and_answer, 1), RTNORM);
    // The list is handed to the link, which frees it on unload; freeing it here as well would
    // release it twice.
    link().call_args = qel_buildlist(RV_SHORT, 1, 0);
    host.answer(101);
    EXPECT_EQ(qel_link(1), 101);
    EXPECT_EQ(link().handlers, nullptr);
    EXPECT_EQ(qel_callargs(), nullptr);
}

// Codes 1, 2 and 3 are added in that order. Setting 3 again replaces its function without adding a
// node, and removing 2 from the middle joins 1 to 3. A second removal of 2 finds nothing and
// fails.
TEST_F(CycleTest, HandlersAreReplacedAndRemovedByCode) {
    auto first = [] { return 1; };
    auto second = [] { return 2; };
    ASSERT_EQ(qel_sethandler(first, 1), RTNORM);
    ASSERT_EQ(qel_sethandler(first, 2), RTNORM);
    ASSERT_EQ(qel_sethandler(first, 3), RTNORM);
    ASSERT_EQ(qel_sethandler(second, 3), RTNORM);
    EXPECT_EQ(qel_sethandler(nullptr, 2), RTNORM);
    EXPECT_EQ(qel_sethandler(nullptr, 2), RTFAULT);
    const HandlerNode* node = link().handlers;
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->function_code, 1);
    ASSERT_NE(node->next, nullptr);
    EXPECT_EQ(node->next->function_code, 3);
    EXPECT_EQ(node->next->handler(), 2);
    EXPECT_EQ(node->next->next, nullptr);
}

TEST_F(CycleTest, AHostCodeNegatedIsReadPositive) {
    host.answer(-4);
    EXPECT_EQ(qel_link(3), 4);
}

TEST_F(CycleTest, InvalidLinkStatusPrintsWithoutTransfer) {
    EXPECT_EQ(qel_link(2), RTFAULT);
    ASSERT_EQ(host.handed.size(), 1u);  // only the printed text
    EXPECT_EQ(host.printed[0], "Application  ERROR: Invalid qel_link() call\n");
}

TEST_F(CycleTest, ALostHostEndsTheRequest) {
    host.vanish();
    EXPECT_EQ(qel_link(1), -1);
    // qlk_status turns the link's own -1 into the RTFAULT that the program's calls return.
    EXPECT_EQ(qlk_status(-1), RTFAULT);
}

// Each case gives qlk_fetch_args one bad answer. It must fail with -1, print the error and leave
// the list null, even when a valid item was read before the bad slot, as in the third case.
TEST_F(CycleTest, MalformedAnswersAreLinkErrorsNotOverruns) {
    const std::vector<std::pair<const char*, ScriptedHost::Step>> cases = {
        {"inline string without its zero",
         [](Area area) {
             set_code(area, 4);
             set_slot_type(area, 0, kSlotString);
             std::memset(area.data() + value_offset(0), 'x', kAreaSize - value_offset(0));
         }},
        {"negative long-string length",
         [](Area area) {
             set_code(area, 4);
             set_slot_type(area, 0, kSlotLongString);
             store_i32(area, value_offset(0), -5);
         }},
        {"long string outside slot 0",
         [](Area area) {
             set_code(area, 4);
             set_slot_type(area, 0, kSlotShort);
             set_slot_type(area, 1, kSlotLongString);
             // The length 30 is valid here; only the position is wrong, since a long string must
             // be in slot 0.
             store_i32(area, value_offset(1), 30);
         }},
        {"binary chunk past the end",
         [](Area area) {
             set_code(area, 4);
             set_slot_type(area, 0, static_cast<std::int16_t>(group_word(1004)));
             // Group 1004 is of the binary kind, so the first word of its value is read as a
             // length; 32000 bytes would run far past the 512 of the area.
             store_i16(area, value_offset(0), 32000);
         }},
    };
    for (const auto& [what, step] : cases) {
        host.then(step);
        QelItem* list = nullptr;
        EXPECT_EQ(qlk_fetch_args(&list), -1) << what;
        EXPECT_EQ(list, nullptr) << what;
        ASSERT_FALSE(host.printed.empty());
        EXPECT_EQ(host.printed.back(), "Application  ERROR: bad value from Quillmark\n") << what;
    }
}

// The announced 5000 bytes need a buffer from the library's allocator, which is made to fail. The
// host must still be told with -5, so that it does not go on sending chunks, before the fetch
// returns -1.
TEST_F(CycleTest, NoRoomForALongStringSendsMinusFive) {
    host.then([](Area area) {
        set_code(area, 4);
        set_slot_type(area, 0, kSlotLongString);
        store_i32(area, value_offset(0), 5000);
    });
    host.then([](Area area) {
        EXPECT_EQ(code(area), -5);
        set_code(area, 4);
    });
    set_allocate([](std::size_t) -> void* { return nullptr; });
    QelItem* list = nullptr;
    EXPECT_EQ(qlk_fetch_args(&list), -1);
    set_allocate(nullptr);
}

// One batch holds each way a group slot becomes an item: text, points with and without z, a name,
// the marker -3 without a value, and the long and short integers. The item's type is the plain
// group code, without the flag bits of the slot's word.
TEST_F(CycleTest, GroupCodedAnswersBecomeGroupItems) {
    host.then([](Area area) {
        set_code(area, 4);
        set_slot_type(area, 0, kSlotEntity);
        store_i32(area, value_offset(0), 11);
        set_slot_type(area, 1, static_cast<std::int16_t>(group_word(0)));
        write_string(area, value_offset(1), "LINE");
        set_slot_type(area, 2, static_cast<std::int16_t>(group_word(10)));  // no z
        store_real(area, value_offset(2), 1.0);
        store_real(area, value_offset(2) + 8, 2.0);
        // The host's z is present in the bytes but not announced by the flag, so 99.0 must be
        // ignored and z read as 0.0.
        store_real(area, value_offset(2) + 16, 99.0);
        set_slot_type(area, 3, static_cast<std::int16_t>(group_word(11) | kGroupHasZ));
        store_real(area, value_offset(3) + 16, 3.0);
        set_slot_type(area, 4, static_cast<std::int16_t>(group_word(-1)));
        store_i32(area, value_offset(4), 42);
        set_slot_type(area, 5, static_cast<std::int16_t>(kGroupStartXdata));
        set_slot_type(area, 6, static_cast<std::int16_t>(group_word(1001)));
        write_string(area, value_offset(6), "APP");
        set_slot_type(area, 7, static_cast<std::int16_t>(group_word(1071)));
        store_i32(area, value_offset(7), 100000);
        set_slot_type(area, 8, static_cast<std::int16_t>(group_word(62)));
        store_i16(area, value_offset(8), 7);
        set_slot_type(area, 9, kSlotEnd);
    });
    QelItem* list = nullptr;
    ASSERT_EQ(qlk_fetch_args(&list), 100);
    const std::vector<int> types = {RV_ENTITY, 0, 10, 11, -1, -3, 1001, 1071, 62};
    std::vector<int> got;
    for (const QelItem* item = list; item != nullptr; item = item->next) got.push_back(item->type);
    EXPECT_EQ(got, types);
    const QelItem* item = list->next;
    EXPECT_STREQ(item->value.string, "LINE");
    EXPECT_EQ(item->next->value.point[2], 0.0);  // z only with 0x2000
    EXPECT_EQ(item->next->next->value.point[2], 3.0);
    EXPECT_EQ(item->next->next->next->value.name[0], 42);
    qel_freelist(list);
}

TEST_F(CycleTest, PrintfCutsAt135Characters) {
    EXPECT_EQ(qel_printf("%s", std::string(300, 'p').c_str()), RTNORM);
    ASSERT_EQ(host.printed.size(), 1u);
    EXPECT_EQ(host.printed[0], std::string(135, 'p'));
}

TEST_F(CycleTest, AppFatalPrintsAndEndsWithMinusOne) {
    link().program_path = "C:\\P.EXE";
    try {
        qel_appfatal("gone");
        ADD_FAILURE() << "qel_appfatal returned";
    } catch (const ProcessEnded& ended) {
        EXPECT_EQ(ended.exit_code, -1);
    }
    // The message is printed first; request 500 is the last thing handed over before the program
    // ends.
    EXPECT_EQ(load_i16(host.handed.back(), 0), 500);
    EXPECT_EQ(host.printed, std::vector<std::string>{"Application C:\\P.EXE FATAL ERROR: gone\n"});
}

// qel_exit hands over 1000 exactly once and ends with exit code 1 although it was given 0. The
// empty log shows that no message box appears while the link is still open.
TEST_F(CycleTest, ExitLeavesTheLinkOnce) {
    try {
        qel_exit(0);
    } catch (const ProcessEnded& ended) {
        EXPECT_EQ(ended.exit_code, 1);
    }
    ASSERT_EQ(host.handed.size(), 1u);
    EXPECT_EQ(load_i16(host.handed[0], 0), 1000);
    EXPECT_TRUE(platform::ui_log().empty());
}

TEST_F(CycleTest, ExitWithoutABufferSaysSo) {
    // The host's 0 closes the link inside qel_link, so qel_exit has no buffer left through which
    // it could take its leave.
    host.answer(0);
    EXPECT_EQ(qel_link(1), 105);
    // The answer to the box must be queued before qel_exit shows it. The log then proves the
    // caption, the text and the button that was taken.
    ASSERT_EQ(platform::add_ui_step("answer IDOK QEL communication buffer not established"),
              platform::Win32Error::kSuccess);
    try {
        qel_exit(0);
    } catch (const ProcessEnded& ended) {
        EXPECT_EQ(ended.exit_code, 1);
    }
    EXPECT_EQ(platform::ui_log(),
              std::vector<std::string>{"box \"QEL Error Aborting\" "
                                       "\"QEL communication buffer not established\" 0x0 -> IDOK"});
}

}  // namespace
}  // namespace qlk::testing
