// The output-device layer against a recording device: the requests of one image, the chunks of
// a long line, the device description, the output file name; the host display path's packets
// in the shared buffer; the null device and the render window's placeholder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/endian.h"
#include "render/data/pref_items.h"
#include "render/output/tests/output_host.h"

namespace {

// Keeps arrival order, so comparing the result with a list checks the order and the number of
// requests at once.
std::vector<int> opcodes() {
    std::vector<int> codes;
    for (const RecordedRequest& r : output_host().received) codes.push_back(r.opcode);
    return codes;
}

// A device reply to DRQ_OPEN and DRQ_SIZE: `flags`, `width` x 10 pixels, named `name`.
std::function<void(unsigned char*)> opens_as(int flags, int width, const std::string& name = "",
                                              std::int32_t capability = 0) {
    // Captures by value because the reply is stored in the host and runs after this call has
    // returned, when `name` may refer to a destroyed temporary.
    return [=](unsigned char* request) {
        const int opcode = drq_word(request, 0);
        if (opcode == DRQ_OPEN || opcode == DRQ_SIZE) {
            drq_set_word(request, 2, flags);
            drq_set_word(request, 4, width);
            drq_set_word(request, 6, 10);
            drq_set_word(request, 8, 1);
            drq_set_word(request, 10, 1);
            // Clears the name field before the copy, so a name shorter than 100 characters ends in
            // a zero; the longest one used here has 80.
            std::memset(request + 18, 0, 100);
            std::memcpy(request + 18, name.data(), name.size());
        } else if (opcode == DRQ_INFO) {
            drq_set_long(request, 14, capability);
        }
    };
}

using OutputLayerTest = OutputHostTest;

TEST_F(OutputLayerTest, OneImageSendsItsRequestsInOrder) {
    output_host().device_reply = opens_as(kDepth24 | kDeviceNamed, 2000, "Test", 0x1234);
    rdev_select_display();
    ASSERT_EQ(rdev_open(recording_device), 1);
    EXPECT_EQ(rdev_current_info()->capability, 0x1234u);
    rdev_query_size();
    rdev_close();
    rdev_release_viewport();
    rdev_palette_begin();
    rdev_palette_set(7, 10, 20, 30);
    rdev_palette_end();
    // 2000 pixels of three bytes go as four requests.
    const std::vector<unsigned char> line(6000, 0x5A);
    // The fourth argument counts bytes, not pixels: 2000 pixels x 3 = 6000. The x of 5 counts
    // pixels, which is why the two advance at different rates in the chunks checked below.
    rdev_write_row(5, 3, 1, 6000, line.data(), false);
    rdev_end_image(false);
    rdev_shutdown(0);
    // Read against the calls in order, rdev_open accounts for DRQ_OPEN and DRQ_INFO, rdev_close
    // for DRQ_BEGIN_IMAGE and rdev_release_viewport for DRQ_END_VIEWPORT.
    EXPECT_EQ(opcodes(), (std::vector<int>{DRQ_OPEN, DRQ_INFO, DRQ_SIZE, DRQ_BEGIN_IMAGE,
                                           DRQ_END_VIEWPORT, DRQ_PALETTE_BEGIN, DRQ_PALETTE_SET,
                                           DRQ_PALETTE_END, DRQ_WRITE_LINE, DRQ_WRITE_LINE,
                                           DRQ_WRITE_LINE, DRQ_WRITE_LINE, DRQ_END_IMAGE,
                                           DRQ_RELEASE}));
    // The indexes below are positions in the list just compared: 6 is DRQ_PALETTE_SET and 8 to 11
    // are the four writes.
    const auto& got = output_host().received;
    EXPECT_EQ(got[0].flags, 0);     // a display, neither flag A nor the host path
    EXPECT_EQ(got[2].flags, 0x40);  // DRQ_SIZE without flag B
    EXPECT_EQ(got[3].flags, 0);     // keep the shown image: off
    // A palette entry travels in the fields a write uses for other things: the index in the flags,
    // then red, green and blue in x, y and value, with a count of 1.
    EXPECT_EQ((std::vector<int>{got[6].flags, got[6].x, got[6].y, got[6].value, got[6].count}),
              (std::vector<int>{7, 10, 20, 30, 1}));
    // Each pair is x and byte count. A full chunk of 1536 bytes is 512 pixels, so x goes 5, 517,
    // 1029, 1541; the rest is 6000 - 3 x 1536 = 1392 bytes.
    const int chunks[4][2] = {{5, 1536}, {517, 1536}, {1029, 1536}, {1541, 1392}};
    for (int i = 0; i < 4; ++i) {
        const RecordedRequest& write = got[8 + i];
        EXPECT_EQ((std::vector<int>{write.flags, write.x, write.y, write.value, write.count}),
                  (std::vector<int>{2, chunks[i][0], 3, 1, chunks[i][1]}))
            << "chunk " << i;
    }
}

// The line buffer's size follows from width and depth, for example 100 pixels x 4 bytes = 400. The
// name is taken when the device sets kDeviceNamed and gets CR, LF and 0x1A appended, even when it
// is empty. Of 80 characters 69 are kept, which leaves room for those three and the terminator.
TEST_F(OutputLayerTest, DeviceDescriptionAndLineLength) {
    struct Case {
        int flags, width;
        std::string name;
        std::size_t line_bytes;
        std::string expected_name;
    } cases[] = {
        {kDepth1, 12, "", 1, ""},  // 12 / 8, truncated
        {kDepth8, 640, "", 640, ""},
        {kDepth32 | kDeviceNamed, 100, "Dev", 400, "Dev\r\n\x1A"},
        {kDepth24 | kDeviceNamed, 10, std::string(80, 'N'), 30,
         std::string(69, 'N') + "\r\n\x1A"},
        {0x0500 | kDeviceNamed, 10, "", 0, "\r\n\x1A"},  // no depth: no buffer
    };
    for (const Case& c : cases) {
        output_host().device_reply = opens_as(c.flags, c.width, c.name);
        rdev_select_display();
        ASSERT_EQ(rdev_open(recording_device), 1);
        const DeviceInfo* info = rdev_current_info();
        EXPECT_EQ(std::string(info->name), c.expected_name) << c.width;
        EXPECT_EQ(info->name[sizeof info->name - 1], 0);
        EXPECT_EQ(rdev_slot(DeviceSide::display).line_bytes, c.line_bytes) << c.width;
        EXPECT_EQ(rdev_slot(DeviceSide::display).lines != nullptr, c.line_bytes > 0);
        // The reply gives a height of 10 and 1 in words 8 and 10, so the aspect is plain width
        // over height: 64.0 for the 640-pixel case.
        EXPECT_DOUBLE_EQ(info->image_aspect, c.width / 10.0);
        rdev_shutdown(0);
    }
}

// The reply lacks the hard-copy flag, so the open returns 0, the slot's entry is replaced by
// nulldev_request, its info is null and message (74,16) is printed.
TEST_F(OutputLayerTest, DeviceForTheWrongSide) {
    // A display offered as the hard copy gives way to the null device.
    output_host().device_reply = opens_as(kDepth24, 10);
    rdev_select_hardcopy();
    EXPECT_EQ(rdev_open(recording_device), 0);
    EXPECT_EQ(rdev_slot_entry(DeviceSide::hardcopy), nulldev_request);
    EXPECT_EQ(rdev_slot_info(DeviceSide::hardcopy), nullptr);
    EXPECT_NE(host().printed_text().find(rnd_message(74, 16)), std::string::npos);
    // The render window answers a hard-copy open as the hard copy.
    EXPECT_EQ(rdev_open(mdidev_request), 1);
    EXPECT_EQ(rdev_slot_entry(DeviceSide::hardcopy), mdidev_request);
}

// The default name comes from the drawing's name, cut at the first dot of its last component:
// "office.v2.json" becomes "office", while the dot in the directory "plan.a" stays. Both slash and
// backslash separate components.
TEST_F(OutputLayerTest, OutputFileName) {
    rdev_select_file();
    rdev_set_slot_entry(DeviceSide::file, recording_device);
    struct Case {
        const char* drawing;  // DWGNAME, or none
        const char* name;
    } cases[] = {
        {nullptr, "render"},  // message (74,14) cut to 6 characters
        {"C:\\dwg\\office.v2.json", "C:\\dwg\\office"},
        {"plan.a/b.c", "plan.a/b"},
    };
    for (const Case& c : cases) {
        output_host().received.clear();
        // Removes the previous case's value, so the case without a drawing really runs with
        // DWGNAME unset.
        host().variables.erase("DWGNAME");
        if (c.drawing != nullptr) host().variables["DWGNAME"] = {RV_STRING, 0, c.drawing};
        char name[80] = "";
        EXPECT_EQ(rdev_ask_file_name(name), 1);
        EXPECT_STREQ(name, c.name);
        ASSERT_EQ(output_host().received.size(), 1u);
        EXPECT_EQ(output_host().received[0].flags, 1);
        EXPECT_EQ(output_host().received[0].text, c.name);
    }
    // A device that asks again: the user declines the file dialog.
    output_host().received.clear();
    // The request carrying 1 is answered with 8, which asks again. The next one carries 2 and is
    // left as it is, so the exchange stops after two requests.
    output_host().device_reply = [](unsigned char* request) {
        if (drq_word(request, 2) == 1) drq_set_word(request, 2, 8);
    };
    EXPECT_EQ(rdev_ask_file_name(nullptr), 0);
    ASSERT_EQ(output_host().received.size(), 2u);
    EXPECT_EQ(output_host().received[1].flags, 2);
    // The user's choice loses only its last component's extension.
    output_host().received.clear();
    output_host().chosen_file = "out.v2/scene.tga";
    char chosen[80] = "";
    EXPECT_EQ(rdev_ask_file_name(chosen), 1);
    EXPECT_STREQ(chosen, "out.v2/scene");
}

TEST_F(OutputLayerTest, RenderWindowAsHardCopyNeedsNoFileName) {
    rdev_select_hardcopy();
    rdev_set_slot_entry(DeviceSide::hardcopy, mdidev_request);
    // Fills the block with a known pattern, so any opcode stored in its first word would show up
    // as something other than 0x7777.
    std::memset(request(), 0x77, kDeviceRequestSize);
    EXPECT_EQ(rdev_ask_file_name(nullptr), 1);
    EXPECT_EQ(drq_word(request(), 0), 0x7777);  // nothing was sent
}

// Opening the null device succeeds and gives a full description, but its depth bits are 0, and
// without a depth no line buffer is allocated. Its name comes from message (67,3) and gets the
// same ending as a device's own name.
TEST_F(OutputLayerTest, NullDeviceHasNoDepth) {
    rdev_select_display();
    ASSERT_EQ(rdev_open(nulldev_request), 1);
    const DeviceInfo* info = rdev_current_info();
    EXPECT_EQ((std::vector<int>{info->width, info->height, info->flags & kDepthMask,
                                info->palette_size, info->max_value, info->third_colour}),
              (std::vector<int>{640, 480, 0, 256, 255, 256}));
    EXPECT_EQ(std::string(info->name), std::string(rnd_message(67, 3)) + "\r\n\x1A");
    EXPECT_EQ(info->capability, 0u);
    EXPECT_EQ(rdev_slot(DeviceSide::display).lines, nullptr);  // no line will be written
}

// The device is open and has a depth, yet it was not opened through the host path, so the read
// returns 0 and prints message (74,17).
TEST_F(OutputLayerTest, ReadingBackNeedsTheHostViewport) {
    output_host().device_reply = opens_as(kDepth24, 10);
    rdev_select_display();
    ASSERT_EQ(rdev_open(recording_device), 1);
    unsigned char pixels[40] = {};
    // Ten pixels at four bytes each fill the 40-byte array. The array stays the test's own; the
    // RowBuffer is given back through rdev_rowbuf_free.
    RowBuffer* row = rdev_rowbuf_new(10, pixels, nullptr, nullptr, nullptr);
    EXPECT_EQ(rdev_read_rows(0, row, rdev_current_info(), false), 0);
    EXPECT_NE(host().printed_text().find(rnd_message(74, 17)), std::string::npos);
    rdev_rowbuf_free(row);
}

// ---- The host display path ----------------------------------------------------------------

class HostPathTest : public OutputHostTest {
  protected:
    // Offsets count from the start of the shared buffer. In these tests the word at 4134 holds the
    // queued byte count, and the first packet starts at 4142 with its size word, followed by the
    // request.
    std::uint16_t word_at(std::size_t at) {
        return platform::load_le16(output_host().display_buffer.data() + at);
    }
    void set_word(std::size_t at, int value) {
        platform::store_le16(output_host().display_buffer.data() + at,
                             static_cast<std::uint16_t>(value));
    }
    std::vector<int> sizes;  // the size words the host found at each flush
    void SetUp() override {
        OutputHostTest::SetUp();
        lend_display_buffer(4000);
        output_host().display_driver = [this](unsigned char* packet, int) {
            // The driver is handed the request itself, so the packet's size word lies two bytes
            // before the pointer.
            sizes.push_back(platform::load_le16(packet - 2));
        };
    }
};

// The size word counts itself and an even request length. A write of 1536 bytes has 12 bytes of
// header: 12 + 1536 + 2 = 1550. A read of 7 gives 19, padded to 20, plus 2 = 22. A count of 9000
// yields the same 1550, so the data length is capped at 1536.
TEST_F(HostPathTest, PacketsCarryTheRequestAndItsSize) {
    struct Case {
        int opcode, count;
        int size;  // the packet's size word
    } cases[] = {
        {DRQ_WRITE_LINE, 1536, 1550}, {DRQ_READ_LINE, 7, 22}, {DRQ_QUERY_DISPLAY, 0, 120},
        {DRQ_OPEN, 0, 88},            {DRQ_BEGIN_IMAGE, 0, 6}, {DRQ_RELEASE_VIEWPORT, 0, 8},
        {DRQ_INFO, 0, 54},            {2013, 0, 184},          {DRQ_WRITE_LINE, 9000, 1550},
    };
    for (const Case& c : cases) {
        sizes.clear();
        // With the rest of the block filled with 0xAB, a size computed from any word other than
        // the opcode and the count would come out wrong.
        std::memset(request(), 0xAB, kDeviceRequestSize);
        drq_set_word(request(), 0, c.opcode);
        drq_set_word(request(), 10, c.count);
        hostdrv_request(request());
        EXPECT_EQ(sizes, std::vector<int>{c.size}) << c.opcode;
        EXPECT_EQ(word_at(4134), 0) << "the queue is emptied after the reply";
    }
}

// A length of 75 is rounded up to 76 and the size word adds 2, giving 78 both for the queue and
// for the packet.
TEST_F(HostPathTest, OddLengthsArePaddedWithZero) {
    std::memset(request(), 0xEE, kDeviceRequestSize);
    drq_set_word(request(), 0, 2099);
    hostdrv_queue(request(), 75, false);
    EXPECT_EQ(word_at(4134), 78);
    EXPECT_EQ(word_at(4142), 78);
    EXPECT_EQ(output_host().display_buffer[4142 + 2 + 74], 0xEE);
    // The source block holds 0xEE at index 75 too, so a zero here proves that the pad byte is
    // written and not copied from the request.
    EXPECT_EQ(output_host().display_buffer[4142 + 2 + 75], 0);
}

// A packet that would bring the count plus a 500-byte reserve up to the capacity causes a flush
// before it is added; reaching the limit exactly is enough. Afterwards the queue holds just the
// new packet, 198 + 2 = 200 bytes.
TEST_F(HostPathTest, AFullQueueIsHandedOverFirst) {
    set_word(4134, 3300);
    set_word(4136, 9);
    hostdrv_queue(request(), 198, false);  // 3300 + 200 + 500 = 4000: the capacity
    EXPECT_EQ(output_host().flushes, 1);
    EXPECT_EQ(word_at(4134), 200);
    EXPECT_EQ(word_at(4136), 0);
    hostdrv_queue(request(), 198, false);  // 200 + 200 + 500 < 4000
    EXPECT_EQ(output_host().flushes, 1);
    EXPECT_EQ(word_at(4134), 400);
}

// The driver answers in place in the shared buffer, and the 118 bytes of the request are copied
// back. Word 116 is the last one inside that length; byte 118 is the first one outside it.
TEST_F(HostPathTest, TheReplyComesBackIntoTheRequest) {
    output_host().display_driver = [](unsigned char* packet, int length) {
        EXPECT_EQ(length, 118);
        drq_set_word(packet, 4, 1024);
        drq_set_word(packet, 116, 77);
        packet[118] = 0x55;  // past the request: not copied back
    };
    std::memset(request(), 0, kDeviceRequestSize);
    drq_set_word(request(), 0, DRQ_QUERY_DISPLAY);
    hostdrv_request(request());
    EXPECT_EQ(drq_word(request(), 4), 1024);
    EXPECT_EQ(drq_word(request(), 116), 77);
    EXPECT_EQ(request()[118], 0);
}

// Neither the request block, the queue count nor the flush count may change for these opcodes;
// comparing the whole block catches a stray reply copy.
TEST_F(HostPathTest, IgnoredOpcodesLeaveTheBlockAlone) {
    for (int opcode : {DRQ_FILE_NAME, 2017, DRQ_HARDCOPY_FINISH, 1}) {
        std::vector<unsigned char> before(kDeviceRequestSize, 0x3C);
        drq_set_word(before.data(), 0, opcode);
        std::memcpy(request(), before.data(), kDeviceRequestSize);
        hostdrv_request(request());
        EXPECT_EQ(std::memcmp(request(), before.data(), kDeviceRequestSize), 0) << opcode;
        EXPECT_EQ(word_at(4134), 0) << opcode;
    }
    EXPECT_EQ(output_host().flushes, 0);
}

// The host viewport as plainda describes it: 24-bit, 10 x 4 pixels at (3, 2).
void viewport_driver(unsigned char* request, int reply_bytes) {
    // Writes its reply over the request, so a caller that wants the original words must read them
    // first. `reply_bytes` is the count reported for a line read, whatever number was asked for.
    switch (drq_word(request, 0)) {
        case DRQ_OPEN:
            drq_set_word(request, 2, 0x0B50);
            drq_set_word(request, 4, 10);
            drq_set_word(request, 6, 4);
            break;
        case DRQ_QUERY_DISPLAY:
            drq_set_long(request, 14, 0x20008);
            drq_set_word(request, 20, 0x60);
            drq_set_word(request, 30, 256);
            drq_set_word(request, 32, 255);
            // Words 58 to 66 describe the viewport: number 1, size 10 x 4, then its origin at x 3
            // and y 2. Image coordinates are shifted by that origin before a write is sent.
            drq_set_word(request, 58, 1);
            drq_set_word(request, 60, 10);
            drq_set_word(request, 62, 4);
            drq_set_word(request, 64, 3);
            drq_set_word(request, 66, 2);
            break;
        case DRQ_PALETTE_GET: {  // eight greys: 0, 32, ..., 224
            const int index = drq_word(request, 2);
            // A negative index asks for the palette's size, answered with 8; otherwise the grey is
            // 32 x index, so entry 7 is 224.
            for (int k = 0; k < 3; ++k) drq_set_word(request, 4 + 2 * k, index < 0 ? 8 : 32 * index);
            break;
        }
        case DRQ_PALETTE_HANDLE:
            drq_set_long(request, 4, 1000 + drq_word(request, 2));
            break;
        case DRQ_READ_LINE:
            // Each data byte equals its own offset, which lets a test tell where a byte of an
            // unpacked pixel came from. The loop has to finish before word 10, its limit, is
            // overwritten with the reply count.
            for (int i = 0; i < drq_word(request, 10); ++i) request[12 + i] = static_cast<unsigned char>(i);
            drq_set_word(request, 10, reply_bytes);
            break;
        default:
            break;
    }
}

TEST_F(HostPathTest, ViewportRowsGoToTheViewportAndReadBackWithinTheRequest) {
    output_host().display_driver = [](unsigned char* request, int) { viewport_driver(request, 1536); };
    // The capability and the host path are set before the display is selected and opened, because
    // the open already goes through that path.
    rst_state().capability = 0x60;
    rdev_set_host_path(true);
    rdev_select_display();
    ASSERT_EQ(rdev_open(hostdrv_request), 1);
    const DeviceInfo* info = rdev_current_info();
    ASSERT_EQ(info, rdev_host_display_info());
    EXPECT_EQ((std::vector<int>{info->flags, info->width, info->height}),
              (std::vector<int>{0x1B00, 10, 4}));  // 24-bit viewport, capability 0x1000
    std::vector<int> writes;  // x, y of each write
    output_host().display_driver = [&writes](unsigned char* request, int) {
        if (drq_word(request, 0) == DRQ_WRITE_LINE) {
            writes.push_back(drq_word(request, 2));
            writes.push_back(drq_word(request, 4));
            writes.push_back(drq_word(request, 6));
        }
        viewport_driver(request, 1536);  // a reply count far above the 30 bytes asked
    };
    const unsigned char line[30] = {};
    rdev_write_row(1, 1, 1, 30, line, false);
    EXPECT_EQ(writes, (std::vector<int>{4, 4, 3}));  // viewport flags, x + 3, y + 2
    unsigned char pixels[4 * 10];
    RowBuffer* row = rdev_rowbuf_new(10, pixels, nullptr, nullptr, nullptr);
    EXPECT_EQ(rdev_read_rows(0, row, info, false), 1);
    rdev_rowbuf_free(row);
    // Three packed bytes become four with a zero last: pixel 9 is 27, 28, 29, 0. The inflated
    // reply count of 1536 must not change this.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ((std::vector<int>{pixels[4 * i], pixels[4 * i + 1], pixels[4 * i + 2],
                                    pixels[4 * i + 3]}),
                  (std::vector<int>{3 * i, 3 * i + 1, 3 * i + 2, 0}));
    }
}

