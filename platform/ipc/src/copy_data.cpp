/*
 * Carries copy-data messages over Unix stream sockets, one connection per message. A receiver
 * binds a socket file in its window class's folder and answers from a single thread, so messages
 * are handled one at a time and the others wait in the listen backlog. Senders locate receivers
 * purely by listing that folder; the file name carries the start time and the process id, which
 * give the order and the liveness check. Both ends move bytes through the same deadline-bound
 * helper, and a connection closed without an answer is how a refusal reaches the sender.
 */
#include "ipc/copy_data.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "ipc/names.h"

namespace ipc {

namespace fs = std::filesystem;

namespace {

// The frame: tag (u32), length (u32), the bytes; the answer is one i64. Little-endian,
// both ends on one host.
struct Header {
    std::uint32_t tag;
    std::uint32_t length;
};

// A receiver that takes longer than this to send its message is dropped.
constexpr auto kReceiveLimit = std::chrono::seconds(1);

// The class becomes a folder name, so dots and slashes are refused: a class such as "../x" could
// otherwise lead out of the "windows" folder.
bool valid_class(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

fs::path class_directory(std::string_view window_class) { return namespace_directory() / "windows" / std::string(window_class); }

// Returns poll's result: positive when ready, 0 once the deadline has passed, negative on error.
// The time left is recomputed on every turn, so interrupting signals cannot stretch the wait. It
// is cut to whole milliseconds, so less than one millisecond left counts as expired.
int wait_for(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return 0;
        pollfd p{fd, events, 0};
        const int rc = ::poll(&p, 1, static_cast<int>(left.count()));
        if (rc < 0 && errno == EINTR) continue;
        return rc;
    }
}

// Moves exactly `size` bytes or fails; a stream socket may deliver a message in pieces, so `done`
// keeps the position between calls. A size of 0 succeeds without touching the socket, which is how
// an empty message passes.
bool transfer(int fd, void* buffer, std::size_t size, bool sending, std::chrono::steady_clock::time_point deadline) {
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        if (wait_for(fd, sending ? POLLOUT : POLLIN, deadline) <= 0) return false;
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; without it SIGPIPE
        // could end the process.
        const ssize_t n = sending ? ::send(fd, bytes + done, size - done, MSG_NOSIGNAL) : ::recv(fd, bytes + done, size - done, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // A recv of 0 means the peer closed before the full count arrived, so a truncated message
        // is a failure.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The path must leave room for its terminator, hence `>=`: a path exactly as long as sun_path is
// refused rather than cut.
bool fill_address(sockaddr_un& address, const fs::path& path) {
    const std::string text = path.string();
    if (text.size() >= sizeof address.sun_path) return false;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

// Keeps socket names distinct when one process starts two receivers at the same clock reading.
std::atomic<unsigned> g_counter{0};

}  // namespace

host::Result<std::unique_ptr<CopyDataReceiver>> CopyDataReceiver::start(std::string_view window_class,
                                                                      CopyDataHandler handler) {
    if (!valid_class(window_class)) {
        return host::Error{"window class '" + std::string(window_class) + "' cannot be registered"};
    }
    const fs::path folder = class_directory(window_class);
    if (auto made = make_namespace_folder(folder); !made) return host::Error{made.message()};
    // Names sort by start time, so the oldest receiver is asked first.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    char name[64];
    // The zero-padded 12 + 9 digits make text order equal time order. find_receivers parses the
    // process id out of this format, so the two must change together.
    std::snprintf(name, sizeof name, "%012lld%09ld-%d-%u.sock", static_cast<long long>(now.tv_sec), now.tv_nsec,
                  static_cast<int>(::getpid()), g_counter++);
    std::unique_ptr<CopyDataReceiver> receiver(new CopyDataReceiver());
    receiver->address_.socket = folder / name;
    receiver->handler_ = std::move(handler);
    sockaddr_un address{};
    // From here on an early return destroys the half-built receiver, whose destructor closes
    // whichever descriptors were opened and skips the join.
    if (!fill_address(address, receiver->address_.socket)) {
        return host::Error{"socket path too long: " + receiver->address_.socket.string()};
    }
    receiver->listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receiver->listen_fd_ < 0 || ::bind(receiver->listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(receiver->listen_fd_, 16) != 0 || ::pipe2(receiver->stop_pipe_, O_CLOEXEC) != 0) {
        return host::Error{std::string("cannot listen for copy-data messages: ") + std::strerror(errno)};
    }
    // Started last, because serve() reads the descriptors and the handler without a lock. The raw
    // pointer stays good since the object lives on the heap and its destructor joins the thread.
    receiver->thread_ = std::thread([r = receiver.get()] { r->serve(); });
    return receiver;
}

CopyDataReceiver::~CopyDataReceiver() {
    if (thread_.joinable()) {
        // One byte in the pipe wakes the poll in serve(). The join must come before the
        // descriptors are closed, and it waits for a handler that is still running.
        const char stop = 1;
        (void)!::write(stop_pipe_[1], &stop, 1);
        thread_.join();
    }
    std::error_code ec;
    fs::remove(address_.socket, ec);
    for (int fd : {listen_fd_, stop_pipe_[0], stop_pipe_[1]}) {
        if (fd >= 0) ::close(fd);
    }
}

void CopyDataReceiver::serve() {
    for (;;) {
        pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // The stop pipe is checked first, so connections still queued at shutdown are not served.
        if (fds[1].revents != 0) return;
        if ((fds[0].revents & POLLIN) == 0) continue;
        const int client = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) continue;
        // One deadline covers header and data together, so a slow sender can hold up the thread
        // for about a second at most.
        const auto deadline = std::chrono::steady_clock::now() + kReceiveLimit;
        Header header{};
        std::vector<std::uint8_t> data;
        // The length is checked before the buffer is sized from it; a larger claim closes the
        // connection unanswered.
        bool ok = transfer(client, &header, sizeof header, false, deadline) && header.length <= kMaxCopyDataBytes;
        if (ok) {
            data.resize(header.length);
            ok = transfer(client, data.data(), data.size(), false, deadline);
        }
        if (ok) {
            std::int64_t answer = 0;
            // An exception leaving the thread function would terminate the process, so a throwing
            // handler answers 0 instead.
            try {
                answer = handler_(header.tag, data);
            } catch (...) {
                answer = 0;
            }
            (void)transfer(client, &answer, sizeof answer, true, std::chrono::steady_clock::now() + kReceiveLimit);
        }
        ::close(client);
    }
}

std::vector<CopyDataAddress> find_receivers(std::string_view window_class) {
    std::vector<CopyDataAddress> found;
    if (!valid_class(window_class)) return found;
    std::error_code ec;
    // With the error code overload, a class folder that does not exist yields an empty listing
    // instead of an exception.
    for (const auto& entry : fs::directory_iterator(class_directory(window_class), ec)) {
        const std::string name = entry.path().filename().string();
        int pid = 0;
        if (std::sscanf(name.c_str(), "%*[0-9]-%d-", &pid) != 1 || pid <= 0) continue;
        // Signal 0 only probes for the process. Only ESRCH counts as ended; a process we may not
        // signal is still listed.
        if (::kill(pid, 0) != 0 && errno == ESRCH) {
            fs::remove(entry.path(), ec);  // its process ended without cleaning up
            continue;
        }
        found.push_back({entry.path()});
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.socket < b.socket; });
    return found;
}

// One deadline spans connecting, sending and the handler's own run time. After a time-out the
// handler may still have run, so nullopt does not prove the message went unhandled.
std::optional<std::intptr_t> send_copy_data(const CopyDataAddress& to, std::uint32_t tag,
                                            std::span<const std::uint8_t> data, std::chrono::milliseconds timeout) {
    if (data.size() > kMaxCopyDataBytes) return std::nullopt;
    sockaddr_un address{};
    if (!fill_address(address, to.socket)) return std::nullopt;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::optional<std::intptr_t> answer;
    int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    if (rc != 0 && errno == EAGAIN) {  // backlog full: wait for room
        rc = wait_for(fd, POLLOUT, deadline) > 0 ? 0 : -1;
    }
    if (rc == 0) {
        Header header{tag, static_cast<std::uint32_t>(data.size())};
        std::int64_t result = 0;
        // The const_cast is harmless because transfer only reads the buffer when sending.
        if (transfer(fd, &header, sizeof header, true, deadline) &&
            transfer(fd, const_cast<std::uint8_t*>(data.data()), data.size(), true, deadline) &&
            transfer(fd, &result, sizeof result, false, deadline)) {
            answer = static_cast<std::intptr_t>(result);
        }
    }
    ::close(fd);
    return answer;
}

}  // namespace ipc
