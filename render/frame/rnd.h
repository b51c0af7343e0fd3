// The render frame: the rendering library's binding to the host and the routines every folder
// of the library shares.
//
// The host hands its HostFunctionTable (render/frame/host_table.h) to _SetzulpPtp on its own
// thread; every qel_ wrapper below reads that thread's table and calls its entry with the
// arguments and result unchanged. All memory of the library comes from the host's heap
// (qel_malloc and friends); nothing replaces malloc or new.
//
// Failures: rnd_unwind ends the entry-point call at once by throwing RndUnwind, which the guard
// (rnd_guard) catches at every place where the host calls the library. Code that holds a
// resource across a call that may unwind keeps it in an RAII owner.
//
// Contents: the host binding; the qel_ wrappers, in entry order; memory, failure and message
// routines; the render state record; movable-memory handles; result lists; drawing and names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "render/frame/host_table.h"

// ---- The host binding ------------------------------------------------------------------------

// Binds `table` to the calling thread (null unbinds it). The table stays the host's.
void rnd_bind_host_table(const HostFunctionTable* table);

// The calling thread's table; null before the host handed one over on this thread.
const HostFunctionTable* rnd_host_table();

// ---- Entry point, commands and dispatch --------------------------------------------------------

// What the export zulpEntryPoint does: serves one message of the host under the guard; 0, or 3
// after an unwind.
int rnd_entry(int message);

bool rnd_reconfigure_pending();  // message 6 came since the last invocation
void rnd_reconfigure_done();
int rnd_dialog_file();  // the id of render.qdl, -1 before it was loaded
// The scratch face file in `directory` (LUCFACEDIR): a backslash is added unless it ends in one,
// then "$face.$db"; an empty directory gives "\$face.$db".
std::string rnd_scratch_face_name(const char* directory);
// Removes the extension of the last component of a chosen file name: a folder's "." stays.
void rnd_drop_extension(char* name);

int rnd_define_commands();    // the 17 commands under both names: 1, or RTFAULT
int rnd_undefine_commands();  // 1, or RTFAULT
void rnd_invoke();            // message 5
void rnd_dispatch(int code, QelItem* arguments);
void rnd_drawing_reset();  // the per-drawing reset, also run by an invocation

// What the dispatcher keeps while a command runs.
struct RndDispatchState {
    int current_code = 0;          // the code of the command now running
    void (*deferred)() = nullptr;  // called once after the command, then cleared
    bool lisp_render = false;      // the LISP mode of the current render run
    // ENTMODS bookkeeping: the count at the command's start, the library's own changes, the
    // others', and whether others changed the drawing since the pipeline last looked.
    std::int32_t entmods_start = 0;
    std::int32_t entmods_own = 0;
    std::int32_t entmods_others = 0;
    bool outside_change = false;
};
RndDispatchState& rnd_dispatch_state();
void rnd_entmods_before();
void rnd_entmods_after();
void rnd_entmods_reset();

// The invoke objects: 107 makes one at a point the user gives, 108 lists and highlights them.
int rnd_invoke_object();
int rnd_list_invoke_objects();

// The model-exchange commands: with arguments their text form, else the interactive one, whose
// failure is reported with its phase (2 import, 1 export, 3 model link).
int kbmin_dispatch(QelItem* arguments);
int kbmout_dispatch(QelItem* arguments);
int fbconv_dispatch(QelItem* arguments);

// ---- What the frame calls of later folders: placeholders (frame_placeholders.cpp) ------------
// The render pipeline: the render run of dispatch code 1004 (front end, scene, statistics
// report) and the statistics command; the front end's state.
int rnd_render_run(QelItem* arguments);
int stats_command(QelItem* arguments);
void stats_reset();
void rcmd_unload_reset();
// The render view's scene tables (render/pipeline/scene_lights.cpp).
void rset_free_tables();
// The image file options from LISP (dispatch code 144; render/frame/file_options_form.cpp).
int cmd_rfileopt_args(QelItem* arguments);
// The render dialogs: answer as cancelled.
int rprefdlg_run();
int rprefdlg_run_if_needed();
int matlibdlg_command(QelItem* arguments);
int geodlg_run();
// The model exchange: answers as cancelled.
int kbmin_command(QelItem* arguments);
int kbmin_run();
int kbmout_command(QelItem* arguments);
int kbmout_run();
int fbconv_command(QelItem* arguments);
int fbconv_run();
void xch_report_error(int phase);