TEST_F(HostPathTest, ViewportPaletteDithersOntoTheDisplaysOwn) {
    std::vector<std::vector<int>> sent;  // opcode, flags, +4 of each request; bytes of writes
    output_host().display_driver = [&sent](unsigned char* request, int) {
        const int opcode = drq_word(request, 0);
        // Recorded before viewport_driver runs, since that overwrites the words at 2 and 4 with
        // its reply.
        sent.push_back({opcode, drq_word(request, 2), drq_long(request, 4)});
        if (opcode == DRQ_WRITE_LINE) sent.back() = {request[12], request[13], request[14]};
        viewport_driver(request, 0);
    };
    rst_state().capability = 0x60;
    rdev_set_host_path(true);
    rdev_select_display();
    ASSERT_EQ(rdev_open(hostdrv_request), 1);
    pref_set_short(12, 10);
    // Drops the requests made while opening, so the indexes below count from the palette calls.
    sent.clear();
    rdev_palette_begin();
    rdev_palette_set(0, 224, 224, 224);
    rdev_palette_set(1, 0, 0, 0);
    rdev_palette_end();
    // The display's own palette taken, its size asked, its eight entries read, a handle made.
    ASSERT_EQ(sent.size(), 11u);
    EXPECT_EQ(sent[0], (std::vector<int>{DRQ_PALETTE_HANDLE, 3, 0}));
    EXPECT_EQ(sent[1][1], -1);
    EXPECT_EQ(sent[9][1], 7);
    EXPECT_EQ(sent[10], (std::vector<int>{DRQ_PALETTE_HANDLE, 3, 0}));
    // The driver answers a handle request with 1000 plus its flags word, here 3, and that value is
    // published in PHANDLE.
    EXPECT_EQ(host().variables["PHANDLE"].value, 1003);
    sent.clear();
    const unsigned char indices[3] = {0, 1, 0};
    rdev_write_row(0, 0, 1, 3, indices, true);
    // Image colour 224 is the display's entry 7 and black is its entry 0. Both match exactly,
    // leaving no error to spread, so indices 0, 1, 0 go out as 7, 0, 7.
    EXPECT_EQ(sent, (std::vector<std::vector<int>>{{7, 0, 7}}));
    rdev_end_image(false);
    sent.clear();
    // The release hands back handle 1003 and then sends the request with flags 3 again. It returns
    // 1 when there was something to release, so the second call gives 0.
    EXPECT_EQ(pal_release_slots(), 1);
    EXPECT_EQ(sent, (std::vector<std::vector<int>>{{DRQ_PALETTE_HANDLE, 0, 1003},
                                                   {DRQ_PALETTE_HANDLE, 3, 0}}));
    EXPECT_EQ(pal_release_slots(), 0);
    pref_set_short(12, 30);
}

