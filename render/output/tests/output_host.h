// The host of the output tests: the frame's fake host with the entries the output layer and the
// render configuration call besides (the display flush, the text screen, prompts, the file
// dialog), a recording device, and the host's shared display request buffer.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "render/frame/tests/fake_host.h"
#include "render/output/device_layer.h"

// One request a device received: its opcode and the fields the tests look at.
struct RecordedRequest {
    int opcode;
    int flags;
    int x, y, value, count;
    std::string text;  // +4 for DRQ_FILE_NAME
};

struct OutputHost {
    std::vector<RecordedRequest> received;              // by the recording device
    std::function<void(unsigned char*)> device_reply;  // writes the recording device's reply
    std::vector<unsigned char> display_buffer;         // the host's shared buffer
    // The host display driver behind the buffer: each packet's request bytes and length.
    std::function<void(unsigned char*, int)> display_driver;
    int flushes = 0;
    std::vector<std::string> strings;  // answers of entry 4, then RTCANCEL
    std::vector<int> integers;         // answers of entry 5, then RTCANCEL
    std::string chosen_file;           // the file dialog's answer; empty: cancelled
    std::vector<std::string> events;   // "[text screen]", "[screen refreshed]", ...
};
OutputHost& output_host();

int recording_device(unsigned char* request);

class OutputHostTest : public MessageFileHostTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    // The host's display buffer with a queue of `capacity` bytes, lent through the render state.
    void lend_display_buffer(int capacity);
    unsigned char* request() { return request_.data(); }

  private:
    std::vector<unsigned char> request_ = std::vector<unsigned char>(kDeviceRequestSize);
    HostFunctionTable table_{};
};
