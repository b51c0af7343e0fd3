// The host function table: the one door through which the rendering library reaches the host.
//
// The host fills a HostFunctionTable and hands it to the library's export _SetzulpPtp; the
// library then calls every host service through it (the qel_ wrappers of rnd.h). Entry N of the
// table is the N-th function pointer: the members stand in entry order, 0 to 196, one typed
// pointer each, and the entries the library does not use are `unused_...` slots that the host
// fills with traps. Host and library share the table in-process, so the members keep natural
// C++ types; no byte offset is part of the contract.
//
// Conventions of the entries: status codes and item types are those of hostlink/qel_types.h;
// an entity or selection-set name is two 32-bit words (`const std::int32_t*` in, `std::int32_t*`
// out); an entry that fills a caller's buffer takes the buffer's size in bytes and never writes
// past it (the text is cut to fit, NUL-terminated); the variadic entries 0, 12, 80 and 161 take
// a va_list of the caller's arguments.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "hostlink/qel_types.h"

using HostName = std::int32_t;  // one word of an entity or selection-set name

// A slot the library must not call; the host's trap names the entry and ends the process.
using HostUnusedEntry = void (*)();

struct HostFunctionTable {
    void (*qel_fatal)(const char* format, va_list arguments);  // 0
    int (*qel_alertbox)(const char* text);                     // 1
    // 2: a message box owned by the host window, of MessageBox's types and answers
    // (platform/message_box.h). The library's own boxes go through the host, whose user
    // interface shows, answers and records them.
    int (*qel_messagebox)(const char* caption, const char* text, std::uint32_t type);
    int (*qel_askpoint)(const double* base, const char* prompt, double* point);  // 3
    int (*qel_askstring)(int spaces, const char* prompt, char* text, int size);  // 4
    int (*qel_askint)(const char* prompt, int* value);                           // 5
    HostUnusedEntry unused_6;
    int (*qel_askkeyword)(const char* prompt, char* keyword, int size);  // 7
    HostUnusedEntry unused_8_11[4];
    int (*qel_printf)(const char* format, va_list arguments);  // 12
    int (*qel_showtext)(const char* text);                     // 13
    HostUnusedEntry unused_14;
    void* (*qel_apphandle)();  // 15: the host's object for this module
    HostUnusedEntry unused_16;
    void* (*qel_sysregistry)();  // 17: the runtime registry, a dictionary
    int (*qel_askoptions)(int control_bits, const char* keywords);  // 18
    HostUnusedEntry unused_19;
    int (*qel_ssget)(const char* mode, const double* first, const double* second,
                     const QelItem* filter, HostName* set);  // 20
    HostUnusedEntry unused_21_22[2];
    int (*qel_pickentity)(const char* prompt, HostName* entity, double* point);       // 23
    int (*qel_sstransform)(const HostName* set, const double (*matrix)[4]);           // 24
    int (*qel_ssentity)(const HostName* set, std::int32_t index, HostName* entity);   // 25
    int (*qel_ssrelease)(const HostName* set);                                        // 26
    int (*qel_sscount)(const HostName* set, std::int32_t* count);                     // 27
    int (*qel_ssmember)(const HostName* entity, const HostName* set);                 // 28
    int (*qel_ssremove)(const HostName* entity, const HostName* set);                 // 29
    int (*qel_ssadd)(const HostName* entity, const HostName* set, HostName* result);  // 30
    QelItem* (*qel_tablenext)(const char* table, int rewind);                         // 31
    QelItem* (*qel_tablefind)(const char* table, const char* name, int flag);         // 32
    int (*qel_entdel)(const HostName* entity);                                        // 33
    int (*qel_lastentity)(HostName* entity);                                          // 34
    int (*qel_nextentity)(const HostName* entity, HostName* next);                    // 35
    QelItem* (*qel_entget)(const HostName* entity);                                   // 36
    QelItem* (*qel_entgetx)(const HostName* entity, const QelItem* applications);     // 37
    int (*qel_entmod)(const QelItem* data);                                           // 38
    int (*qel_entmake)(const QelItem* data);                                          // 39
    HostUnusedEntry unused_40_41[2];
    int (*qel_dlg_load)(const char* file, int* id);  // 42
    int (*qel_dlg_unload)(int id);                   // 43
    int (*qel_dlg_new_at)(int id, const char* name, QelDlgCallback callback, int x, int y,
                          QelDialog* dialog);  // 44
    int (*qel_dlg_new)(int id, const char* name, QelDlgCallback callback,
                       QelDialog* dialog);                                            // 45
    int (*qel_dlg_action)(QelDialog dialog, const char* key, QelDlgCallback action);  // 46
    int (*qel_dlg_start)(QelDialog dialog, int* status);                              // 47
    int (*qel_dlg_done_at)(QelDialog dialog, int status, int* x, int* y);             // 48
    int (*qel_dlg_done)(QelDialog dialog, int status);                                // 49
    HostUnusedEntry unused_50;
    int (*qel_dlg_list_start)(QelDialog dialog, const char* key, int operation, int index);  // 51
    int (*qel_dlg_list_add)(const char* text);                                               // 52
    int (*qel_dlg_list_end)();                                                               // 53
    int (*qel_dlg_image_start)(QelDialog dialog, const char* key);                           // 54
    int (*qel_dlg_image_end)();                                                              // 55
    int (*qel_dlg_image_vector)(int x1, int y1, int x2, int y2, int colour);                 // 56
    int (*qel_dlg_image_fill)(int x, int y, int width, int height, int colour);              // 57
    HostUnusedEntry unused_58;
    int (*qel_dlg_get_tile)(QelDialog dialog, const char* key, char* buffer, int size);  // 59
    int (*qel_dlg_get_attr)(QelDialog dialog, const char* key, const char* attribute, char* buffer,
                            int size);  // 60
    int (*qel_dlg_get_attr_tile)(QelTile tile, const char* attribute, char* buffer,
                                 int size);                                                  // 61
    int (*qel_dlg_mode_tile)(QelDialog dialog, const char* key, int mode);                   // 62
    int (*qel_dlg_set_tile)(QelDialog dialog, const char* key, const char* text);            // 63
    int (*qel_dlg_client_data)(QelDialog dialog, const char* key, void* data);               // 64
    int (*qel_dlg_tile_size)(QelDialog dialog, const char* key, int* width, int* height);    // 65
    int (*qel_realtostr)(double value, int unit_mode, int precision, char* text, int size);  // 66
    int (*qel_strtodist)(const char* text, int unit_mode, double* value);                    // 67
    HostUnusedEntry unused_68;
    int (*qel_transform)(const double* point, const QelItem* from, const QelItem* to,
                         int displacement, double* result);  // 69
    HostUnusedEntry unused_70;
    int (*qel_getvar)(const char* name, QelItem* value);              // 71
    int (*qel_setvar)(const char* name, const QelItem* value);        // 72
    int (*qel_screenrestore)();                                       // 73
    int (*qel_screenrefresh)();                                       // 74
    int (*qel_textscreen)();                                          // 75
    int (*qel_handletoentity)(const char* handle, HostName* entity);  // 76
    HostUnusedEntry unused_77;
    int (*qel_drawvector)(const double* from, const double* to, int colour, int highlight);  // 78
    HostUnusedEntry unused_79;
    QelItem* (*qel_buildlist)(int type, va_list arguments);  // 80
    HostUnusedEntry unused_81;
    int (*qel_redraw)(const HostName* entity, int mode);  // 82
    HostUnusedEntry unused_83_88[6];
    double (*qel_distance)(const double* a, const double* b);  // 89
    void (*qel_polarpoint)(const double* point, double angle, double distance,
                           double* result);                         // 90
    int (*qel_getenv)(const char* name, char* buffer, int size);    // 91
    int (*qel_locatefile)(const char* name, char* path, int size);  // 92
    HostUnusedEntry unused_93;
    int (*qel_filedialog)(const char* title, const char* default_name, const char* extension,
                          int flags, QelItem* result);  // 94
    HostUnusedEntry unused_95_96[2];
    int (*qel_islower)(int character);  // 97
    HostUnusedEntry unused_98_105[8];
    int (*qel_toupper)(int character);  // 106
    HostUnusedEntry unused_107;
    int (*qel_menucommand)(const char* command);  // 108
    HostUnusedEntry unused_109;
    int (*qel_apperror)(const char* text);  // 110
    HostUnusedEntry unused_111;
    int (*qel_userbreak)();                                        // 112
    int (*qel_wildmatch)(const char* text, const char* patterns);  // 113
    int (*qel_renderstate_query)(unsigned char* block);            // 114: 96 bytes
    HostUnusedEntry unused_115;
    int (*qel_displayflush)();  // 116
    HostUnusedEntry unused_117_118[2];
    int (*qel_renderstate_begin)(unsigned char* record);  // 119: a 96-byte RenderStateRecord
    int (*qel_renderstate_set)(unsigned char* record);    // 120: a 96-byte RenderStateRecord
    HostUnusedEntry unused_121;
    int (*qel_updateentity)(const HostName* entity);  // 122
    int (*qel_picknested)(const char* prompt, HostName* entity, double* point, double (*matrix)[3],
                          QelItem** containers, int flag);     // 123
    void (*qel_free)(void* block);                             // 124
    void* (*qel_realloc)(void* block, std::size_t size);       // 125
    void* (*qel_calloc)(std::size_t count, std::size_t size);  // 126
    HostUnusedEntry unused_127_129[3];
    int (*qel_definefunc)(const char* name, int code);              // 130
    int (*qel_undefinefunc)(const char* name, int code);            // 131
    int (*qel_invoke)(const QelItem* arguments, QelItem** result);  // 132
    int (*qel_registerapp)(const char* application);                // 133
    HostUnusedEntry unused_134;
    int (*qel_putsym)(const char* symbol, const QelItem* value);  // 135
    HostUnusedEntry unused_136;
    QelItem* (*qel_newitem)(int type);        // 137
    int (*qel_freelist)(QelItem* list);       // 138
    int (*qel_retlist)(const QelItem* list);  // 139
    HostUnusedEntry unused_140_141[2];
    int (*qel_retstring)(const char* text);  // 142
    HostUnusedEntry unused_143;
    int (*qel_rettrue)(int value);  // 144
    HostUnusedEntry unused_145_146[2];
    int (*qel_retnil)();    // 147
    int (*qel_retquiet)();  // 148
    HostUnusedEntry unused_149;
    int (*qel_funccode)();       // 150
    QelItem* (*qel_callargs)();  // 151
    void* (*qel_workingdb)();    // 152
    HostUnusedEntry unused_153;
    void* (*qel_objectservices)();  // 154
    HostUnusedEntry unused_155_157[3];
    int (*qel_openobject)(void** object, const HostName* id, int mode, int flag);         // 158
    void* (*qel_new)(std::size_t size);                                                   // 159
    void (*qel_delete)(void* storage);                                                    // 160
    int (*qel_command)(int type, va_list arguments);                                      // 161
    void* (*qel_malloc)(std::size_t size);                                                // 162
    // 163: writes the geometry cache file of the set and hands its name back as a string item,
    // which the library frees (qel_freelist).
    int (*qel_facetfile)(const HostName* set, QelItem** name, int vertex_normals);
    int (*qel_objectid)(HostName* id, const HostName* entity);                            // 164
    HostUnusedEntry unused_165;
    int (*qel_help)(const char* file, const char* topic, int mode);  // 166
    HostUnusedEntry unused_167_169[3];
    std::size_t (*qel_msize)(void* block);                                         // 170
    void (*qel_assertfail)(const char* expression, const char* source, int line);  // 171
    HostUnusedEntry unused_172_174[3];
    void (*qel_strfree)(char* text);  // 175
    HostUnusedEntry unused_176_186[11];
    char* (*qel_strdup)(const char* text);  // 187
    HostUnusedEntry unused_188;
    char* (*qel_stralloc)(const char* text, int flag);  // 189
    int (*qel_strupper)(char* text);                    // 190
    HostUnusedEntry unused_191_192[2];
    int (*qel_memstatus)(unsigned char* block);  // 193: 32 bytes, first word 32
    HostUnusedEntry unused_194_195[2];
    void* (*qel_newtableobject)();  // 196
};

// The number of entries: every member above is one pointer-sized slot.
inline constexpr int kHostTableEntries = 197;
static_assert(sizeof(HostFunctionTable) == kHostTableEntries * sizeof(void (*)()));
static_assert(offsetof(HostFunctionTable, qel_printf) == 12 * sizeof(void (*)()));
static_assert(offsetof(HostFunctionTable, qel_buildlist) == 80 * sizeof(void (*)()));
static_assert(offsetof(HostFunctionTable, qel_free) == 124 * sizeof(void (*)()));
static_assert(offsetof(HostFunctionTable, qel_command) == 161 * sizeof(void (*)()));
static_assert(offsetof(HostFunctionTable, qel_malloc) == 162 * sizeof(void (*)()));
static_assert(offsetof(HostFunctionTable, qel_stralloc) == 189 * sizeof(void (*)()));
