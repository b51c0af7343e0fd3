// The import pipeline: the decoded image becomes two anonymous blocks, one of SOLID entities
// (one per rectangle of pxt_collect_solids) and one frame with the file name; the frame block is
// inserted, moved and scaled by the user through the host's MOVE and SCALE, and the reference
// is then switched to the image block. Every message comes from module 38.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

// Checks an internal condition: on failure prints "PIXTREL: Assertion (...) failed ..." and
// ends the program through qel_appfatal. Gives the condition.
bool pxt_check(bool condition, const char* expression, int line);
#define PXT_CHECK(condition) pxt_check((condition), #condition, __LINE__)

// Makes an anonymous block around `body`: drops any block in progress, sends the BLOCK header,
// runs the body and, when it succeeds, the ENDBLK, whose answer names the block. The name, or
// empty (38:5 printed when the host did not end the block; the block dropped when the body
// failed).
std::string pxt_make_block(const std::function<bool()>& body);

// The image block's body: edge filter (RIEDGE), mapping, one SOLID per rectangle in its host
// colour. The frame block's body: a closed POLYLINE around the image and a TEXT `label` fitted
// across it; fails when there is no valid matrix.
bool pxt_solids_body();
bool pxt_frame_body(const char* label);

// Imports the image at `path`: the decoder reads an open stream (stream mode) or opens the path
// itself (name mode). `label` is the name written into the frame. True when the image was
// inserted; failures print their message (38:6 open, 38:7 decode, 38:10 no image block).
bool pxt_import(const char* path, const char* label, int (*decoder)(std::FILE* stream));
bool pxt_import(const char* path, const char* label, int (*decoder)(const char* path));
