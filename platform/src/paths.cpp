/*
 * Maps drive paths to host paths below a root directory and back, and reads and writes whole files
 * through that mapping. Each drive is a folder named by its letter. to_host_path removes dot
 * components, matches names without regard to case and refuses a result that symbolic links lead
 * out of the root; the file functions start with it. The root and system directory are shared by
 * all threads under one mutex and handed out as copies.
 */
#include "host/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <system_error>

#include "host/ascii_case.h"
#include "host/codepage.h"
#include "host/last_error.h"

namespace fs = std::filesystem;

namespace host {
namespace {

std::mutex g_mutex;
std::optional<fs::path> g_root;
std::u16string g_system_directory = u"C:\\WINDOWS\\system32";

bool is_separator(char16_t c) { return c == u'\\' || c == u'/'; }

// The component on disk that matches `name` case-insensitively, or `name` itself.
std::string match_component(const fs::path& dir, const std::u16string& name) {
    const std::string utf8 = utf16_to_utf8(name);
    std::error_code ec;
    // The exact spelling comes first: it saves a scan and decides between two files that differ
    // only in case.
    if (fs::exists(dir / utf8, ec)) {
        return utf8;
    }
    // If the folder is missing or unreadable, the error code leaves the loop empty and the name is
    // used as given, which lets callers name files yet to be created.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::u16string candidate = utf8_to_utf16(entry.path().filename().string());
        if (same_file_name(candidate, name)) {
            return entry.path().filename().string();
        }
    }
    return utf8;
}

// Compares whole components, so /data/root2 is not inside /data/root, as a plain text prefix test
// would claim. Both paths must already be resolved.
bool inside(const fs::path& root, const fs::path& p) {
    auto r = root.begin();
    auto q = p.begin();
    for (; r != root.end(); ++r, ++q) {
        // A trailing slash on the root yields an empty last component, which matches anything.
        if (r->empty()) {
            continue;
        }
        if (q == p.end() || *q != *r) {
            return false;
        }
    }
    return true;
}

// The count is passed by reference through the recursion, so links that point at each other end in
// nullopt after 40 steps.
constexpr int kMaxLinks = 40;
constexpr std::uint32_t kDiskFull = 112;  // the platform's code for a full disk

// The path with every symbolic link along it resolved, dangling ones too (a link to a
// file that does not exist yet still leads where a write would go); nullopt for a loop.
std::optional<fs::path> resolve_links(const fs::path& path, int& links) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    if (ec) {
        return std::nullopt;
    }
    fs::path out = absolute.root_path();
    for (const fs::path& part : absolute.relative_path()) {
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            // Applied to the resolved path so far, so it leads to the parent of a link's target,
            // as it does when the system opens the path.
            out = out.parent_path();
            continue;
        }
        const fs::path next = out / part;
        // A component that does not exist is no link either, so it is kept as it is.
        if (!fs::is_symlink(fs::symlink_status(next, ec))) {
            out = next;
            continue;
        }
        if (++links > kMaxLinks) {
            return std::nullopt;
        }
        const fs::path target = fs::read_symlink(next, ec);
        if (ec) {
            return std::nullopt;
        }
        // A relative target starts from the folder that holds the link, which is what out still
        // names here.
        auto resolved = resolve_links(target.is_absolute() ? target : out / target, links);
        if (!resolved) {
            return std::nullopt;
        }
        out = *resolved;
    }
    return out;
}

}  // namespace

// A root that was set wins over a non-empty M3_ROOT, which wins over the built-in default. The
// environment is read again on each call until a root is set.
fs::path root_directory() {
    std::lock_guard lock(g_mutex);
    if (g_root) {
        return *g_root;
    }
    if (const char* env = std::getenv("M3_ROOT"); env != nullptr && *env != '\0') {
        return fs::path(env);
    }
    return fs::path(M3_DEFAULT_ROOT);
}

void set_root_directory(const fs::path& root) {
    std::lock_guard lock(g_mutex);
    g_root = root;
}

