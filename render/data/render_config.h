// The render configuration: which display and hard-copy devices of the device table the
// library uses, kept in the file "render.cfg" outside the drawing.
//
// render.cfg is one record of 1512 bytes, little-endian:
//   0 char[32] "Talvo_RENDER" | 32 byte 0x49 | 34 u16 version 6 | 36 u16 display index
//   120 char[59] display device text | 710 u16 hard-copy index | 794 char[59] hard-copy text
//   1504 u16 host display path flag | 1506 u16 flag A | 1508 u16 flag B
//   1510 u16 checksum of bytes 0..1509
// Bytes the module does not write are carried as the file (or a record made afresh) had them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "render/data/rdata.h"
#include "render/output/rout.h"

inline constexpr std::size_t kRenderConfigSize = 1512;

std::uint16_t rcfg_checksum(const unsigned char* bytes, int count);
// The file's path: RENDERCFG (a "\" added), else the folder where librender.so is found along
// QMRK, else the current folder; then "render.cfg".
std::string rcfg_file_name();
int rcfg_read();  // 1 when a valid file was read (and taken), else 0
void rcfg_save();
void rcfg_delete();
void rcfg_store_fields(unsigned char* record);  // signature, version, indexes, flags, checksum

// The module's state.
struct RenderConfig {
    unsigned char record[kRenderConfigSize] = {};
    unsigned char backup[kRenderConfigSize] = {};
    std::string file_name;
    bool name_from_setting = false;  // the folder came from RENDERCFG
    int display_index = 0;
    int hardcopy_index = 1;
    bool host_path = false;
    bool flag_a = false, flag_b = false;
    bool interactive = false;
    bool destination_choice = false;
};
RenderConfig& rcfg_state();

int rcfg_choose_display(int* index);
int rcfg_choose_hardcopy(int* index);
void rcfg_open_display();
void rcfg_open_hardcopy();
void rcfg_open_file_side();
void rcfg_pick_side();
// Makes `side` current again (as it was before devices were opened), with its flags.
void rcfg_restore_side(DeviceSide side);
void rcfg_smooth_check();
void rcfg_show();
void rcfg_banner();
// The localised device names and the first 59 characters of the two device areas; false
// (texts empty) when there is no file.
bool rcfg_describe(char* display_name, char* display_text, char* hardcopy_name,
                   char* hardcopy_text);
int rcfg_yes_no(const char* answer);  // 0 no, 1 yes, 2 invalid, 3 empty
void rcfg_wait_return();              // prompt (62,40)
bool rcfg_destination_choice();

// The configuration record the entry point keeps from load to unload: the drawing name the
// render-data initialisation stores, the loaded flag and the quiet-display word.
struct RenderConfigRecord {
    char* drawing_name;
    std::int32_t loaded;
    std::int32_t quiet_display;  // while set, display output prints no progress
};
RenderConfigRecord*& rcfg_record();  // the current one; null before load and after unload
void rcfg_store_drawing_name(const char* name);  // only when it holds none yet
void rcfg_clear_loaded();
// Whether progress goes unprinted: output to the display while the quiet-display word is set.
bool rcfg_progress_quiet();
