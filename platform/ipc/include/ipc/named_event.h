#pragma once
// A named manual-reset event shared by the processes of one root, created non-signalled.
// pulse() wakes every current waiter and leaves the event non-signalled; a pulse with
// nobody waiting is lost. Waits have a time limit.
#include <chrono>
#include <string_view>

#include "host/result.h"
#include "ipc/shared_memory.h"

namespace ipc {

class NamedEvent {
public:
    static host::Result<NamedEvent> open(std::string_view name);

    void set();
    void reset();
    void pulse();
    // True when the event was signalled, or pulsed, within the time.
    bool wait(std::chrono::milliseconds timeout);

private:
    explicit NamedEvent(SharedMemory memory) : memory_(std::move(memory)) {}
    SharedMemory memory_;
};

}  // namespace ipc
