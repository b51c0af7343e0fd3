// The block reference reactor (block_reactor.cpp): references of the finish block "RM_SDB" and
// of the light blocks "DIRECT", "OVERHEAD" and "SH_SPOT" as the drawing gains, loses and gets
// back. dbreactor_enable and dbreactor_detach are the frame's (rdata.h).
#pragma once

#include <cstddef>

#include "render/frame/host_objects.h"
#include "render/frame/rnd.h"

// The fields a finish reference's texts are cut to.
inline constexpr std::size_t kRmsdbAciLength = 3;
inline constexpr std::size_t kRmsdbNameLength = 19;
inline constexpr std::size_t kRmsdbShaderLength = 67;  // COLOR and SURFACE
inline constexpr std::size_t kRmsdbParamsLength = 255;  // SURF1 and SURF2

void dbreactor_attach();  // made and added to the working database, once
// Every block reference of every block table record handed to blkref_appended: 1, or 0 when the
// block table does not open.
int blkref_scan_drawing();
void blkref_appended(const HostObject* reference);
void blkref_erased(const HostObject* reference, int erased);
// The handle (24 bytes) and the attribute texts of a finish reference, each cut to its field.
void finish_from_rmsdb(const HostObject* reference, char* handle, char* name, char* aci,
                       char* colour, char* surface, char* first, char* second);
// 1 with the text of the reference's attribute SNAME (8 characters kept, 9 bytes), else 0.
int light_insert_sname(const HostName* reference, char* text);
void blk_id_in_table(HostName* id, const char* name, HostObject* table);  // 0 when missing
