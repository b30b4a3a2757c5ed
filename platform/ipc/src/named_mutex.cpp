/*
 * Puts a robust, process-shared pthread mutex into named shared memory, so that processes opening
 * the same name lock the same object. The opener that creates the memory sets the mutex up; later
 * ones only map it. A wait that returns Acquired or Abandoned must be paired with a release.
 */
#include "ipc/named_mutex.h"

#include <cerrno>
#include <ctime>

#include <pthread.h>

namespace ipc {

namespace {

pthread_mutex_t* native(const SharedMemory& memory) { return static_cast<pthread_mutex_t*>(memory.data()); }

void initialise_mutex(void* data) {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(static_cast<pthread_mutex_t*>(data), &attr);
    pthread_mutexattr_destroy(&attr);
}

}  // namespace

host::Result<NamedMutex> NamedMutex::open(std::string_view name) {
    auto memory = SharedMemory::open(name, sizeof(pthread_mutex_t), std::chrono::seconds(2), initialise_mutex);
    if (!memory) {
        return host::Error{memory.message()};
    }
    return NamedMutex(std::move(*memory));
}

WaitResult NamedMutex::wait(std::chrono::milliseconds timeout) {
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    const auto ms = timeout.count() < 0 ? 0 : timeout.count();
    deadline.tv_sec += static_cast<time_t>(ms / 1000);
    deadline.tv_nsec += static_cast<long>(ms % 1000) * 1'000'000L;
    // Carries into the seconds, since tv_nsec must stay below one billion: 1500 ms added to
    // 600,000,000 ns gives 1,100,000,000, which ends as 2 s more and 100,000,000 ns.
    if (deadline.tv_nsec >= 1'000'000'000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1'000'000'000L;
    }
    const int rc = pthread_mutex_clocklock(native(memory_), CLOCK_MONOTONIC, &deadline);
    switch (rc) {
        case 0:
            return WaitResult::Acquired;
        case EOWNERDEAD:
            // The previous owner died holding the lock and the caller now has it. Without this
            // call the next unlock would make the mutex permanently unusable.
            pthread_mutex_consistent(native(memory_));
            return WaitResult::Abandoned;
        case ETIMEDOUT:
            return WaitResult::TimedOut;
        default:
            return WaitResult::Failed;
    }
}

void NamedMutex::release() { pthread_mutex_unlock(native(memory_)); }

}  // namespace ipc
