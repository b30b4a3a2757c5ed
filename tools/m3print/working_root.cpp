#include "working_root.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/ascii_case.h"
#include "host/paths.h"
#include "output_target.h"
#include "signal_cleanup.h"

namespace fs = std::filesystem;

namespace m3print {
namespace {

const fs::path kDriverFolder = fs::path("C") / "WINDOWS" / "system32" / "spool" / "drivers" / "w32x86" / "3";
const fs::path kSpoolFolder = fs::path("C") / "WINDOWS" / "system32" / "spool";
constexpr const char* kOwnerFile = ".m3print-owner";
constexpr const char* kRootPrefix = "m3print-";
constexpr int kMaxDepth = 16;

std::string printers_ini(const fs::path& device, std::chrono::seconds timeout) {
    return "[Ports]\nDEVICE = " + device.string() +
           "\n\n[Printer M3 Photo]\nPort = DEVICE\nDriver = M3 Photo Driver\n"
           "Attributes = 0x42\nTransmissionTimeout = " +
           std::to_string(timeout.count()) + "\n";
}

// The start time of a process (clock ticks since boot), or nothing when it does not run.
std::optional<unsigned long long> process_start(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const auto close = text.rfind(')');
    if (!in.is_open() || close == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 22) {
            return std::strtoull(field.c_str(), nullptr, 10);
        }
    }
    return std::nullopt;
}

// The model file is text: a NUL byte in it is named with its line before any module sees it.
host::Status check_text_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    int line = 1;
    char c = 0;
    while (in.get(c)) {
        if (c == '\0') {
            return host::Error{"model file " + file.string() + ", line " + std::to_string(line) +
                               ": a NUL byte; the model file must be text"};
        }
        if (c == '\n') {
            ++line;
        }
    }
    return {};
}

// A plain copy, so that a failure gives its own reason (a full disk is not an I/O error).
std::optional<int> copy_plain(const fs::path& from, const fs::path& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    std::optional<int> failure;
    char piece[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(in, piece, sizeof piece);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failure = errno;
        if (n <= 0) break;
        for (ssize_t done = 0; done < n && !failure;) {
            const ssize_t w = ::write(out, piece + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) failure = w < 0 ? errno : EIO;
            else done += w;
        }
        if (failure) break;
    }
    if (::close(out) != 0 && !failure) failure = errno;
    ::close(in);
    return failure;
}

bool is_model_file(const fs::path& file) {
    return host::equal_ignoring_ascii_case(file.extension().string(), ".ini");
}

bool is_module(const fs::path& file) { return host::equal_ignoring_ascii_case(file.extension().string(), ".dll"); }

// Modules are only ever loaded, never written, so the root gets a hard link to each (of
// the file a symbolic link names) instead of a copy of megabytes of code. Where no link
// can be made (another file system, a file of another user), a copy.
std::optional<int> link_or_copy_module(const fs::path& from, const fs::path& to) {
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0) return std::nullopt;
    if (errno == EEXIST) return errno;
    return copy_plain(from, to);
}

// Copies the source's driver directory into `to`, refusing every entry that leads out of
// the source root and anything that is neither a folder nor a regular file.
host::Status copy_drivers(const fs::path& source_root, const fs::path& from, const fs::path& to) {
    if (!host::stays_inside(source_root, from)) {
        return host::Error{"host root " + source_root.string() + ": the driver directory " + from.string() +
                           " leads out of the root; refused"};
    }
    std::error_code ec;
    fs::recursive_directory_iterator it(from, fs::directory_options::follow_directory_symlink, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path& entry = it->path();
        if (it.depth() >= kMaxDepth) {
            return host::Error{"host root " + source_root.string() + ": the driver directory nests too deep at " +
                               entry.string()};
        }
        if (!host::stays_inside(source_root, entry)) {
            return host::Error{"host root " + source_root.string() + ": " + entry.string() +
                               " leads out of the root; refused"};
        }
        const fs::path target = to / entry.lexically_relative(from);
        if (fs::is_directory(entry, ec)) {
            fs::create_directories(target, ec);
        } else if (fs::is_regular_file(entry, ec)) {
            if (is_model_file(entry)) {
                if (auto status = check_text_file(entry); !status) return status;
            }
            const auto error = is_module(entry) ? link_or_copy_module(entry, target) : copy_plain(entry, target);
            if (error) ec = std::error_code(*error, std::generic_category());
        } else {
            return host::Error{"host root " + source_root.string() + ": " + entry.string() +
                               " is not a regular file; refused"};
        }
        if (ec) {
            return host::Error{"cannot copy " + entry.string() + " into the working root " + to.string() + ": " +
                               failure_reason(ec.value())};
        }
    }
    if (ec) {
        return host::Error{"cannot read the driver directory " + from.string() + ": " + failure_reason(ec.value())};
    }
    return {};
}

}  // namespace

