// The runtime's start and stop, its settings, the reader of kuvloc.xmx and the server message
// file, and the static object that starts the runtime before main.
#include "sqldriver/runtime/runtime_start.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/clock.h"
#include "platform/module_path.h"
#include "sqldriver/runtime/charset.h"
#include "sqldriver/runtime/collation.h"
#include "sqldriver/runtime/error_codes.h"
#include "sqldriver/runtime/file_search.h"
#include "sqldriver/runtime/heap.h"
#include "sqldriver/runtime/profile.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/runtime/unicode_tables.h"
#include "sqldriver/runtime/xmx_reader.h"

namespace {

// Brings the runtime up before main and takes it down at exit, through one static guard object.
// KuvLibraryInit lets a single caller move g_state from -1 to 0, runs Start under KuvTry and sets
// 1 when nothing was raised. Start reads the settings first, then opens kuvloc.xmx, loads the
// Unicode tables and sets the default character set and collation, since the later steps use the
// settings and the open reader. The server message file stands apart: it has its own reader and
// status word and is opened on request.
constexpr const char* kRuntimeMessages = "kuvloc.xmx";
constexpr int kPathMax = 255;
constexpr int kSearchPathMax = 511;
constexpr int kSetNameMax = 256;

// -1 not started, 0 start-up under way or failed, 1 started.
std::atomic<int> g_state{-1};

std::int32_t g_mem_max = -1;
char g_mem_log[kPathMax + 1] = "";
int g_debug = 0;
char g_search_path[kSearchPathMax + 1] = "";
CKuvXmxReader* g_reader = nullptr;

// -1 not tried, 0 unavailable, 1 available.
int g_server_status = -1;
CKuvXmxReader* g_server_reader = nullptr;

// The value of `key` of section "KUV", or an empty string when absent.
CKuvUcStr Setting(CKuvConfig& config, const char* key) {
    CKuvUcStr value;
    if (!config.GetValueA("KUV", key, &value)) value.Free();
    return value;
}

void ReadSettings(CKuvConfig& config) {
    const CKuvUcStr mem_max = Setting(config, "Memmax");
    // -1 stands for an absent or empty value, so ToLong only sees text.
    g_mem_max = mem_max.Length() > 0 ? mem_max.ToLong() : -1;
    Setting(config, "Memlog").ToNative(g_mem_log, sizeof g_mem_log);
    KuvMemSetLogFile(g_mem_log);
    g_debug = Setting(config, "Debug").CompareNoCase("Yes") == 0 ? 1 : 0;
    Setting(config, "Path").ToNative(g_search_path, sizeof g_search_path);
}

// Finds `name` along the search order and opens `reader` on it; raises 40994 (kuvloc.xmx) or
// `missing` when it is nowhere.
void OpenAlongSearchOrder(CKuvXmxReader& reader, const char* name, EKuvErrorCode missing) {
    char path[kPathMax + 1];
    CKuvFileSearch search;
    if (!search.Find(name, path, sizeof path)) KuvRaise(missing);
    // `missing` covers only a failed search; when Open fails on a file that was found, the current
    // error code is raised instead.
    if (!reader.Open(path)) KuvRaise(KuvErrorCode());
}

// New objects go straight into g_reader and `config`, a reference to the caller's pointer, so
// KuvLibraryInit can delete them when a later step raises.
void Start(CKuvConfig*& config) {
    g_reader = new CKuvXmxReader();
    config = new CKuvConfig();
    ReadSettings(*config);
    OpenAlongSearchOrder(*g_reader, kRuntimeMessages, kKuvErrNoMessageFile);
    KuvLoadUnicodeTables(g_reader);
    char names[kSetNameMax + 1];
    char collation[kSetNameMax + 1];
    CKuvUcStr value = Setting(*config, "Names");
    // The fallback comes from the header of the message file, so the reader must be open by now.
    if (value.Length() == 0) value.Assign(g_reader->CharSetName());
    value.ToNative(names, sizeof names);
    value = Setting(*config, "Collation");
    if (value.Length() == 0) value.Assign("unicode");
    value.ToNative(collation, sizeof collation);
    KuvSetDefaultCharSet(names, config);
    KuvSetDefaultCollation(collation, config);
}

// "\nFinish: <program> at <24 characters of local date and time>\n", cut to fit 255 bytes.
void WriteStopReport() {
    char stamp[32];
    const std::tm local = platform::local_time().fields;
    std::strftime(stamp, sizeof stamp, "%a %b %e %H:%M:%S %Y", &local);
    auto program = platform::executable_path();
    const std::string tail = std::string(" at ") + stamp + "\n";
    const std::string head = "\nFinish: ";
    std::string name = program ? *program : "";
    // The head takes 9 bytes and the tail 4 + 24 + 1 = 29, which leaves 217 for the program's
    // path.
    const std::size_t room = 255 - head.size() - tail.size();
    if (name.size() > room) name.resize(room);
    KuvMemReport((head + name + tail).c_str());
}

// Starts the runtime before main and stops it at process exit.
struct KuvRuntimeGuard {
    bool started;
    KuvRuntimeGuard() : started(KuvRuntimeStart()) {}
    ~KuvRuntimeGuard() {
        KuvRuntimeStop();
        started = false;
    }
};
// g_state is constant-initialised, so it already holds -1 when this constructor runs.
KuvRuntimeGuard g_guard;

}  // namespace

