// The qel_ wrappers: each reads the calling thread's host table and calls its entry with the
// caller's arguments, handing the result back unchanged. When a library callback held an unwind
// while the host ran (rnd_host_callback), it resumes as soon as the host call returns. The variadic
// entries receive the caller's arguments as a va_list.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "render/frame/rnd.h"

namespace {

// The library calls the host only on the thread that handed the table over; a call from any
// other thread is a fault of the library.
const HostFunctionTable& host() {
    // The table is fetched anew by each wrapper call instead of being kept in a static, because it
    // belongs to the calling thread; a kept pointer would carry one thread's table into another.
    const HostFunctionTable* table = rnd_host_table();
    // Without a table none of the host's message entries can be reached, so the report goes to
    // stderr. Calling qel_fatal here would not work: it asks for the same table and would come
    // back to this test without end.
    if (table == nullptr) {
        std::fputs("render: host service called on a thread without the host table\n", stderr);
        std::abort();
    }
    // The reference is never to a null table, so the wrappers call through it without a test of
    // their own. The single entries are not tested either; the table's provider must have filled
    // in each entry that is used.
    return *table;
}

// A host call has come back: an unwind that a callback held while the host ran resumes here.
template <class Result>
Result after_host(Result result) {
    // The host call is the argument of this function, so it has finished and its frames are gone
    // before this line runs. If an unwind is held, control leaves here and the caller never
    // receives the result.
    rnd_resume_held_unwind();
    return result;
}

}  // namespace

void qel_fatal(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // The host does the formatting and consumes the va_list. After that the list's value is
    // indeterminate, so only va_end may follow.
    host().qel_fatal(format, arguments);
    va_end(arguments);
    std::abort();  // the host's fatal report does not come back
}

// The arguments must match the format exactly, since they cross as an untyped va_list and neither
// this wrapper nor the compiler's ordinary conversions correct a mismatch.
int qel_printf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // The result is kept in a local so that va_end runs before after_host. A resumed unwind would
    // otherwise leave the function between va_start and va_end, which the language does not allow.
    const int result = host().qel_printf(format, arguments);
    va_end(arguments);
    return after_host(result);
}

// `type` is both the first item's type and the last named parameter, from which va_start finds the
// rest. The callers in rmat_form.cpp close each list with RTEMPTY. Variadic promotion applies, so
// a short arrives as an int and a float as a double, and a value of another type must be cast at
// the call.
QelItem* qel_buildlist(int type, ...) {
    va_list arguments;
    va_start(arguments, type);
    QelItem* result = host().qel_buildlist(type, arguments);
    va_end(arguments);
    return after_host(result);
}

// Built like qel_buildlist: the first type is named and the remainder travels as a va_list, closed
// by va_end before a held unwind can resume.
int qel_command(int type, ...) {
    va_list arguments;
    va_start(arguments, type);
    const int result = host().qel_command(type, arguments);
    va_end(arguments);
    return after_host(result);
}