// ---- The qel_ wrappers: entry N of the calling thread's table --------------------------------

[[noreturn]] void qel_fatal(const char* format, ...);  // 0; ends the process when it returns
int qel_alertbox(const char* text);                    // 1
int qel_messagebox(const char* caption, const char* text, std::uint32_t type);  // 2
int qel_askpoint(const double* base, const char* prompt, double* point);  // 3
int qel_askstring(int spaces, const char* prompt, char* text, int size);  // 4
int qel_askint(const char* prompt, int* value);                           // 5
int qel_askkeyword(const char* prompt, char* keyword, int size);          // 7
int qel_printf(const char* format, ...);                                  // 12
int qel_showtext(const char* text);                                       // 13
void* qel_apphandle();                                                    // 15
void* qel_sysregistry();                                                  // 17
int qel_askoptions(int control_bits, const char* keywords);               // 18
int qel_ssget(const char* mode, const double* first, const double* second, const QelItem* filter,
              HostName* set);                                                  // 20
int qel_pickentity(const char* prompt, HostName* entity, double* point);       // 23
int qel_sstransform(const HostName* set, const double (*matrix)[4]);           // 24
int qel_ssentity(const HostName* set, std::int32_t index, HostName* entity);   // 25
int qel_ssrelease(const HostName* set);                                        // 26
int qel_sscount(const HostName* set, std::int32_t* count);                     // 27
int qel_ssmember(const HostName* entity, const HostName* set);                 // 28
int qel_ssremove(const HostName* entity, const HostName* set);                 // 29
int qel_ssadd(const HostName* entity, const HostName* set, HostName* result);  // 30
QelItem* qel_tablenext(const char* table, int rewind);                         // 31
QelItem* qel_tablefind(const char* table, const char* name, int flag);         // 32
int qel_entdel(const HostName* entity);                                        // 33
int qel_lastentity(HostName* entity);                                          // 34
int qel_nextentity(const HostName* entity, HostName* next);                    // 35
QelItem* qel_entget(const HostName* entity);                                   // 36
QelItem* qel_entgetx(const HostName* entity, const QelItem* applications);     // 37
int qel_entmod(const QelItem* data);                                           // 38
int qel_entmake(const QelItem* data);                                          // 39
int qel_dlg_load(const char* file, int* id);                                   // 42
int qel_dlg_unload(int id);                                                    // 43
int qel_dlg_new_at(int id, const char* name, QelDlgCallback callback, int x, int y,
                   QelDialog* dialog);                                                  // 44
int qel_dlg_new(int id, const char* name, QelDlgCallback callback, QelDialog* dialog);  // 45
int qel_dlg_action(QelDialog dialog, const char* key, QelDlgCallback action);           // 46
int qel_dlg_start(QelDialog dialog, int* status);                                       // 47
int qel_dlg_done_at(QelDialog dialog, int status, int* x, int* y);                      // 48
int qel_dlg_done(QelDialog dialog, int status);                                         // 49
int qel_dlg_list_start(QelDialog dialog, const char* key, int operation, int index);    // 51
int qel_dlg_list_add(const char* text);                                                 // 52
int qel_dlg_list_end();                                                                 // 53
int qel_dlg_image_start(QelDialog dialog, const char* key);                             // 54
int qel_dlg_image_end();                                                                // 55
int qel_dlg_image_vector(int x1, int y1, int x2, int y2, int colour);                   // 56
int qel_dlg_image_fill(int x, int y, int width, int height, int colour);                // 57
int qel_dlg_get_tile(QelDialog dialog, const char* key, char* buffer, int size);        // 59
int qel_dlg_get_attr(QelDialog dialog, const char* key, const char* attribute, char* buffer,
                     int size);                                                          // 60
int qel_dlg_get_attr_tile(QelTile tile, const char* attribute, char* buffer, int size);  // 61
int qel_dlg_mode_tile(QelDialog dialog, const char* key, int mode);                      // 62
int qel_dlg_set_tile(QelDialog dialog, const char* key, const char* text);               // 63
int qel_dlg_client_data(QelDialog dialog, const char* key, void* data);                  // 64
int qel_dlg_tile_size(QelDialog dialog, const char* key, int* width, int* height);       // 65
int qel_realtostr(double value, int unit_mode, int precision, char* text, int size);     // 66
int qel_strtodist(const char* text, int unit_mode, double* value);                       // 67
int qel_transform(const double* point, const QelItem* from, const QelItem* to, int displacement,
                  double* result);                                                        // 69
