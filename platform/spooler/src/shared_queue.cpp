/*
 * Publishes this process's print jobs to other processes through small text files and reads theirs
 * back. An id is first claimed by creating an empty record, which is then filled, rewritten as the
 * job changes and finally deleted; file locks keep a reader from seeing half a rewrite. Listing
 * parses the records into ForeignJob values, which are also what a cancel takes. While the owner
 * lives, a cancel only leaves a marker for that process to find; otherwise the files are deleted
 * directly. No state is kept in memory here.
 */
#include "shared_queue.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "host/codepage.h"
#include "host/last_error.h"
#include "host/paths.h"
#include "state.h"

namespace fs = std::filesystem;

namespace spooler::detail {

namespace {

// Id 7 gives "00007". The record and its marker share this stem, which is how a cancel finds its
// job.
std::string stem(std::uint32_t id) {
    char name[16];
    std::snprintf(name, sizeof name, "%05u", id);
    return name;
}

fs::path record_file(const fs::path& folder, std::uint32_t id) { return folder / (stem(id) + ".job"); }
fs::path marker_file(const fs::path& folder, std::uint32_t id) { return folder / (stem(id) + ".cancel"); }

// Signal 0 only tests whether the process exists, and EPERM means it does but belongs to another
// user. Zero and negative ids are refused first because kill would take them as process groups; a
// record without a pid line leaves the owner at 0.
bool alive(int pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

// Text values keep one line: backslash, CR and LF are escaped.
std::string escape(std::u16string_view text) {
    std::string out;
    for (const char c : host::utf16_to_utf8(text)) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

// Reverses escape from left to right, so an escaped backslash followed by the letter n stays those
// two characters and does not become a line feed. An unknown escape gives the character itself,
// and a lone backslash at the end is kept.
std::u16string unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char n = text[++i];
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            out += text[i];
        }
    }
    return host::utf8_to_utf16(out);
}

// The record's text, read under a shared lock so that a rewrite is never seen half done.
std::optional<std::string> read_locked(const fs::path& path) {
    // Only a failed open gives nullopt. If the lock cannot be had the text stays empty, which
    // read_record treats like a record not yet described.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    if (::flock(fd, LOCK_SH) == 0) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            // The limit is tested before each append, so a huge file is cut off at no more than
            // one buffer past 64 KiB.
            if (n <= 0 || text.size() > 64 * 1024) break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return text;
}

// Builds a job from key=value lines in any order. Unknown keys and lines without "=" are skipped,
// and missing keys leave their defaults.
std::optional<ForeignJob> read_record(const fs::path& path) {
    const auto text = read_locked(path);
    if (!text) return std::nullopt;
    std::istringstream in(*text);
    ForeignJob job;
    job.record_folder = path.parent_path();
    JobInfo& info = job.info;
    // The id comes from the file name, not the contents: "00007.job" gives 7.
    if (std::sscanf(path.filename().string().c_str(), "%u.job", &info.job_id) != 1) return std::nullopt;
    std::string line;
    bool any = false;
    while (std::getline(in, line)) {
        // Splits at the first "=", so a value may contain more: "document=a=b" names the document
        // "a=b".
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        any = true;
        // Text without digits counts as 0, so a damaged number does not reject the record.
        const auto number = [&] { return static_cast<std::uint32_t>(std::strtoul(value.c_str(), nullptr, 10)); };
        if (key == "pid") job.owner = static_cast<int>(number());
        else if (key == "printer") info.printer_name = unescape(value);
        else if (key == "machine") info.machine_name = unescape(value);
        else if (key == "user") info.user_name = unescape(value);
        else if (key == "document") info.document_name = unescape(value);
        else if (key == "datatype") info.datatype = unescape(value);
        else if (key == "processor") info.print_processor = unescape(value);
        else if (key == "driver") info.driver_name = unescape(value);
        else if (key == "file") job.file = value;
        else if (key == "status_text") info.status_text = unescape(value);
        else if (key == "status") info.status = number();
        else if (key == "priority") info.priority = number();
        else if (key == "pages") info.total_pages = number();
        else if (key == "printed") info.pages_printed = number();
        else if (key == "size") info.size = std::strtoull(value.c_str(), nullptr, 10);
        else if (key == "submitted") {
            SystemTime& t = info.submitted;
            // Zeroed so that numbers missing from a short line stay 0. The order, with day_of_week
            // before day, must match write_job_record.
            unsigned v[8] = {};
            std::sscanf(value.c_str(), "%u,%u,%u,%u,%u,%u,%u,%u", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]);
            t = {static_cast<std::uint16_t>(v[0]), static_cast<std::uint16_t>(v[1]), static_cast<std::uint16_t>(v[2]),
                 static_cast<std::uint16_t>(v[3]), static_cast<std::uint16_t>(v[4]), static_cast<std::uint16_t>(v[5]),
                 static_cast<std::uint16_t>(v[6]), static_cast<std::uint16_t>(v[7])};
        }
    }
    if (!any) return std::nullopt;  // just reserved: not described yet
    // The record has no line for this name, so the user's name stands in.
    info.notify_name = info.user_name;
    return job;
}

}  // namespace

