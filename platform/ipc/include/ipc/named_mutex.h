#pragma once
// A named mutex shared by the processes of one root. Every wait has a time limit. When the
// owner dies holding it, the next waiter gets it with the answer Abandoned: the data it
// guards may be half-written, and the caller decides what to trust.
#include <chrono>
#include <string_view>

#include "host/result.h"
#include "ipc/shared_memory.h"

namespace ipc {

enum class WaitResult { Acquired, Abandoned, TimedOut, Failed };

class NamedMutex {
public:
    static host::Result<NamedMutex> open(std::string_view name);

    // Abandoned also leaves the caller owning the mutex (it is whole again); release it.
    WaitResult wait(std::chrono::milliseconds timeout);
    void release();

private:
    explicit NamedMutex(SharedMemory memory) : memory_(std::move(memory)) {}
    SharedMemory memory_;
};

// Holds a named mutex for a scope; acquired() only when the wait ended normally.
class MutexLock {
public:
    MutexLock(NamedMutex& mutex, std::chrono::milliseconds timeout) : mutex_(mutex), result_(mutex.wait(timeout)) {}
    ~MutexLock() {
        if (result_ == WaitResult::Acquired || result_ == WaitResult::Abandoned) {
            mutex_.release();
        }
    }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;
    WaitResult result() const { return result_; }
    bool acquired() const { return result_ == WaitResult::Acquired; }

private:
    NamedMutex& mutex_;
    WaitResult result_;
};

}  // namespace ipc