int qel_getvar(const char* name, QelItem* value);                                         // 71
int qel_setvar(const char* name, const QelItem* value);                                   // 72
int qel_screenrestore();                                                                  // 73
int qel_screenrefresh();                                                                  // 74
int qel_textscreen();                                                                     // 75
int qel_handletoentity(const char* handle, HostName* entity);                             // 76
int qel_drawvector(const double* from, const double* to, int colour, int highlight);      // 78
QelItem* qel_buildlist(int type, ...);                                                    // 80
int qel_redraw(const HostName* entity, int mode);                                         // 82
double qel_distance(const double* a, const double* b);                                    // 89
void qel_polarpoint(const double* point, double angle, double distance, double* result);  // 90
int qel_getenv(const char* name, char* buffer, int size);                                 // 91
int qel_locatefile(const char* name, char* path, int size);                               // 92
int qel_filedialog(const char* title, const char* default_name, const char* extension, int flags,
                   QelItem* result);                        // 94
int qel_islower(int character);                             // 97
int qel_toupper(int character);                             // 106
int qel_menucommand(const char* command);                   // 108
int qel_apperror(const char* text);                         // 110
int qel_userbreak();                                        // 112
int qel_wildmatch(const char* text, const char* patterns);  // 113
int qel_renderstate_query(unsigned char* block);            // 114
int qel_displayflush();                                     // 116
int qel_renderstate_begin(unsigned char* record);           // 119
int qel_renderstate_set(unsigned char* record);             // 120
int qel_updateentity(const HostName* entity);               // 122
int qel_picknested(const char* prompt, HostName* entity, double* point, double (*matrix)[3],
                   QelItem** containers, int flag);                                // 123
void qel_free(void* block);                                                        // 124
void* qel_realloc(void* block, std::size_t size);                                  // 125
void* qel_calloc(std::size_t count, std::size_t size);                             // 126
int qel_definefunc(const char* name, int code);                                    // 130
int qel_undefinefunc(const char* name, int code);                                  // 131
int qel_invoke(const QelItem* arguments, QelItem** result);                        // 132
int qel_registerapp(const char* application);                                      // 133
int qel_putsym(const char* symbol, const QelItem* value);                          // 135
QelItem* qel_newitem(int type);                                                    // 137
int qel_freelist(QelItem* list);                                                   // 138
int qel_retlist(const QelItem* list);                                              // 139
int qel_retstring(const char* text);                                               // 142
int qel_rettrue(int value);                                                        // 144
int qel_retnil();                                                                  // 147
int qel_retquiet();                                                                // 148
int qel_funccode();                                                                // 150
QelItem* qel_callargs();                                                           // 151
void* qel_workingdb();                                                             // 152
void* qel_objectservices();                                                        // 154
int qel_openobject(void** object, const HostName* id, int mode, int flag);         // 158
void* qel_new(std::size_t size);                                                   // 159
void qel_delete(void* storage);                                                    // 160
int qel_command(int type, ...);                                                    // 161
void* qel_malloc(std::size_t size);                                                // 162
int qel_facetfile(const HostName* set, QelItem** name, int vertex_normals);         // 163
int qel_objectid(HostName* id, const HostName* entity);                            // 164
int qel_help(const char* file, const char* topic, int mode);                       // 166
std::size_t qel_msize(void* block);                                                // 170
void qel_assertfail(const char* expression, const char* source, int line);         // 171
void qel_strfree(char* text);                                                      // 175
char* qel_strdup(const char* text);                                                // 187
char* qel_stralloc(const char* text, int flag);                                    // 189
int qel_strupper(char* text);                                                      // 190
int qel_memstatus(unsigned char* block);                                           // 193
void* qel_newtableobject();                                                        // 196

// ---- Memory, failures and messages ------------------------------------------------------------

// What an unwind throws; only the guard catches it.
struct RndUnwind {};