bool KuvRuntimeStart() {
    return KuvLibraryInit() == 1;
}

int KuvRuntimeStop() {
    KuvLibraryTerm();
    // KuvLibraryTerm leaves g_mem_log as it was, so the log name is still known here.
    if (g_mem_log[0] != '\0') WriteStopReport();
    return 1;
}

int KuvLibraryInit() {
    int expected = -1;
    // A failed exchange stores the current state in `expected`: 1 returns 1, while 0 returns 0 at
    // once, also to a caller that arrives during the start.
    if (!g_state.compare_exchange_strong(expected, 0)) return expected == 1 ? 1 : 0;
    CKuvConfig* config = nullptr;
    if (KuvTry([&] { Start(config); })) {
        g_state = 1;
        delete config;
        return 1;
    }
    // The code is saved before the clean-up; g_state stays 0, so later calls return 0 until
    // KuvLibraryTerm resets it.
    KuvSetStartupError(KuvErrorCode());
    delete config;
    delete g_reader;
    g_reader = nullptr;
    return 0;
}

int KuvLibraryTerm() {
    KuvFreeCharSets();
    KuvFreeCollations();
    KuvFreeUnicodeTables();
    delete g_reader;
    g_reader = nullptr;
    // Reset last, so a new start cannot begin before the old tables are released.
    g_state = -1;
    return 1;
}

int KuvOpenServerMessages(const char* name) {
    // A second call returns the first outcome and ignores its `name`; a failure is remembered too.
    if (g_server_status != -1) return g_server_status == 1;
    g_server_status = 0;
    g_server_reader = new CKuvXmxReader();
    if (KuvTry([&] { OpenAlongSearchOrder(*g_server_reader, name, kKuvErrInvalidArguments); })) {
        g_server_status = 1;
        return 1;
    }
    delete g_server_reader;
    g_server_reader = nullptr;
    return 0;
}

void KuvCloseServerMessages() {
    delete g_server_reader;
    g_server_reader = nullptr;
    g_server_status = -1;
}

int KuvServerMessageText(int file_index, int message_index, const char* fallback,
                         CKuvUcStr* target) {
    if (!target) return 0;
    if (g_server_status != 1) {
        target->Assign(fallback ? fallback : "cannot find external message file");
        return 1;
    }
    if (g_server_reader->HasMessage(file_index, message_index) &&
        g_server_reader->MessageText(file_index, message_index, target)) {
        return 1;
    }
    char text[96];
    // 45 fixed characters and two numbers of at most 11 make 67, so 96 bytes hold the text with
    // its terminator.
    std::snprintf(text, sizeof text, "message not found, file index %d and msg index %d",
                  file_index, message_index);
    target->Assign(text);
    return 1;
}

const char* KuvSearchPath() {
    return g_search_path;
}
std::int32_t KuvMemMax() {
    return g_mem_max;
}
const char* KuvMemLogFile() {
    return g_mem_log[0] != '\0' ? g_mem_log : nullptr;
}
int KuvDebugEnabled() {
    return g_debug;
}
CKuvXmxReader* KuvMessageFile() {
    return g_reader;
}