// Devices that answer with arbitrary bytes: the layer neither reads nor writes outside its
// blocks and buffers, whatever the counts and flags say.
TEST_F(HostPathTest, ArbitraryRepliesCorpus) {
    // A fixed seed makes the replies the same on each run, so a failing round can be repeated. The
    // test has no expectations of its own: it passes by getting through the rounds without a
    // fault.
    unsigned state = 12345;
    const auto next = [&state] { return (state = state * 1103515245u + 12345u) >> 16; };
    output_host().display_driver = [&](unsigned char* request, int length) {
        // Starts at 2 to leave the opcode intact and stops at the given length, so the driver
        // itself stays inside the packet.
        for (int i = 2; i < length; ++i) request[i] = static_cast<unsigned char>(next());
    };
    for (int round = 0; round < 200; ++round) {
        rst_state().capability = 0x60;
        rdev_set_host_path(round % 2 == 0);
        // A round divisible by 4 is also even, so dithering is tried with the host path switched
        // on.
        pref_set_short(12, round % 4 == 0 ? 10 : 30);  // dither or merge in the viewport
        rdev_select_display();
        // A device may report that it failed to open: that ends in the guard.
        rnd_guard([&] {
            if (rdev_open(hostdrv_request) == 0) return;
            unsigned char line[3000] = {};
            rdev_close();
            rdev_release_viewport();
            rdev_palette_begin();
            // Indexes run to 299, past the end of a 256-entry palette.
            rdev_palette_set(static_cast<int>(next() % 300), 1, 2, 3);
            rdev_palette_end();
            // The length is at most 2999, within the 3000-byte line, so an access outside the
            // array would come from the layer and not from the test.
            rdev_write_row(0, 0, 1, static_cast<int>(next() % 3000), line, true);
            unsigned char pixels[4 * 700];
            RowBuffer* row = rdev_rowbuf_new(700, pixels, line, line, line);
            rdev_read_rows(0, row, rdev_current_info(), true);
            rdev_rowbuf_free(row);
            rdev_end_image(false);
        });
        // Runs outside the guard, so a round abandoned by a failed open is still shut down before
        // the next one begins.
        rdev_shutdown(round % 3 == 0);
    }
    pref_set_short(12, 30);
}

}  // namespace
