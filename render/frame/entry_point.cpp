// The entry point's messages, served under the guard (render/exports.cpp is the export):
//   1 load   2 unload (unless ended)   3 drawing opened   4 drawing closed   5 invoke a command
//   6 reconfigured   7, 8 end (unload, and a later 2 does nothing)
#include <cstdio>
#include <cstring>
#include <string>

#include "msgfile/xmf.h"
#include "render/data/rdata.h"
#include "render/frame/rnd.h"
#include "render/output/rout.h"

namespace {
// Sets the renderer up and takes it down as the host's numbered messages arrive. rnd_entry turns
// the database reactor off, runs serve inside rnd_guard and turns the reactor on again; a step
// that fails leaves through rnd_unwind. What must outlast one message lives in a single static
// FrameSession, which the load, unload and drawing handlers share.
constexpr std::size_t kScratchNameLimit = 100;
constexpr int kPathSize = 512;

struct FrameSession {
    bool set_up = false;
    bool ended = false;
    bool reconfigure = false;
    // -1 means that no dialog file is loaded, and rnd_unload then skips the unloading.
    int dialog_file = -1;
    std::string scratch_face_file;
    // Allocated in set_up_once and freed in rnd_unload; rdev_attach_request is given the same
    // pointer, so both places must keep it in step.
    void* device_request = nullptr;
};

FrameSession& session() {
    static FrameSession state;
    return state;
}

// Needs no return value because rnd_unwind does not come back.
int unwind_on_message_error(const char*) {
    rnd_unwind();
}

bool locate(const char* name, char* path) {
    return qel_locatefile(name, path, kPathSize) == RTNORM;
}

void print_message_and_unwind(int group, int number) {
    rnd_print(rnd_message(group, number));
    rnd_unwind();
}

// The scratch face file: the host's LUCFACEDIR followed by "$face.$db", made once to prove it
// can be written, then removed again.
void make_scratch_face_file() {
    char directory[kPathSize] = "";
    if (qel_getenv("LUCFACEDIR", directory, sizeof directory) != RTNORM) {
        // With no folder set, the name becomes "\$face.$db", opened as "/$face.$db".
        directory[0] = '\0';
    }
    const std::string name = rnd_scratch_face_name(directory);
    // Two spellings are kept: the backslash form for the message, the slash form for the calls
    // that open and remove the file.
    std::string native = name;
    for (char& c : native) {
        if (c == '\\') {
            c = '/';
        }
    }
    std::FILE* file = std::fopen(native.c_str(), "wb+");
    if (file == nullptr) {
        char text[kPathSize + 100];
        std::snprintf(text, sizeof text, rnd_message(48, 2), name.c_str());
        rnd_alert(text);
        rnd_unwind();
    }
    std::fclose(file);
    std::remove(native.c_str());
    session().scratch_face_file = native.substr(0, kScratchNameLimit);
}

void set_up_once() {
    rst_init();
    (void)rwin_module_dir();
    make_scratch_face_file();
    void* request = rnd_alloc(kDeviceRequestSize);
    if (request == nullptr) {
        rnd_fatal(rnd_message(48, 3));
    }
    // Cleared before it is attached, so rdev never receives uninitialised bytes.
    std::memset(request, 0, kDeviceRequestSize);
    session().device_request = request;
    rdev_attach_request(static_cast<unsigned char*>(request));
    rcfg_load();
    fin_global_defaults();
}

// The message file has to be opened first, since the later refusals take their text from
// rnd_message. That is why its own absence is reported with a literal text.
void rnd_load() {
    char path[kPathSize];
    if (!locate("render.xmx", path)) {
        qel_printf("%s\n", "Can't find external message file render.xmx.");
        rnd_unwind();
    }
    if (xmf_open(path, unwind_on_message_error) == -1) {
        rnd_unwind();
    }
    if (hostsvc_exists("LUCI_SERVICES")) {
        print_message_and_unwind(88, 91);
    }
    if (!locate("render.qdl", path)) {
        print_message_and_unwind(88, 52);
    }
    int id = -1;
    if (qel_dlg_load(path, &id) != RTNORM) {
        print_message_and_unwind(88, 53);
    }
    session().dialog_file = id;
    if (!session().set_up) {
        set_up_once();
        rwin_create();
        // Set last: if a step of the setup unwinds, the flag stays false and the next load runs
        // the setup again.
        session().set_up = true;
    }
    rnd_bind_services();
}

// Messages 7 and 8 can both arrive, so this may run twice. Resetting the dialog number to -1 keeps
// the file from being unloaded a second time.
void rnd_unload(int ended) {
    FrameSession& s = session();
    rwin_close_all();
    if (s.dialog_file != -1) {
        qel_dlg_unload(s.dialog_file);
        s.dialog_file = -1;
    }
    dbreactor_detach();
    rcmd_unload_reset();
    rst_state().viewport_rendering = false;
    rdev_shutdown(ended);
    rnd_reset_lists();
    rset_free_tables();
    if (!s.scratch_face_file.empty()) {
        std::remove(s.scratch_face_file.c_str());
    }
    stats_reset();
    rcfg_unload();
    rnd_free_ptr(&s.device_request);
    // Detaches the request just freed, so rdev does not keep a pointer to released memory.
    rdev_attach_request(nullptr);
    s.set_up = false;
}

void rnd_set_lisp_flag(bool on) {
    QelItem* value = on ? qel_buildlist(RV_SHORT, 1, 0) : qel_buildlist(RV_NIL, 0);
    if (qel_putsym("LUC_RENDER", value) != RTNORM) {
        rnd_report_errno();
    }
    qel_freelist(value);
}

void rnd_drawing_open() {
    rnd_drawing_reset();
    rnd_define_commands();
    rnd_set_lisp_flag(true);
}

void rnd_drawing_close() {
    rnd_set_lisp_flag(false);
    rnd_undefine_commands();
}

void serve(int message) {
    switch (message) {
        case 1:
            rnd_load();
            break;
        case 2:
            if (!session().ended) {
                rnd_unload(0);
            }
            break;
        case 3:
            rnd_drawing_open();
            break;
        case 4:
            rnd_drawing_close();
            break;
        case 5:
            rnd_invoke();
            break;
        case 6:
            // Only notes the request; the next rnd_drawing_reset acts on it.
            session().reconfigure = true;
            break;
        case 7:
        case 8:
            // Set before the unload, so that a later message 2 does nothing even if the unload
            // unwinds.
            session().ended = true;
            rnd_unload(1);
            break;
        default:
            break;
    }
}
}  // namespace