host::Result<std::unique_ptr<WorkingRoot>> WorkingRoot::create(const fs::path& source_root,
                                                                const std::optional<fs::path>& device,
                                                                std::chrono::seconds write_timeout) {
    std::error_code ec;
    const fs::path drivers = source_root / kDriverFolder;
    if (!fs::is_directory(drivers, ec)) {
        return host::Error{"no driver directory in host root " + source_root.string() +
                           " (build the tree or give --root)"};
    }
    const fs::path temp = fs::temp_directory_path(ec);
    if (ec) {
        return host::Error{"no temporary folder: " + ec.message()};
    }
    remove_abandoned_roots(temp);
    std::string pattern = (temp / (std::string(kRootPrefix) + "XXXXXX")).string();
    int error = 0;
    const auto made = make_removed_on_signal([&]() -> std::optional<fs::path> {
        const char* dir = mkdtemp(pattern.data());
        error = errno;
        return dir != nullptr ? std::optional<fs::path>(dir) : std::nullopt;
    });
    if (!made) {
        return host::Error{"cannot make a working folder in " + temp.string() + ": " + failure_reason(error)};
    }
    std::unique_ptr<WorkingRoot> root(new WorkingRoot(*made));
    {
        // Who made the root, so that a later run can tell when it was abandoned.
        std::ofstream owner(root->path_ / kOwnerFile);
        owner << ::getpid() << ' ' << process_start(::getpid()).value_or(0) << '\n';
        if (!owner.flush()) {
            return host::Error{"cannot write in the working root " + root->path_.string() + ": " +
                               failure_reason(errno)};
        }
    }
    fs::create_directories(root->path_ / kDriverFolder, ec);
    if (ec) {
        return host::Error{"cannot prepare the working root " + root->path_.string() + ": " +
                           failure_reason(ec.value())};
    }
    if (auto status = copy_drivers(source_root, drivers, root->path_ / kDriverFolder); !status) {
        return host::Error{status.message()};
    }
    fs::path port;
    if (device) {
        port = fs::absolute(*device, ec);
    } else {
        port = root->port_pipe();
        if (::mkfifo(port.c_str(), 0600) != 0) {
            return host::Error{"cannot make the printer's port " + port.string() + ": " + failure_reason(errno)};
        }
    }
    std::ofstream ini(root->path_ / kSpoolFolder / "printers.ini", std::ios::binary);
    ini << printers_ini(port, write_timeout);
    if (!ini.flush()) {
        return host::Error{"cannot write printers.ini in " + root->path_.string() + ": " + failure_reason(errno)};
    }
    return root;
}

WorkingRoot::~WorkingRoot() {
    std::error_code ec;
    fs::remove_all(path_, ec);
    forget_on_signal(path_);
}

void remove_abandoned_roots(const fs::path& temp) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(temp, ec)) {
        const std::string name = entry.path().filename().string();
        struct stat st {};
        // Only a folder (not a link) of ours with a name mkdtemp gives: "m3print-" and six.
        const bool our_name = name.size() == std::strlen(kRootPrefix) + 6 && name.rfind(kRootPrefix, 0) == 0;
        if (!our_name || ::lstat(entry.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
            continue;
        }
        const int fd = ::open((entry.path() / kOwnerFile).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            continue;  // not marked: being made right now, or not ours to judge
        }
        char text[64] = {};
        const ssize_t n = ::read(fd, text, sizeof text - 1);
        ::close(fd);
        long long pid = 0;
        unsigned long long started = 0;
        if (n <= 0 || std::sscanf(text, "%lld %llu", &pid, &started) != 2 || pid <= 0) {
            continue;
        }
        if (pid == ::getpid()) {
            continue;
        }
        // The owner runs when a process of that id started at the recorded time.
        if (const auto now = process_start(static_cast<pid_t>(pid)); now && *now == started) {
            continue;
        }
        fs::remove_all(entry.path(), ec);
    }
}

}  // namespace m3print