std::u16string system_directory() {
    std::lock_guard lock(g_mutex);
    return g_system_directory;
}

void set_system_directory(std::u16string_view directory) {
    std::lock_guard lock(g_mutex);
    g_system_directory = std::u16string(directory);
}

// Follows later changes of the system directory. The closing backslash lets a file name be
// appended directly.
std::u16string driver_directory() { return system_directory() + u"\\spool\\drivers\\w32x86\\3\\"; }

bool same_file_name(std::u16string_view a, std::u16string_view b) noexcept { return equal_ignoring_ascii_case(a, b); }

std::optional<fs::path> to_host_path(std::u16string_view drive_path) {
    // Only paths that start with a letter and a colon are accepted. There is no current folder per
    // drive, so C:name means the same as C:\name.
    if (drive_path.size() < 2 || drive_path[1] != u':' ||
        !((drive_path[0] >= u'A' && drive_path[0] <= u'Z') ||
          (drive_path[0] >= u'a' && drive_path[0] <= u'z'))) {
        set_last_error(kErrorInvalidName);
        return std::nullopt;
    }
    std::vector<std::u16string> parts;
    std::u16string current;
    // Ends one component: C:\a\.\b\..\c leaves a and c. Doubled separators give empty components,
    // which are dropped, and a .. above the drive returns false.
    auto flush = [&]() -> bool {
        if (current.empty() || current == u".") {
        } else if (current == u"..") {
            if (parts.empty()) {
                return false;
            }
            parts.pop_back();
        } else {
            parts.push_back(current);
        }
        current.clear();
        return true;
    };
    for (std::size_t i = 2; i < drive_path.size(); ++i) {
        const char16_t c = drive_path[i];
        // A zero unit would end the name early in system calls, so the path opened would differ
        // from the one checked.
        if (c == 0) {
            set_last_error(kErrorInvalidName);
            return std::nullopt;
        }
        if (is_separator(c)) {
            if (!flush()) {
                set_last_error(kErrorAccessDenied);
                return std::nullopt;
            }
        } else {
            current.push_back(c);
        }
    }
    // The last component has no separator after it to trigger this.
    if (!flush()) {
        set_last_error(kErrorAccessDenied);
        return std::nullopt;
    }

    const fs::path root = root_directory();
    // The drive letter is folded to upper case here because match_component sees only the parts
    // below it.
    fs::path result = root / std::string(1, static_cast<char>(ascii_upper(drive_path[0])));
    for (const auto& part : parts) {
        // Each name is looked up in the folder matched just before, so the order from the drive
        // down matters.
        result /= match_component(result, part);
    }

    // A symbolic link inside the root must not lead out of it.
    if (!stays_inside(root, result)) {
        set_last_error(kErrorAccessDenied);
        return std::nullopt;
    }
    return result;
}

// Both sides are resolved, since the root may itself lie behind a link, and each gets its own link
// budget. A loop on either side counts as outside.
bool stays_inside(const fs::path& root, const fs::path& host_path) {
    int links = 0;
    const auto real_root = resolve_links(root, links);
    links = 0;
    const auto real = resolve_links(host_path, links);
    return real_root && real && inside(*real_root, *real);
}

std::optional<std::u16string> to_drive_path(const fs::path& host_path) {
    std::error_code ec;
    // The weak form accepts a path whose last components do not exist yet.
    const fs::path real_root = fs::weakly_canonical(root_directory(), ec);
    const fs::path real = fs::weakly_canonical(host_path, ec);
    if (ec || !stays_inside(real_root, real)) {
        return std::nullopt;
    }
    // With the root /srv/m3, the file /srv/m3/C/dir/a.txt becomes C/dir/a.txt here and
    // C:\dir\a.txt at the end.
    const fs::path relative = real.lexically_relative(real_root);
    auto it = relative.begin();
    if (it == relative.end()) {
        return std::nullopt;
    }
    const std::string drive = it->string();
    // Turns away the root itself, whose relative path is a dot, and folders there that are not
    // drives.
    if (drive.size() != 1 || !std::isalpha(static_cast<unsigned char>(drive[0]))) {
        return std::nullopt;
    }
    std::u16string out(1, ascii_upper(static_cast<char16_t>(drive[0])));
    out += u":";
    ++it;
    if (it == relative.end()) {
        out += u"\\";
    }
    for (; it != relative.end(); ++it) {
        out += u"\\";
        out += utf8_to_utf16(it->string());
    }
    return out;
}