void rnd_drawing_reset() {
    rnd_reset_lists();
    stats_reset();
    rset_free_tables();
    // A pending reconfiguration keeps the palette slots and runs rst_init again below. The flag
    // stays set here; rnd_reconfigure_done clears it.
    if (!session().reconfigure) {
        pal_release_slots();
    }
    rst_state().viewport_rendering = false;
    if (session().reconfigure) {
        rst_init();
    }
    rst_begin();
    rst_set(4);
    rcfg_forget_drawing();
}

// Only a backslash counts as an ending separator: "C:\t" and "C:\t\" both give "C:\t\$face.$db".
std::string rnd_scratch_face_name(const char* directory) {
    std::string name = directory;
    if (name.empty() || name.back() != '\\') {
        name += '\\';
    }
    return name + "$face.$db";
}

bool rnd_reconfigure_pending() {
    return session().reconfigure;
}

void rnd_reconfigure_done() {
    session().reconfigure = false;
}

int rnd_dialog_file() {
    return session().dialog_file;
}

int rnd_entry(int message) {
    dbreactor_enable(0);
    const int answer = rnd_guard([message] {
        serve(message);
        // An unwind that a callback held with no library call below it ends here.
        rnd_resume_held_unwind();
    });
    // Comes after the guard rather than inside it, so an unwind during the message does not skip
    // it.
    dbreactor_enable(1);
    return answer;
}
