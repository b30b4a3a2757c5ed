/*
 * Keeps the whole event in one shared word that is changed by atomic operations and slept on by
 * futex. The count lets a waiter notice a pulse even though the signalled bit is clear again when
 * it looks; a fresh zero-filled mapping is already a valid non-signalled event.
 */
#include "ipc/named_event.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ipc {

// One 32-bit word: bit 0 is the signalled state, the rest counts pulses and sets. Waiters
// sleep on the word with a shared futex, so a waiter that dies leaves nothing behind.
namespace {

std::atomic<std::uint32_t>& word(const SharedMemory& memory) {
    return *static_cast<std::atomic<std::uint32_t>*>(memory.data());
}

void wake_all(std::atomic<std::uint32_t>& w) {
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&w), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

constexpr std::uint32_t kSignalled = 1;
// The count starts at bit 1, so adding 2 leaves the signalled bit alone.
constexpr std::uint32_t kStep = 2;

}  // namespace

// The futex call needs a 32-bit word, and a lock hidden inside the atomic would not be shared
// between processes.
static_assert(sizeof(std::atomic<std::uint32_t>) == 4 && std::atomic<std::uint32_t>::is_always_lock_free);

host::Result<NamedEvent> NamedEvent::open(std::string_view name) {
    auto memory = SharedMemory::open(name, sizeof(std::uint32_t));
    if (!memory) {
        return host::Error{memory.message()};
    }
    return NamedEvent(std::move(*memory));
}

void NamedEvent::set() {
    auto& w = word(memory_);
    std::uint32_t v = w.load();
    // From 0 this gives 3, and a second set gives 5: still signalled, count one higher.
    while (!w.compare_exchange_weak(v, (v + kStep) | kSignalled)) {
    }
    wake_all(w);
}

void NamedEvent::reset() { word(memory_).fetch_and(~kSignalled); }

void NamedEvent::pulse() {
    auto& w = word(memory_);
    std::uint32_t v = w.load();
    // From 0 this gives 2, from 3 it gives 4. The new count is what releases waiters, so it must
    // change before the wake.
    while (!w.compare_exchange_weak(v, (v + kStep) & ~kSignalled)) {
    }
    wake_all(w);
}

bool NamedEvent::wait(std::chrono::milliseconds timeout) {
    auto& w = word(memory_);
    const std::uint32_t seen = w.load();
    if ((seen & kSignalled) != 0) {
        return true;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) {
            const std::uint32_t now = w.load();
            return (now >> 1) != (seen >> 1) || (now & kSignalled) != 0;
        }
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        timespec relative{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
        ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&w), FUTEX_WAIT, seen, &relative, nullptr, 0);
        const std::uint32_t now = w.load();
        if ((now >> 1) != (seen >> 1) || (now & kSignalled) != 0) {
            return true;  // pulsed or set since we looked
        }
    }
}

}  // namespace ipc
