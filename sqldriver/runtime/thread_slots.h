// The runtime's per-thread words, its program lock and the start-up error.
//
// Every thread has four pointer-sized words, null until set:
//   0  the thread's handler-frame stack (raise.h)
//   1  the current request context (request_context.h), set by the service around a request
//   2  the innermost diagnostics catch frame (diag_area.h)
//   3  not used
// They lie in the thread's own storage; the handler-frame stack in word 0 is freed by
// KuvFreeThreadSlots or, at the latest, when the thread ends.
#pragma once

#include <cstdint>

class CKuvRequestContextBase;

inline constexpr int kKuvSlotTryStack = 0;
inline constexpr int kKuvSlotContext = 1;
inline constexpr int kKuvSlotDiagCatch = 2;

// Stores `value` in word `word` of the calling thread; 1, or 0 for a word outside 0..3.
int KuvSetThreadSlot(int word, void* value);

// The calling thread's words: read through KuvGetThreadSlot, written through KuvSetThreadSlot.
extern constinit thread_local void* g_kuv_thread_words[4];

// Word `word` of the calling thread; null for a word outside 0..3. Inline, as every raise frame
// and request reads it.
inline void* KuvGetThreadSlot(int word) {
    return word >= 0 && word < 4 ? g_kuv_thread_words[word] : nullptr;
}

// Frees the handler-frame stack in word 0 of the calling thread; the words read null again
// afterwards. The other words' targets belong to whoever stored them. Returns 1.
int KuvFreeThreadSlots();

// Word 1: the request context the calling thread is serving, or null.
CKuvRequestContextBase* KuvCurrentContext();

// The one program lock (recursive). The heap holds it around each of its operations.
void KuvLock();
void KuvUnlock();

// The condition code with which the runtime's start failed, 0 until then.
std::int32_t KuvStartupError();
void KuvSetStartupError(std::int32_t code);
