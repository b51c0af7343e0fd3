// Per-thread words in thread_local storage, the handler-frame stack freed when the thread ends;
// the program lock is the platform's.
#include "sqldriver/runtime/thread_slots.h"

#include <atomic>

#include "platform/program_lock.h"
#include "sqldriver/runtime/raise_internal.h"

// The words lie in the thread's own storage and need no initialisation, so reading one is a
// plain load.
constinit thread_local void* g_kuv_thread_words[4] = {};

namespace {

void release_words() {
    KuvFreeTryStack(static_cast<KuvTryStack*>(g_kuv_thread_words[kKuvSlotTryStack]));
    for (void*& word : g_kuv_thread_words) word = nullptr;
}

// Frees the handler-frame stack when the thread ends: touched when a stack is stored, which makes
// it on the thread and so registers its destructor.
struct ThreadEnd {
    bool armed = false;
    ~ThreadEnd() {
        if (armed) release_words();
    }
};

thread_local ThreadEnd t_end;

std::atomic<std::int32_t> g_startup_error{0};

bool valid_word(int word) {
    return word >= 0 && word < 4;
}

}  // namespace

int KuvSetThreadSlot(int word, void* value) {
    if (!valid_word(word)) return 0;
    if (word == kKuvSlotTryStack && value) t_end.armed = true;
    g_kuv_thread_words[word] = value;
    return 1;
}

int KuvFreeThreadSlots() {
    release_words();
    return 1;
}

CKuvRequestContextBase* KuvCurrentContext() {
    return static_cast<CKuvRequestContextBase*>(KuvGetThreadSlot(kKuvSlotContext));
}

void KuvLock() {
    platform::enter_program_lock();
}
void KuvUnlock() {
    platform::leave_program_lock();
}

std::int32_t KuvStartupError() {
    return g_startup_error.load();
}
void KuvSetStartupError(std::int32_t code) {
    g_startup_error.store(code);
}
