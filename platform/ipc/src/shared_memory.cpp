/*
 * Maps a named file as memory shared between processes and decides, through flock, whether the
 * opener creates the object or joins it. SharedMemory::open() takes the guard file's lock first,
 * then tests the object file, sizes or checks it, maps it and runs the initialiser if the object
 * is new. The shared lock lives as long as the descriptor in fd_, so closing it in release() is
 * what gives up the hold; the file stays on disk.
 */
#include "ipc/shared_memory.h"

#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_lock.h"
#include "ipc/names.h"

namespace ipc {

namespace detail {

// flock has no timed form, so this polls every millisecond. The lock is tried before the clock is
// read, so a zero timeout still makes one attempt. On failure errno holds the reason, ETIMEDOUT
// included, for why() to report.
bool lock_file(int fd, int operation, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0) {
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            errno = ETIMEDOUT;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int open_object_file(const char* path) { return ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600); }

}  // namespace detail

namespace {

std::string why(const std::string& what) { return what + ": " + std::strerror(errno); }

// Closes the descriptor when the scope ends, unless released.
struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

// Lifetime by file locks: every holder keeps a shared lock on the object's file. An opener
// that can take it exclusively is alone, so the object is new: it is emptied and sized.
// The ".open" guard keeps two openers from both believing that.
host::Result<SharedMemory> SharedMemory::open(std::string_view name, std::size_t size,
                                              std::chrono::milliseconds timeout,
                                              const std::function<void(void*)>& initialise) {
    if (size == 0) {
        return host::Error{"shared memory of size 0"};
    }
    const auto path = object_path(name);
    if (!path) {
        return host::Error{path.message()};
    }
    const std::string file = path->string();
    // Held until open() returns, so a second opener waits here until the first has sized, locked
    // and initialised the object.
    FdCloser guard{detail::open_object_file((file + ".open").c_str())};
    if (guard.fd < 0 || !detail::lock_file(guard.fd, LOCK_EX, timeout)) {
        return host::Error{why("cannot open shared memory " + std::string(name))};
    }
    FdCloser fd{detail::open_object_file(file.c_str())};
    if (fd.fd < 0) {
        return host::Error{why("cannot open shared memory " + std::string(name))};
    }
    SharedMemory memory;
    if (::flock(fd.fd, LOCK_EX | LOCK_NB) == 0) {
        // Cutting to 0 first discards what earlier holders left; growing again then yields zero
        // bytes.
        if (::ftruncate(fd.fd, 0) != 0 || ::ftruncate(fd.fd, static_cast<off_t>(size)) != 0) {
            return host::Error{why("cannot size shared memory " + std::string(name))};
        }
        memory.existed_ = false;
    } else {
        struct stat st {};
        if (::fstat(fd.fd, &st) != 0 || static_cast<std::size_t>(st.st_size) < size) {
            return host::Error{"shared memory " + std::string(name) + " exists with a smaller size"};
        }
        memory.existed_ = true;
    }
    // Turns the exclusive lock of a creator into a shared one, or adds this opener to the existing
    // holders. The next opener's exclusive attempt fails because of it.
    if (::flock(fd.fd, LOCK_SH) != 0) {
        return host::Error{why("cannot hold shared memory " + std::string(name))};
    }
    void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd.fd, 0);
    if (data == MAP_FAILED) {
        return host::Error{why("cannot map shared memory " + std::string(name))};
    }
    // Runs before the guard is dropped, so no other opener gets to map the object half
    // initialised.
    if (!memory.existed_ && initialise) {
        initialise(data);
    }
    memory.fd_ = fd.fd;
    // The descriptor now belongs to memory; FdCloser would otherwise close it and drop the shared
    // lock.
    fd.fd = -1;
    memory.data_ = data;
    memory.size_ = size;
    return memory;
}

SharedMemory::SharedMemory(SharedMemory&& other) noexcept
    : fd_(other.fd_), data_(other.data_), size_(other.size_), existed_(other.existed_) {
    // The emptied source makes its own release() a no-op, so the mapping and the lock are given up
    // once.
    other.fd_ = -1;
    other.data_ = nullptr;
}

SharedMemory& SharedMemory::operator=(SharedMemory&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = other.fd_;
        data_ = other.data_;
        size_ = other.size_;
        existed_ = other.existed_;
        other.fd_ = -1;
        other.data_ = nullptr;
    }
    return *this;
}

SharedMemory::~SharedMemory() { release(); }

void SharedMemory::release() {
    if (data_ != nullptr) {
        ::munmap(data_, size_);
        data_ = nullptr;
    }
    if (fd_ >= 0) {
        ::close(fd_);  // drops the shared lock
        fd_ = -1;
    }
}

}  // namespace ipc
