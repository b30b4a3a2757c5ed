#pragma once
// Synchronous copy-data messages between processes of one root: a receiver registers under
// a window class and answers each message (a 32-bit tag and up to 64 KiB of bytes) with a
// pointer-sized result; a sender finds the receivers of a class and sends to one, waiting
// a bounded time for the answer. A receiver that does not answer in time is no answer.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/result.h"

namespace ipc {

inline constexpr std::size_t kMaxCopyDataBytes = 64 * 1024;

// Where a receiver listens; found by class.
struct CopyDataAddress {
    std::filesystem::path socket;
};

using CopyDataHandler = std::function<std::intptr_t(std::uint32_t tag, std::span<const std::uint8_t> data)>;

// Answers messages on its own thread until destroyed.
class CopyDataReceiver {
public:
    static host::Result<std::unique_ptr<CopyDataReceiver>> start(std::string_view window_class,
                                                                 CopyDataHandler handler);
    ~CopyDataReceiver();
    CopyDataReceiver(const CopyDataReceiver&) = delete;
    CopyDataReceiver& operator=(const CopyDataReceiver&) = delete;
    const CopyDataAddress& address() const { return address_; }

private:
    CopyDataReceiver() = default;
    void serve();

    CopyDataAddress address_;
    CopyDataHandler handler_;
    int listen_fd_ = -1;
    int stop_pipe_[2] = {-1, -1};
    std::thread thread_;
};

// The receivers registered under the class, oldest first. Addresses left by processes that
// ended are dropped (and their sockets removed).
std::vector<CopyDataAddress> find_receivers(std::string_view window_class);

// Sends one message and waits for the answer: nullopt when the receiver is gone, refuses,
// or does not answer within the time.
std::optional<std::intptr_t> send_copy_data(const CopyDataAddress& to, std::uint32_t tag,
                                            std::span<const std::uint8_t> data, std::chrono::milliseconds timeout);

}  // namespace ipc
