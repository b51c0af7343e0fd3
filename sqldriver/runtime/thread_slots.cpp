// Per-thread words in a thread_local block, so each thread's block (and its handler-frame
// stack) goes away with the thread; the program lock is the platform's.
#include "sqldriver/runtime/thread_slots.h"

#include <atomic>

#include "platform/program_lock.h"
#include "sqldriver/runtime/raise_internal.h"

namespace {

struct ThreadWords {
    void* words[4] = {};
};

// Owns the calling thread's block; its destructor runs when the thread ends.
class ThreadBlockOwner {
  public:
    ~ThreadBlockOwner() { release(); }

    ThreadWords& block() {
        if (!block_) block_ = new ThreadWords();
        return *block_;
    }

    void release() {
        if (!block_) return;
        KuvFreeTryStack(static_cast<KuvTryStack*>(block_->words[kKuvSlotTryStack]));
        delete block_;
        block_ = nullptr;
    }

  private:
    ThreadWords* block_ = nullptr;
};

thread_local ThreadBlockOwner t_owner;

std::atomic<std::int32_t> g_startup_error{0};

bool valid_word(int word) {
    return word >= 0 && word < 4;
}

}  // namespace

int KuvSetThreadSlot(int word, void* value) {
    if (!valid_word(word)) return 0;
    t_owner.block().words[word] = value;
    return 1;
}

void* KuvGetThreadSlot(int word) {
    if (!valid_word(word)) return nullptr;
    return t_owner.block().words[word];
}

int KuvFreeThreadSlots() {
    t_owner.release();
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
