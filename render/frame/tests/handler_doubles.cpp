/*
 * Replaces the routines the frame calls in other folders, so that its tests can script their
 * answers and count the calls. Command doubles go through one helper that counts, runs the test's
 * hook and returns the scripted result; plain routines go through another that counts alone. Both
 * use the single state behind handler_doubles(), which a test resets by assigning a fresh
 * HandlerDoubles. A few doubles give an answer without being counted.
 */
#include "render/frame/tests/handler_doubles.h"

#include "render/data/rdata.h"
#include "render/frame/rnd.h"
#include "render/output/rout.h"

namespace {
// The count goes up before the hook runs, so a call stays counted even when the hook unwinds and
// the return is not reached. The result is read after the hook, which may therefore still change
// it.
int handler(const char* name) {
    HandlerDoubles& d = handler_doubles();
    ++d.calls[name];
    // Calling an empty std::function throws, so the hook runs just when a test has set one.
    if (d.during) {
        d.during();
    }
    return d.result;
}
void routine(const char* name) {
    ++handler_doubles().calls[name];
}
}  // namespace

// The state is built at the first call and lives until the process ends, so counts and scripts
// carry over from test to test unless they are reset.
HandlerDoubles& handler_doubles() {
    static HandlerDoubles doubles;
    return doubles;
}

int cmd_rconfig(QelItem*) {
    return handler("cmd_rconfig");
}
int cmd_light(QelItem*) {
    return handler("cmd_light");
}
int cmd_scene(QelItem*) {
    return handler("cmd_scene");
}
int cmd_rpref_text(QelItem*) {
    return handler("cmd_rpref_text");
}
int cmd_finish(QelItem*) {
    return handler("cmd_finish");
}
int cmd_rmat(QelItem*) {
    return handler("cmd_rmat");
}
int cmd_showmat(QelItem*) {
    return handler("cmd_showmat");
}
int cmd_convert_old_blocks(QelItem*) {
    return handler("cmd_convert_old_blocks");
}
// Neither output argument is written, even when the answer is 1, so a caller sees there what it
// had put in itself.
int rrec_find(int, std::int32_t*, std::int32_t*) {
    routine("rrec_find");
    return handler_doubles().record_found ? 1 : 0;
}
bool rrec_preferences_known() {
    return handler_doubles().preferences_known;
}
void rnd_reset_lists() {
    routine("rnd_reset_lists");
}
// On and off are counted under separate names, which lets a test check that they were paired.
void dbreactor_enable(int on) {
    routine(on ? "dbreactor_on" : "dbreactor_off");
}
void dbreactor_detach() {
    routine("dbreactor_detach");
}
void rcfg_reset_to_loaded() {
    routine("rcfg_reset_to_loaded");
}
void rcfg_load() {
    routine("rcfg_load");
}
void fin_global_defaults() {
    routine("fin_global_defaults");
}
void rcfg_unload() {
    routine("rcfg_unload");
}

void rcfg_forget_drawing() {
    routine("rcfg_forget_drawing");
}

int replay_command(QelItem*) {
    return handler("replay_command");
}
int saveimg_command(QelItem*) {
    return handler("saveimg_command");
}
// Going through the command helper makes the hook run here too; the scripted result is dropped, as
// the routine returns nothing.
void rdev_show_last_image() {
    handler("rdev_show_last_image");
}
void rdev_toggle_option() {
    handler("rdev_toggle_option");
}
bool rdev_host_display_gated() {
    return handler_doubles().display_gated;
}
bool rdev_file_output_selected() {
    return false;
}
int fout_setup() {
    return 1;
}
void rdev_query_display() {
    routine("rdev_query_display");
}
void rdev_shutdown(int) {
    routine("rdev_shutdown");
}
int pal_release_slots() {
    routine("pal_release_slots");
    return 0;
}
void rdev_attach_request(unsigned char*) {}
bool rdev_host_path() {
    return false;
}
void rwin_create() {
    routine("rwin_create");
}
void rwin_close_all() {
    routine("rwin_close_all");
}
// The result is a reference, so the string must outlive the call and is static.
const std::string& rwin_module_dir() {
    routine("rwin_module_dir");
    static const std::string none;
    return none;
}

int rnd_render_run(QelItem*) {
    return handler("rnd_render_run");
}
int stats_command(QelItem*) {
    return handler("stats_command");
}
void stats_reset() {
    routine("stats_reset");
}
void rset_free_tables() {
    routine("rset_free_tables");
}
void rcmd_unload_reset() {
    routine("rcmd_unload_reset");
}
int cmd_rfileopt_args(QelItem*) {
    return handler("cmd_rfileopt_args");
}
int rprefdlg_run() {
    return handler("rprefdlg_run");
}
int rprefdlg_run_if_needed() {
    return handler("rprefdlg_run_if_needed");
}
int matlibdlg_command(QelItem*) {
    return handler("matlibdlg_command");
}
int geodlg_run() {
    return handler("geodlg_run");
}
int kbmin_command(QelItem*) {
    return handler("kbmin_command");
}
int kbmin_run() {
    return handler("kbmin_run");
}
int kbmout_command(QelItem*) {
    return handler("kbmout_command");
}
int kbmout_run() {
    return handler("kbmout_run");
}
int fbconv_command(QelItem*) {
    return handler("fbconv_command");
}
int fbconv_run() {
    return handler("fbconv_run");
}
void xch_report_error(int) {
    routine("xch_report_error");
}
