// The program lock, a recursive mutex made on first use (so it works from static initialisers).
#include "platform/program_lock.h"

#include <mutex>

namespace platform {
namespace {

std::recursive_mutex& program_lock() {
    static std::recursive_mutex lock;
    return lock;
}

}  // namespace

void enter_program_lock() {
    program_lock().lock();
}

void leave_program_lock() {
    program_lock().unlock();
}

}  // namespace platform
