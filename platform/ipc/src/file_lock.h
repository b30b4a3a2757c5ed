#pragma once
// flock with a time limit: the lock calls poll a non-blocking attempt.
#include <chrono>

namespace ipc::detail {

// LOCK_EX or LOCK_SH on fd within the time; false on time-out or error (errno set).
bool lock_file(int fd, int operation, std::chrono::milliseconds timeout);

// Opens (creating) the file for reading and writing, close-on-exec; -1 on failure.
int open_object_file(const char* path);

}  // namespace ipc::detail