// Library-wide flags of the frame.
struct RndFlags {
    bool quiet_alloc = false;  // rnd_alloc answers null instead of unwinding
    bool lisp_mode = false;    // the running command came from LISP (rnd_alert prints)
    bool fatal_shown = false;  // the first rnd_fatal showed its box: later ones show none
    bool aborted = false;      // an rnd_abort happened since the library was loaded
    int sticky_break = 0;      // the last non-zero answer of qel_userbreak
};
RndFlags& rnd_flags();

// Runs `body` under the entry guard: 0 when it returned, 3 when it unwound.
template <class Body>
int rnd_guard(Body&& body) {
    try {
        body();
        return 0;
    } catch (const RndUnwind&) {
        return 3;
    }
}

void rnd_hold_unwind();
bool rnd_unwind_held();
void rnd_resume_held_unwind();  // throws RndUnwind when one is held, clearing it

// Runs a library callback that the host called (dialog action, reactor, object slot): an unwind
// inside it is held, so that no exception crosses host code, and the callback answers false.
// The held unwind resumes as soon as the host call that led here returns into the library (every
// qel_ wrapper checks); with no such call below, the entry point reports it.
template <class Body>
bool rnd_host_callback(Body&& body) {
    try {
        body();
        return true;
    } catch (const RndUnwind&) {
        rnd_hold_unwind();
        return false;
    }
}

// Every dialog callback the library hands the host (qel_dlg_new, qel_dlg_action) is
// rnd_dialog_action<Action>: Action runs as a host callback, and an unwind inside it ends the
// dialog (status 0, cancelled) before control goes back to the host; the unwind then resumes
// when qel_dlg_start returns into the library.
void rnd_dialog_abandon(QelDialog dialog);
template <void (*Action)(const QelDlgCallbackPacket*)>
void rnd_dialog_action(const QelDlgCallbackPacket* packet) {
    if (!rnd_host_callback([packet] { Action(packet); })) {
        rnd_dialog_abandon(packet->dialog);
    }
}

// A block of the host heap (entry 162). Null from the host: null while quiet_alloc is set, else
// rnd_fatalf with message (93,1) and the size.
void* rnd_alloc(std::size_t size);
// rnd_alloc, only when the host's memory status (entry 193: the 32-bit words at bytes 12 and 20
// of its 32-byte block) shows at least `size` bytes available; else null, silently.
void* rnd_alloc_if_room(std::size_t size);
void rnd_free(void* block);
void rnd_free_ptr(void** block);     // frees a non-null block and sets the pointer null
char* rnd_strdup(const char* text);  // null stays null; else a copy in rnd_alloc storage

[[noreturn]] void rnd_fatal(const char* text);  // box "Render" (first time), "%s", rnd_abort
[[noreturn]] void rnd_fatalf(const char* format, ...);  // formatted into 200 bytes, cut to fit
[[noreturn]] void rnd_abort();
[[noreturn]] void rnd_unwind(int unused = 0);
void rnd_alert(const char* text);  // "ALERT: %s\n" in LISP mode, else the host's alert box
void rnd_print(const char* text);  // "%s\n"
int rnd_report_errno();            // message (2, ERRNO) for ERRNO 1..84: 1; else 0
int rnd_user_break();              // sticky: once the host answered non-zero it is not asked
void rnd_user_break_reset();

// The text of message (group, number) of render.xmx; the empty text while no file is open.
const char* rnd_message(int group, int number);

// A message box of the host window with OK (host entry 2): the host's answer, IDOK (1) when
// the user closed it.
int rnd_message_box(const char* caption, const char* text);

// ---- The render state record and the movable-memory handles -----------------------------------

inline constexpr std::size_t kRenderStateRecordSize = 96;
inline constexpr int kRenderStateBusy = 8;  // the answer when the display is already taken

// Display states: 6 the host's (initial), 3 taken from 6, 4 released after a command, 5 taken
// from 4.
struct RenderState {
    std::int32_t capability = 0;  // 0: the host display driver takes no part
    void* display_buffer = nullptr;
    std::uint16_t state = 6;
    bool viewport_rendering = false;
    bool viewport_rendering_sent = false;  // its value in the last rst_fill
};
RenderState& rst_state();

void rst_init();                       // entry 114; also the application-name list
void rst_fill(unsigned char* record);  // 96 bytes, state field left for the caller
int rst_begin();
int rst_set(int new_state);