PathParts split_path(std::u16string_view path) {
    PathParts parts;
    std::size_t pos = 0;
    if (path.size() >= 2 && path[1] == u':') {
        parts.drive = std::u16string(path.substr(0, 2));
        pos = 2;
    }
    std::u16string_view rest = path.substr(pos);
    std::size_t last_sep = std::u16string_view::npos;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (is_separator(rest[i])) {
            last_sep = i;
        }
    }
    std::u16string_view file = rest;
    if (last_sep != std::u16string_view::npos) {
        parts.directory = std::u16string(rest.substr(0, last_sep + 1));
        file = rest.substr(last_sep + 1);
    }
    const std::size_t dot = file.rfind(u'.');
    if (dot == std::u16string_view::npos) {
        parts.name = std::u16string(file);
    } else {
        parts.name = std::u16string(file.substr(0, dot));
        parts.extension = std::u16string(file.substr(dot));
    }
    return parts;
}

std::optional<std::vector<std::uint8_t>> read_file(std::u16string_view drive_path) {
    const auto path = to_host_path(drive_path);
    if (!path) {
        return std::nullopt;
    }
    std::error_code ec;
    // Checked before opening, because a stream can open a directory on Linux and fail only when
    // read.
    if (!fs::is_regular_file(*path, ec)) {
        set_last_error(kErrorFileNotFound);
        return std::nullopt;
    }
    std::ifstream in(*path, std::ios::binary);
    if (!in) {
        set_last_error(kErrorAccessDenied);
        return std::nullopt;
    }
    std::vector<std::uint8_t> data;
    try {
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (...) {
        set_last_error(kErrorNotEnoughMemory);
        return std::nullopt;
    }
    if (in.bad()) {
        set_last_error(kErrorAccessDenied);
        return std::nullopt;
    }
    return data;
}

// Writes a temporary file beside the target and renames it into place, so readers see the old
// content or the new, and a failure before the rename leaves the old file untouched.
bool write_file(std::u16string_view drive_path, const void* data, std::size_t size) {
    const auto path = to_host_path(drive_path);
    if (!path) {
        return false;
    }
    // A temporary of a fresh name, made exclusively: never a file some link points to.
    std::string temp = path->string() + ".partial-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        set_last_error(errno == ENOSPC ? kDiskFull : kErrorPathNotFound);
        return false;
    }
    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    int failure = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write of zero bytes sets no errno, so one is supplied to end the loop as a
            // failure.
            failure = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // mkostemp creates the file readable by its owner only; this gives it ordinary permissions
    // before it appears under its final name.
    if (failure == 0 && ::fchmod(fd, 0644) != 0) {
        failure = errno;
    }
    // Closing can report a write error that was delayed, so it must succeed before the rename. An
    // earlier failure keeps its code.
    if (::close(fd) != 0 && failure == 0) {
        failure = errno;
    }
    // The temporary is in the same folder, hence normally on the same file system, where a rename
    // replaces the target in one step.
    if (failure == 0 && ::rename(temp.c_str(), path->c_str()) != 0) {
        failure = errno;
    }
    if (failure != 0) {
        ::unlink(temp.c_str());
        set_last_error(failure == ENOSPC || failure == EDQUOT ? kDiskFull : kErrorAccessDenied);
        return false;
    }
    return true;
}

// A refused path also gives false and sets the last error; a file that is merely absent leaves it
// alone.
bool file_exists(std::u16string_view drive_path) {
    const auto path = to_host_path(drive_path);
    std::error_code ec;
    return path && fs::exists(*path, ec);
}

}  // namespace host