std::optional<fs::path> queue_folder() {
    // The path lookup may change the last error, which callers should not see from a mere look at
    // the queue.
    const auto saved = host::last_error();
    auto folder = host::to_host_path(host::system_directory() + u"\\spool\\queue");
    host::set_last_error(saved);
    if (!folder) return std::nullopt;
    // Only the last folder: a spool folder that is gone (its root removed) is not made again.
    std::error_code ec;
    // create_directory also returns false when the folder already exists, so only false together
    // with an error is a failure.
    if (!fs::create_directory(*folder, ec) && ec) return std::nullopt;
    return folder;
}

bool reserve_job_record(const fs::path& folder, std::uint32_t job_id) {
    // O_EXCL makes the claim a single step: of two processes trying the same id, one gets the file
    // and the other fails. The empty file is ignored by listings until write_job_record fills it.
    const int fd = ::open(record_file(folder, job_id).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// The record must have been reserved before, since nothing is created here. Keys and their format
// must stay in step with read_record, also in processes already running.
void write_job_record(const Job& job) {
    const JobInfo& i = job.info;
    std::ostringstream out;
    out << "pid=" << ::getpid() << "\nprinter=" << escape(i.printer_name) << "\nmachine=" << escape(i.machine_name)
        << "\nuser=" << escape(i.user_name) << "\ndocument=" << escape(i.document_name)
        << "\ndatatype=" << escape(i.datatype) << "\nprocessor=" << escape(i.print_processor)
        << "\ndriver=" << escape(i.driver_name) << "\nfile=" << job.file.string() << "\nstatus_text=" << escape(i.status_text) << "\nstatus=" << i.status
        << "\npriority=" << i.priority << "\npages=" << i.total_pages << "\nprinted=" << i.pages_printed
        << "\nsize=" << i.size << "\nsubmitted=" << i.submitted.year << ',' << i.submitted.month << ','
        << i.submitted.day_of_week << ',' << i.submitted.day << ',' << i.submitted.hour << ',' << i.submitted.minute
        << ',' << i.submitted.second << ',' << i.submitted.milliseconds << '\n';
    const std::string text = out.str();
    // Rewritten in place under an exclusive lock (readers take a shared one): no new file
    // appears in the folder, and a record that was removed (the job cancelled) stays gone.
    const int fd = ::open(record_file(job.record_folder, i.job_id).c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    // Emptied only once the lock is held; truncating at open would wipe the text under a reader
    // that still has its shared lock.
    if (::flock(fd, LOCK_EX) == 0 && ::ftruncate(fd, 0) == 0) {
        std::size_t done = 0;
        while (done < text.size()) {
            // A write may take only part of the text, so the next one goes on from done.
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n <= 0 && errno != EINTR) break;
            if (n > 0) done += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
}

void remove_job_record(const Job& job) {
    std::error_code ec;
    // The record goes before the marker: foreign_jobs hides a job that has a marker, so the
    // opposite order could show a cancelled job again for a moment. A missing file is no error.
    fs::remove(record_file(job.record_folder, job.info.job_id), ec);
    fs::remove(marker_file(job.record_folder, job.info.job_id), ec);
}

bool cancel_requested(const Job& job) {
    std::error_code ec;
    return fs::exists(marker_file(job.record_folder, job.info.job_id), ec);
}

// Reads every record afresh on each call. A folder that cannot be opened gives an empty list.
std::vector<ForeignJob> foreign_jobs(const fs::path& folder, std::u16string_view printer,
                                     const std::set<std::uint32_t>& own_ids) {
    std::vector<ForeignJob> jobs;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const auto& path = entry.path();
        if (path.extension() != ".job") continue;
        auto job = read_record(path);
        // A record may vanish or still be empty while the folder is walked, and is then passed
        // over.
        if (!job || own_ids.count(job->info.job_id) != 0 || job->owner == ::getpid()) continue;
        if (!host::same_file_name(job->info.printer_name, printer)) continue;
        if (fs::exists(marker_file(folder, job->info.job_id), ec)) continue;  // being cancelled
        // The owner died early, so the job is shown as failed: the printing and spooling bits are
        // cleared, the error bit is set and other bits stay. Only the returned copy changes, not
        // the record on disk.
        if (!alive(job->owner) && (job->info.status & kJobStatusPrinted) == 0) {
            job->info.status = (job->info.status & ~(kJobStatusPrinting | kJobStatusSpooling)) | kJobStatusError;
            job->info.status_text = u"The printing process ended before the job was done.";
        }
        jobs.push_back(std::move(*job));
    }
    // Folder order is arbitrary. Sorting by number puts 99999 before 100000, which sorting by file
    // name would not.
    std::sort(jobs.begin(), jobs.end(), [](const auto& a, const auto& b) { return a.info.job_id < b.info.job_id; });
    return jobs;
}

// True means either that a dead owner's job was removed or that a live owner was asked; in the
// second case the job may go on until the owner looks.
bool cancel_foreign_job(const ForeignJob& job) {
    std::error_code ec;
    const auto id = job.info.job_id;
    if (!alive(job.owner)) {
        // The path is text read from the record, so only a file ending in .spl is deleted.
        if (!job.file.empty() && job.file.extension() == ".spl") {
            fs::remove(job.file, ec);
        }
        fs::remove(record_file(job.record_folder, id), ec);
        return true;
    }
    // Without O_EXCL an existing marker is simply opened, so asking twice also succeeds.
    const int fd = ::open(marker_file(job.record_folder, id).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace spooler::detail