// The application names asked for with qel_entgetx: "LUC_RENDER", "LUC_INVOKE", "LUC_FINISH".
const QelItem* rnd_app_names();

struct MemHandle {
    std::int32_t handle = -1;
    void* block = nullptr;
};
inline constexpr int kMemHandleSlots = 25;
std::int32_t hmem_alloc(MemHandle* record, std::int32_t size);  // handle, or -1
void* hmem_lock(MemHandle* record, std::int32_t size);
void hmem_free(void* block);
int hmem_release(MemHandle* record);

// ---- Result lists and pair lists --------------------------------------------------------------

QelItem* gtval(int code, QelItem* list);        // null list: fatal
QelItem* gtval_prev(int code, QelItem** list);  // the item before the first of `code`
int rb_release(QelItem** list);                 // RTEMPTY when already empty, else RTNORM
QelItem* rb_last(QelItem* list);                // the list's last item (the list is not empty)
// In a list of (name, value) string pairs, the pair whose value is `value` gets a new name
// item holding `name`; that item, or null after message (12,1).
QelItem* rb_replace_named(QelItem* pairs, const char* name, const char* value);

// The library's record lists: (name, handle) string pairs in ascending byte order of the names.
// The shared text holds the message of the last pair not found.
inline constexpr std::size_t kRndSharedTextSize = 256;
const char* rnd_shared_text();
char* rnd_shared_text_buffer();                                // for the routines that fill it
void pairlist_insert_sorted(QelItem** pairs, QelItem* data);   // group 1000's name, group 5
void pairlist_insert_name(QelItem** pairs, const char* name);  // with an empty value
void pairlist_remove(QelItem** pairs, const char* name);       // absent: fatal, message (12,2)
int pairlist_remove_quiet(QelItem** pairs, const char* name);  // absent: 0, text prepared
int pairlist_return_names(const QelItem* pairs);  // the names as the LISP value: RTEMPTY
// The pairs of the set's records (read with rnd_app_names), from the last entity to the first.
// For the scene list, records named "Pref...", "Full Opt..." or "Quick Opt..." are deleted from
// the drawing instead. RTNORM.
int pairlist_from_selection(const HostName* set, QelItem** pairs, bool scene_records);

// ---- Drawing, names and texts ----------------------------------------------------------------

QelItem* sysvar_push(const char* name, int value);    // the saved value, a new short item
int sysvar_pop(const char* name, QelItem* saved);     // sets it back and frees the item
int is_paper_space(int report);                       // TILEMODE 0 and CVPORT 1
int tbl_exists(const char* table, const char* name);  // the record is in the table: 0 or 1
int appid_ensure(const char* application);  // registered unless APPID has it; 0 after (12,11)
void blk_define(const char* name);  // the block on layer UMBREL at the UCS origin, unless defined
// `point` from system `from` to `to` (0 world, 1 user, 2 display): RTNORM, else fatal.
int pt_trans(const double* point, int from, int to, int displacement, double* result);
void pt_trans_0_1(double* result);  // the world origin in the current user system
void geo_arbitrary_x(const double* normal, double* axis);  // the arbitrary axis rule
// Null, or no character of class 0x117 (in the two-byte alphabetic modes a pair is one visible
// character): 1.
int text_is_blank(const char* text);

// The geometry constants.
inline constexpr double kGeoOrigin3d[3] = {0.0, 0.0, 0.0};
inline constexpr double kGeoOrigin2d[2] = {0.0, 0.0};
inline constexpr double kGeoUnitX[3] = {1.0, 0.0, 0.0};
inline constexpr double kGeoUnitY[3] = {0.0, 1.0, 0.0};
inline constexpr double kGeoUnitZ[3] = {0.0, 0.0, 1.0};
inline constexpr double kGeoIdentity4[4][4] = {
    {1.0, 0.0, 0.0, 0.0}, {0.0, 1.0, 0.0, 0.0}, {0.0, 0.0, 1.0, 0.0}, {0.0, 0.0, 0.0, 1.0}};
inline constexpr double kGeoIdentity3[3][3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};