int qel_alertbox(const char* text) {
    return after_host(host().qel_alertbox(text));
}
int qel_messagebox(const char* caption, const char* text, std::uint32_t type) {
    return after_host(host().qel_messagebox(caption, text, type));
}
// Two results come back: the status as the return value and the point through `point`. The status
// should be tested before the point is used.
int qel_askpoint(const double* base, const char* prompt, double* point) {
    return after_host(host().qel_askpoint(base, prompt, point));
}
int qel_askstring(int spaces, const char* prompt, char* text, int size) {
    return after_host(host().qel_askstring(spaces, prompt, text, size));
}
int qel_askint(const char* prompt, int* value) {
    return after_host(host().qel_askint(prompt, value));
}
int qel_askkeyword(const char* prompt, char* keyword, int size) {
    return after_host(host().qel_askkeyword(prompt, keyword, size));
}
int qel_showtext(const char* text) {
    return after_host(host().qel_showtext(text));
}
void* qel_apphandle() {
    return after_host(host().qel_apphandle());
}
void* qel_sysregistry() {
    return after_host(host().qel_sysregistry());
}
int qel_askoptions(int control_bits, const char* keywords) {
    return after_host(host().qel_askoptions(control_bits, keywords));
}
int qel_ssget(const char* mode, const double* first, const double* second, const QelItem* filter,
              HostName* set) {
    return after_host(host().qel_ssget(mode, first, second, filter, set));
}
int qel_pickentity(const char* prompt, HostName* entity, double* point) {
    return after_host(host().qel_pickentity(prompt, entity, point));
}
// The matrix is passed as rows of four doubles, unlike qel_picknested, whose rows have three; the
// pointer types keep the two from being mixed up.
int qel_sstransform(const HostName* set, const double (*matrix)[4]) {
    return after_host(host().qel_sstransform(set, matrix));
}
// The set comes first here, while qel_ssmember, qel_ssremove and qel_ssadd take the entity first.
int qel_ssentity(const HostName* set, std::int32_t index, HostName* entity) {
    return after_host(host().qel_ssentity(set, index, entity));
}
int qel_ssrelease(const HostName* set) {
    return after_host(host().qel_ssrelease(set));
}
int qel_sscount(const HostName* set, std::int32_t* count) {
    return after_host(host().qel_sscount(set, count));
}
// Entity before set. Both are const HostName pointers, so a swapped pair compiles without a
// warning and asks the host about the wrong names; the same holds for qel_ssremove and qel_ssadd.
int qel_ssmember(const HostName* entity, const HostName* set) {
    return after_host(host().qel_ssmember(entity, set));
}
int qel_ssremove(const HostName* entity, const HostName* set) {
    return after_host(host().qel_ssremove(entity, set));
}
// Both names going in are const, so a name can come back only through `result`.
int qel_ssadd(const HostName* entity, const HostName* set, HostName* result) {
    return after_host(host().qel_ssadd(entity, set, result));
}
QelItem* qel_tablenext(const char* table, int rewind) {
    return after_host(host().qel_tablenext(table, rewind));
}
QelItem* qel_tablefind(const char* table, const char* name, int flag) {
    return after_host(host().qel_tablefind(table, name, flag));
}
int qel_entdel(const HostName* entity) {
    return after_host(host().qel_entdel(entity));
}
int qel_lastentity(HostName* entity) {
    return after_host(host().qel_lastentity(entity));
}
int qel_nextentity(const HostName* entity, HostName* next) {
    return after_host(host().qel_nextentity(entity, next));
}
QelItem* qel_entget(const HostName* entity) {
    return after_host(host().qel_entget(entity));
}
QelItem* qel_entgetx(const HostName* entity, const QelItem* applications) {
    return after_host(host().qel_entgetx(entity, applications));
}
int qel_entmod(const QelItem* data) {
    return after_host(host().qel_entmod(data));
}
int qel_entmake(const QelItem* data) {
    return after_host(host().qel_entmake(data));
}
// The dialog file's id goes out through `id`, while the returned int is the host's status; both
// are ints and easily confused.
int qel_dlg_load(const char* file, int* id) {
    return after_host(host().qel_dlg_load(file, id));
}
int qel_dlg_unload(int id) {
    return after_host(host().qel_dlg_unload(id));
}
int qel_dlg_new_at(int id, const char* name, QelDlgCallback callback, int x, int y,
                   QelDialog* dialog) {
    return after_host(host().qel_dlg_new_at(id, name, callback, x, y, dialog));
}
int qel_dlg_new(int id, const char* name, QelDlgCallback callback, QelDialog* dialog) {
    return after_host(host().qel_dlg_new(id, name, callback, dialog));
}
int qel_dlg_action(QelDialog dialog, const char* key, QelDlgCallback action) {
    return after_host(host().qel_dlg_action(dialog, key, action));
}
// Actions registered through qel_dlg_new and qel_dlg_action may run inside a host call such as
// this one. An unwind held by one of them resumes here, after the host has returned, and not
// across the host's frames.
int qel_dlg_start(QelDialog dialog, int* status) {
    return after_host(host().qel_dlg_start(dialog, status));
}
int qel_dlg_done_at(QelDialog dialog, int status, int* x, int* y) {
    return after_host(host().qel_dlg_done_at(dialog, status, x, y));
}
int qel_dlg_done(QelDialog dialog, int status) {
    return after_host(host().qel_dlg_done(dialog, status));
}
// Only this call names the dialog and the list's key. qel_dlg_list_add and qel_dlg_list_end carry
// neither, so the list they act on is state kept by the host, and the order start, add, end
// matters.
int qel_dlg_list_start(QelDialog dialog, const char* key, int operation, int index) {
    return after_host(host().qel_dlg_list_start(dialog, key, operation, index));
}
int qel_dlg_list_add(const char* text) {
    return after_host(host().qel_dlg_list_add(text));
}
int qel_dlg_list_end() {
    return after_host(host().qel_dlg_list_end());
}
// The same holds for images: qel_dlg_image_vector, qel_dlg_image_fill and qel_dlg_image_end name
// no dialog or key and depend on this call having come first.
int qel_dlg_image_start(QelDialog dialog, const char* key) {
    return after_host(host().qel_dlg_image_start(dialog, key));
}
int qel_dlg_image_end() {
    return after_host(host().qel_dlg_image_end());
}
int qel_dlg_image_vector(int x1, int y1, int x2, int y2, int colour) {
    return after_host(host().qel_dlg_image_vector(x1, y1, x2, y2, colour));
}
int qel_dlg_image_fill(int x, int y, int width, int height, int colour) {
    return after_host(host().qel_dlg_image_fill(x, y, width, height, colour));
}
// The buffer's capacity crosses as an int, so a size held as std::size_t has to fit one.
int qel_dlg_get_tile(QelDialog dialog, const char* key, char* buffer, int size) {
    return after_host(host().qel_dlg_get_tile(dialog, key, buffer, size));
}
int qel_dlg_get_attr(QelDialog dialog, const char* key, const char* attribute, char* buffer,
                     int size) {
    return after_host(host().qel_dlg_get_attr(dialog, key, attribute, buffer, size));
}
int qel_dlg_get_attr_tile(QelTile tile, const char* attribute, char* buffer, int size) {
    return after_host(host().qel_dlg_get_attr_tile(tile, attribute, buffer, size));
}
int qel_dlg_mode_tile(QelDialog dialog, const char* key, int mode) {
    return after_host(host().qel_dlg_mode_tile(dialog, key, mode));
}
int qel_dlg_set_tile(QelDialog dialog, const char* key, const char* text) {
    return after_host(host().qel_dlg_set_tile(dialog, key, text));
}
int qel_dlg_client_data(QelDialog dialog, const char* key, void* data) {
    return after_host(host().qel_dlg_client_data(dialog, key, data));
}
int qel_dlg_tile_size(QelDialog dialog, const char* key, int* width, int* height) {
    return after_host(host().qel_dlg_tile_size(dialog, key, width, height));
}
int qel_realtostr(double value, int unit_mode, int precision, char* text, int size) {
    return after_host(host().qel_realtostr(value, unit_mode, precision, text, size));
}
int qel_strtodist(const char* text, int unit_mode, double* value) {
    return after_host(host().qel_strtodist(text, unit_mode, value));
}
// `from` and `to` have the same type, so exchanging them compiles and asks for the opposite
// transformation.
int qel_transform(const double* point, const QelItem* from, const QelItem* to, int displacement,
                  double* result) {
    return after_host(host().qel_transform(point, from, to, displacement, result));
}
// The caller provides the QelItem and the host writes into it, whereas qel_entget and
// qel_tablenext return a pointer supplied by the host.
int qel_getvar(const char* name, QelItem* value) {
    return after_host(host().qel_getvar(name, value));
}
int qel_setvar(const char* name, const QelItem* value) {
    return after_host(host().qel_setvar(name, value));
}
int qel_screenrestore() {
    return after_host(host().qel_screenrestore());
}
int qel_screenrefresh() {
    return after_host(host().qel_screenrefresh());
}
int qel_textscreen() {
    return after_host(host().qel_textscreen());
}
int qel_handletoentity(const char* handle, HostName* entity) {
    return after_host(host().qel_handletoentity(handle, entity));
}
int qel_drawvector(const double* from, const double* to, int colour, int highlight) {
    return after_host(host().qel_drawvector(from, to, colour, highlight));
}
int qel_redraw(const HostName* entity, int mode) {
    return after_host(host().qel_redraw(entity, mode));
}
// after_host deduces its type from the call, so the double passes through without conversion.
double qel_distance(const double* a, const double* b) {
    return after_host(host().qel_distance(a, b));
}
// after_host needs a value to carry, so wrappers of void entries call the host and then the resume
// step as two statements.
void qel_polarpoint(const double* point, double angle, double distance, double* result) {
    host().qel_polarpoint(point, angle, distance, result);
    // Without this call an unwind held during the host call would stay pending until some later
    // wrapper, and the code in between would run as if nothing had happened.
    rnd_resume_held_unwind();
}
int qel_getenv(const char* name, char* buffer, int size) {
    return after_host(host().qel_getenv(name, buffer, size));
}
int qel_locatefile(const char* name, char* path, int size) {
    return after_host(host().qel_locatefile(name, path, size));
}
int qel_filedialog(const char* title, const char* default_name, const char* extension, int flags,
                   QelItem* result) {
    return after_host(host().qel_filedialog(title, default_name, extension, flags, result));
}
int qel_islower(int character) {
    return after_host(host().qel_islower(character));
}
int qel_toupper(int character) {
    return after_host(host().qel_toupper(character));
}
int qel_menucommand(const char* command) {
    return after_host(host().qel_menucommand(command));
}
int qel_apperror(const char* text) {
    return after_host(host().qel_apperror(text));
}
int qel_userbreak() {
    return after_host(host().qel_userbreak());
}
int qel_wildmatch(const char* text, const char* patterns) {
    return after_host(host().qel_wildmatch(text, patterns));
}
// The block is raw bytes in a layout agreed with the host. rst_init passes kRenderStateRecordSize
// bytes with that size in the first four, then reads the capability from the same four bytes and a
// pointer from byte 8.
int qel_renderstate_query(unsigned char* block) {
    return after_host(host().qel_renderstate_query(block));
}
int qel_displayflush() {
    return after_host(host().qel_displayflush());
}
// send in render_state.cpp takes this function as a pointer, so its signature must stay the same
// as that of qel_renderstate_set. send ignores the returned int and reads the host's answer from
// the record itself.
int qel_renderstate_begin(unsigned char* record) {
    return after_host(host().qel_renderstate_begin(record));
}
int qel_renderstate_set(unsigned char* record) {
    return after_host(host().qel_renderstate_set(record));
}
int qel_updateentity(const HostName* entity) {
    return after_host(host().qel_updateentity(entity));
}
int qel_picknested(const char* prompt, HostName* entity, double* point, double (*matrix)[3],
                   QelItem** containers, int flag) {
    return after_host(host().qel_picknested(prompt, entity, point, matrix, containers, flag));
}
// rb_replace_named releases an item's string here and puts a qel_strdup copy in its place, so a
// later replacement frees that copy here as well; both entries must therefore serve the same heap.
void qel_free(void* block) {
    host().qel_free(block);
    rnd_resume_held_unwind();
}
void* qel_realloc(void* block, std::size_t size) {
    return after_host(host().qel_realloc(block, size));
}
void* qel_calloc(std::size_t count, std::size_t size) {
    return after_host(host().qel_calloc(count, size));
}
int qel_definefunc(const char* name, int code) {
    return after_host(host().qel_definefunc(name, code));
}
int qel_undefinefunc(const char* name, int code) {
    return after_host(host().qel_undefinefunc(name, code));
}
int qel_invoke(const QelItem* arguments, QelItem** result) {
    return after_host(host().qel_invoke(arguments, result));
}
int qel_registerapp(const char* application) {
    return after_host(host().qel_registerapp(application));
}
int qel_putsym(const char* symbol, const QelItem* value) {
    return after_host(host().qel_putsym(symbol, value));
}
QelItem* qel_newitem(int type) {
    return after_host(host().qel_newitem(type));
}
// The pointer is passed by value, so the caller's own variable still holds the old address
// afterwards; rb_release clears it for that reason.
int qel_freelist(QelItem* list) {
    return after_host(host().qel_freelist(list));
}
int qel_retlist(const QelItem* list) {
    return after_host(host().qel_retlist(list));
}
int qel_retstring(const char* text) {
    return after_host(host().qel_retstring(text));
}
int qel_rettrue(int value) {
    return after_host(host().qel_rettrue(value));
}
int qel_retnil() {
    return after_host(host().qel_retnil());
}
int qel_retquiet() {
    return after_host(host().qel_retquiet());
}
int qel_funccode() {
    return after_host(host().qel_funccode());
}
QelItem* qel_callargs() {
    return after_host(host().qel_callargs());
}
void* qel_workingdb() {
    return after_host(host().qel_workingdb());
}
void* qel_objectservices() {
    return after_host(host().qel_objectservices());
}
int qel_openobject(void** object, const HostName* id, int mode, int flag) {
    return after_host(host().qel_openobject(object, id, mode, flag));
}
// qel_new and qel_delete reach their own table entries, apart from qel_malloc and qel_free.
// Nothing here converts between them, so storage goes back through the partner of the entry it
// came from.
void* qel_new(std::size_t size) {
    return after_host(host().qel_new(size));
}
void qel_delete(void* storage) {
    host().qel_delete(storage);
    rnd_resume_held_unwind();
}
void* qel_malloc(std::size_t size) {
    return after_host(host().qel_malloc(size));
}
int qel_facetfile(const HostName* set, QelItem** name, int vertex_normals) {
    return after_host(host().qel_facetfile(set, name, vertex_normals));
}
// The output comes first here, contrary to qel_handletoentity or qel_lastentity's neighbours that
// end with it; two non-const names given in the wrong order would still compile.
int qel_objectid(HostName* id, const HostName* entity) {
    return after_host(host().qel_objectid(id, entity));
}
int qel_help(const char* file, const char* topic, int mode) {
    return after_host(host().qel_help(file, topic, mode));
}
std::size_t qel_msize(void* block) {
    return after_host(host().qel_msize(block));
}
// Unlike qel_fatal, no abort follows: when the host returns, so does this function, and the code
// after a failed assertion goes on running.
void qel_assertfail(const char* expression, const char* source, int line) {
    host().qel_assertfail(expression, source, line);
    rnd_resume_held_unwind();
}
void qel_strfree(char* text) {
    host().qel_strfree(text);
    rnd_resume_held_unwind();
}
char* qel_strdup(const char* text) {
    return after_host(host().qel_strdup(text));
}
char* qel_stralloc(const char* text, int flag) {
    return after_host(host().qel_stralloc(text, flag));
}
// The text is passed as a writable buffer, so a string literal or a shared string must not be
// given.
int qel_strupper(char* text) {
    return after_host(host().qel_strupper(text));
}
int qel_memstatus(unsigned char* block) {
    return after_host(host().qel_memstatus(block));
}
void* qel_newtableobject() {
    return after_host(host().qel_newtableobject());
}
