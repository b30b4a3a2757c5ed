#pragma once
// Named shared memory: a mapping that every process of the root opening the same name
// sees. It lives while any process holds it open; the first opener after that finds it
// zero-filled and is told it created it. A process that dies lets go of it by itself.
#include <chrono>
#include <cstddef>
#include <functional>
#include <string_view>

#include "host/result.h"

namespace ipc {

class SharedMemory {
public:
    // Opens the named mapping, creating it when no process holds it. `size` is the size
    // the caller needs; an existing mapping smaller than that is refused. The open waits
    // at most `timeout` for another process that is creating the same name. `initialise`
    // runs on a new mapping before any other process can open it.
    static host::Result<SharedMemory> open(std::string_view name, std::size_t size,
                                           std::chrono::milliseconds timeout = std::chrono::seconds(2),
                                           const std::function<void(void*)>& initialise = {});

    SharedMemory(SharedMemory&& other) noexcept;
    SharedMemory& operator=(SharedMemory&& other) noexcept;
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;
    ~SharedMemory();

    void* data() const { return data_; }
    std::size_t size() const { return size_; }
    // True when the mapping was there before this open (its contents are another's).
    bool existed() const { return existed_; }

private:
    SharedMemory() = default;
    void release();

    int fd_ = -1;
    void* data_ = nullptr;
    std::size_t size_ = 0;
    bool existed_ = false;
};

}  // namespace ipc