// Blocks, views, layers and group 1 texts of the drawing.
int blk_available(const char* name);  // defined, or "NAME.qdw" on the host's search path
// The references of the comma-separated block names, the whole drawing selected ("_X"): 1, or 0
// when no name is a defined block or the selection failed.
int blk_select_inserts(const char* names, HostName* set);
QelItem* view_find(const char* name);  // the "VIEW" record; null also for a flagged one (70 & 1)
// The filter (-4 "<or") (8 layer)... (-4 "or>") of every layer neither flagged (70 & 1) nor off
// (colour below 0) in `list`; its last item.
QelItem* layer_filter_usable(QelItem** list);
const char* ent_text1(const HostName* entity);                // group 1 in the shared text
int ent_set_text1(const HostName* entity, const char* text);  // qel_entmod's answer

// A system variable's text; empty when it is missing or no text.
std::string sysvar_text(const char* name);

// Host configuration values and the search of files along path lists.
const char* host_getenv_str(const char* name);  // a static copy; null when missing or empty
// Finds `name`: itself, in the drawing's folder (DWGPREFIX), in each folder of the
// ";"-separated `paths`, then in each folder listed by "lucmaps.pth" on the host's search path.
// 1 with the path in `result` (`size` bytes), else 0.
int map_find_on_paths(const char* name, const char* paths, char* result, std::size_t size);
// map_find_on_paths along the host configuration value "QMRK": RTNORM or RTFAULT.
int file_find_on_env_path(const char* name, char* result, std::size_t size);

int name_valid8(char* name);   // cut to 8, upper-cased, refused characters; 0 or 1
int name_valid16(char* name);  // cut to 16, upper-cased, 1 to 16 characters; 0 or 1
int rgb_in_unit_range(double red, double green, double blue);
int rnd_dbcs_codepage();  // "syscodepage", read once: 0 single-byte, 1 to 4 double-byte kinds
void rnd_dbcs_codepage_forget();  // for tests: the next call reads "syscodepage" again
void text_upper_sbcs(char* text);
void text_upper_host(char* text, std::size_t size);
void path_to_backslash(char* path);
const char* text_chr(const char* text, int character);  // the first occurrence, or null
void rnd_noop();                                        // the empty callback
// The product's years (message (47,1)) and release (message (47,2) and the build code), each
// into 60 bytes.
void rnd_product_text(char* years, char* release);
int ui_ask_char(short* key);  // the first character of a text read from the command line: 1
void ui_spinner(int* counter, const char* prefix);

// 64-bit entity handles as hexadecimal text.
std::uint64_t dbhandle_from_hex(const char* text);  // bad text: the null handle 0
std::string dbhandle_to_hex(std::uint64_t handle);  // upper case, "0" for the null handle

// ---- The host's runtime objects (host_services.cpp) -------------------------------------------

// The classes whose descriptors the library looks up in "ClassDictionary", once each.
enum class HostClass {
    database_reactor,   // "ZornDatabaseReactor"
    entity,             // "ZornEntity"
    dictionary,         // "ZornDictionary"
    attribute,          // "ZornAttribute"
    block_reference,    // "ZornBlockReference"
    class_descriptor,   // "ZulpClass"
    object_dictionary,  // "ZulpDictionary"
    dynamic_linker,     // "ZulpDynamicLinker"
    object,             // "ZulpObject"
    service,            // "ZulpService"
};
struct HostObject;
HostObject* hostclass_find(HostClass which);  // null when the host has no such class
void hostclass_forget();                      // a new host: descriptors are looked up again
// 1 when the object's class is `which` or derives from it.
int hostobject_is_kind_of(const HostObject* object, HostClass which);

int hostsvc_exists(const char* name);                           // "ServiceDictionary" holds it
int hostsvc_load_module(const char* file, int flag);            // non-zero when loaded
void* hostsvc_symbol(const char* service, const char* symbol);  // null when absent
// Makes the library's service object (a "ZulpService" holding the module object of entry 15)
// and has the dynamic linker register it under `name`: non-zero when registered; the host then
// owns it.
int hostsvc_register(const char* name);

// The two entries of the landscape module ("VERDEX_SERVICES"), null when it is absent.
struct LandscapeCallbacks {
    void* new_plant;
    void* object_is_a_plant;
};
LandscapeCallbacks& rnd_landscape();
// Registers "RENDER_SERVICES", then loads the landscape module when it is there and keeps its
// two entries.
void rnd_bind_services();
