// The spooler, file-port and host utility exports. Texts are in the host's ANSI code
// page; paths are drive paths inside the host root.
#include <netdb.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bandconv/file_utils.h"
#include "bandconv/include/r4zdth95_api.h"
#include "bandconv/metafile_file.h"
#include "bandconv/number_format.h"
#include "bandconv/spool_recovery.h"
#include "bandconv/text_trim.h"
#include "host/api.h"
#include "host/ascii_case.h"
#include "host/codepage.h"
#include "host/export_guard.h"
#include "host/modules.h"
#include "spooler/spooler.h"

namespace {

// The usual pair of results here. Some exports answer 1 and 0 instead, and MyGetPrinterInfo2
// answers 1 or -1, so check each one before sharing code between them.
constexpr std::int32_t kOk = 0;
constexpr std::int32_t kFail = -1;

std::u16string wide(const char* text) { return host::ansi_to_utf16(text); }

// Copies `text` with its zero into a buffer of `size` bytes; false when it does not fit.
bool put_text(const std::string& text, char* buffer, std::uint64_t size) {
    // The terminating zero counts: "abc" needs 4 bytes, so a size of 3 fails. Nothing is written
    // on failure, not even a shortened text.
    if (buffer == nullptr || text.size() + 1 > size) return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

bool same_name(std::u16string_view a, std::u16string_view b) { return host::equal_ignoring_ascii_case(a, b); }

// An open printer for the life of a call.
class OpenPrinter {
public:
    // A null name gives the None handle without asking the spooler, so callers need just one test,
    // `if (!open)`, for a missing name and a failed open.
    explicit OpenPrinter(const char* name)
        : handle_(name == nullptr ? spooler::PrinterHandle::None : spooler::open_printer(wide(name))) {}
    ~OpenPrinter() {
        if (*this) spooler::close_printer(handle_);
    }
    // A copy would close the same handle a second time in its destructor.
    OpenPrinter(const OpenPrinter&) = delete;
    OpenPrinter& operator=(const OpenPrinter&) = delete;
    explicit operator bool() const { return handle_ != spooler::PrinterHandle::None; }
    spooler::PrinterHandle handle() const { return handle_; }

private:
    spooler::PrinterHandle handle_;
};

// Loads the module, calls its entry with the three numbers and frees the module again. The result
// 0 can mean a missing module, a missing entry or an entry that returned 0; the caller cannot tell
// them apart.
std::int32_t call_plugin(const char* module_name, const char* entry_name, std::uint32_t a, std::uint32_t b,
                         std::uint32_t c) {
    using Entry = std::int32_t (*)(std::uint32_t, std::uint32_t, std::uint32_t);
    host::ModuleHandle module = host::load_module_ansi(module_name);
    if (module == nullptr) return 0;
    std::int32_t result = 0;
    if (auto entry = host::find_export_as<Entry>(module, entry_name)) result = entry(a, b, c);
    // Freed after the call has returned, because the entry's code lies in the module.
    host::free_module(module);
    return result;
}

}  // namespace

// Fills the record with local time. The C library counts years from 1900 and months from 0, so
// tm_year 124 and tm_mon 0 become 2024 and 1. A leap second, reported as 60, is held at 59.
// Nanoseconds are cut to milliseconds: 123456789 gives 123.
M3_EXPORT std::int32_t GetTime32(R4TimeRecord* time) {
    if (time == nullptr) return kFail;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    *time = R4TimeRecord{static_cast<std::uint16_t>(local.tm_year + 1900), static_cast<std::uint16_t>(local.tm_mon + 1),
                         static_cast<std::uint16_t>(local.tm_wday),        static_cast<std::uint16_t>(local.tm_mday),
                         static_cast<std::uint16_t>(local.tm_hour),        static_cast<std::uint16_t>(local.tm_min),
                         static_cast<std::uint16_t>(std::min(local.tm_sec, 59)),
                         static_cast<std::uint16_t>(now.tv_nsec / 1000000)};
    return kOk;
}

M3_EXPORT std::int32_t GetComputerName32(std::uint32_t size, char* buffer) {
    return host::guard_export<std::int32_t>(kFail, [&] {
        // Zero-filled and passed one byte short, so the name ends in a zero even if the system
        // call fills the space it was given.
        char name[256] = {};
        if (gethostname(name, sizeof name - 1) != 0) return kFail;
        return put_text(name, buffer, size) ? kOk : kFail;
    });
}

// Looks up the effective user, which can differ from the user who started the process.
M3_EXPORT std::int32_t GetUserName32(std::uint32_t size, char* buffer) {
    return host::guard_export<std::int32_t>(kFail, [&] {
        // The strings that `entry` points to are stored in this scratch space, so it has to live
        // until put_text has copied the name.
        std::vector<char> scratch(16384);
        passwd entry{};
        passwd* found = nullptr;
        // A user without an entry is reported as success with a null `found`, hence the second
        // test.
        if (getpwuid_r(geteuid(), &entry, scratch.data(), scratch.size(), &found) != 0 || found == nullptr)
            return kFail;
        return put_text(found->pw_name, buffer, size) ? kOk : kFail;
    });
}

// The first IPv4 address of the own host name, through the system resolver.
M3_EXPORT std::int32_t GetPCIP32(std::uint32_t* address) {
    if (address == nullptr) return kFail;
    *address = 0;
    // The result is already 0 at this point, so the failures below leave no old address with the
    // caller.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return kFail;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || found == nullptr) return kFail;
    *address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    // The address has been copied out by now; the list must not be read after this.
    freeaddrinfo(found);
    return kOk;
}

// The guard's fallback is the "no space" code, which also stands for memory running out. Null
// arguments give -1, and other results come straight from copy_file.
M3_EXPORT std::int32_t CopyFile32(const char* source, const char* destination) {
    return host::guard_export<std::int32_t>(bandconv::kCopyNoSpace, [&] {
        if (source == nullptr || destination == nullptr) return kFail;
        return bandconv::copy_file(wide(source), wide(destination));
    });
}

// Folds the two failure codes of move_file into -1, so unlike CopyFile32 this export does not
// report a full disk separately.
M3_EXPORT std::int32_t MoveFile32(const char* source, const char* destination) {
    return host::guard_export<std::int32_t>(kFail, [&] {
        if (source == nullptr || destination == nullptr) return kFail;
        return bandconv::move_file(wide(source), wide(destination)) == bandconv::kCopied ? kOk : kFail;
    });
}

// Answers 1 or 0 rather than 0 or -1. A null directory gives 0.
M3_EXPORT std::int32_t CreateFullPath32(const char* directory) {
    return host::guard_export<std::int32_t>(0, [&] {
        return directory != nullptr && bandconv::create_full_path(wide(directory)) ? 1 : 0;
    });
}

// On a buffer too small, -1 with the size needed in *size.
M3_EXPORT std::int32_t MyGetNumberFormat32(char* out, const char* number, std::uint32_t* size) {
    return host::guard_export<std::int32_t>(kFail, [&] {
        if (number == nullptr || size == nullptr) return kFail;
        // An empty result means the number could not be formatted; *size then stays as the caller
        // set it, which tells this failure from a buffer that is too small.
        const auto text = bandconv::format_number(number);
        if (!text) return kFail;
        // Includes the terminating zero: a text of five characters needs 6. A call with a null
        // `out` therefore serves to ask for the size.
        const std::uint32_t needed = static_cast<std::uint32_t>(text->size() + 1);
        if (!put_text(*text, out, *size)) {
            *size = needed;
            return kFail;
        }
        *size = needed;
        return kOk;
    });
}

// The host's open files are descriptors.
M3_EXPORT std::int32_t MyGetFileSize32(const std::int32_t* file) {
    // Takes a pointer to the descriptor, not the descriptor itself.
    if (file == nullptr) return kFail;
    struct stat info{};
    // An empty file counts as a failure, so 0 is not a possible result. Sizes above 2147483647 do
    // not fit the signed return value and fail too.
    if (fstat(*file, &info) != 0 || info.st_size <= 0 || info.st_size > 0x7FFFFFFF) return kFail;
    return static_cast<std::int32_t>(info.st_size);
}

// Opens a printer beyond the life of the call, so OpenPrinter is not used here. The caller owns
// the handle and gives it back through MyClosePrinterHandle32; after a failure *handle is null,
// provided `handle` itself was not.
M3_EXPORT std::int32_t MyGetPrinterHandle32(void** handle, const char* printer) {
    return host::guard_export<std::int32_t>(kFail, [&] {
        if (handle == nullptr) return kFail;
        *handle = nullptr;
        if (printer == nullptr) return kFail;
        const spooler::PrinterHandle opened = spooler::open_printer(wide(printer));
        if (opened == spooler::PrinterHandle::None) return kFail;
        *handle = spooler::to_handle_value(opened);
        return kOk;
    });
}

// Clears the caller's handle even when closing fails, so a second call on the same variable
// answers -1 without reaching the spooler.
M3_EXPORT std::int32_t MyClosePrinterHandle32(void** handle) {
    if (handle == nullptr || *handle == nullptr) return kFail;
    const bool closed = spooler::close_printer(spooler::from_handle_value(*handle));
    *handle = nullptr;
    return closed ? kOk : kFail;
}

// The driver name into a buffer of `size` bytes (the size is taken, so nothing is
// written beyond the buffer).
M3_EXPORT std::int32_t MyGetPrinterInfo2(const char* printer, char* out, std::uint32_t size) {
    return host::guard_export<std::int32_t>(kFail, [&] {
        const OpenPrinter open(printer);
        if (!open) return kFail;
        const auto info = spooler::get_printer(open.handle());
        if (!info) return kFail;
        // Success is 1 here, not kOk. A name that does not fit gives -1 and leaves the buffer
        // untouched.
        return put_text(host::utf16_to_ansi(info->driver_name), out, size) ? 1 : kFail;
    });
}

// Level 1 only. The records come first, their texts after them.
M3_EXPORT std::int32_t GetJob32(const char* printer, const std::uint32_t* level, std::uint8_t* buffer,
                                std::uint32_t* size, std::uint32_t* count) {
    // Works in two passes: the first converts the texts and adds up the size, the second fills the
    // buffer once it is known to be large enough. A caller can pass a null buffer to learn the
    // size and call again, but the job list may have grown in between.
    return host::guard_export<std::int32_t>(kFail, [&] {
        if (level == nullptr || size == nullptr || count == nullptr) return kFail;
        *count = 0;
        if (*level != 1) return kFail;
        const OpenPrinter open(printer);
        if (!open) return kFail;
        const auto jobs = spooler::enum_jobs(open.handle(), 0, 10);
        if (!jobs) return kFail;
        // Holds six texts for each job, in the order of the list below. The place() calls in the
        // second pass take them in that same order, so the two lists must change together.
        std::vector<std::string> texts;
        std::size_t needed = jobs->size() * sizeof(R4JobInfo1);
        for (const spooler::JobInfo& job : *jobs) {
            for (const std::u16string* t : {&job.printer_name, &job.machine_name, &job.user_name, &job.document_name,
                                            &job.datatype, &job.status_text}) {
                texts.push_back(host::utf16_to_ansi(*t));
                // One more for the zero. Two jobs whose twelve texts have 5 characters each need
                // two records plus 12 * 6 = 72 bytes.
                needed += texts.back().size() + 1;
            }
        }
        // *size carries the buffer size in and the needed size out, so the given value is saved
        // before it is overwritten.
        const std::uint32_t given = *size;
        *size = static_cast<std::uint32_t>(needed);
        // With no jobs the needed size is 0: a non-null buffer then succeeds with a count of 0,
        // while a null one still answers -1.
        if (buffer == nullptr || given < needed) return kFail;
        char* text_at = reinterpret_cast<char*>(buffer + jobs->size() * sizeof(R4JobInfo1));
        std::size_t t = 0;
        // Copies the next text into the buffer and returns where it was put. The records thus
        // point into the caller's own buffer, and their pointers stop being valid when that buffer
        // is moved or freed.
        const auto place = [&]() {
            char* at = text_at;
            std::memcpy(at, texts[t].c_str(), texts[t].size() + 1);
            text_at += texts[t].size() + 1;
            ++t;
            return at;
        };
        for (std::size_t i = 0; i < jobs->size(); ++i) {
            const spooler::JobInfo& job = (*jobs)[i];
            // Built in a local and copied in as bytes, because the caller's byte buffer need not
            // be aligned for the record type.
            R4JobInfo1 record{};
            record.job_id = job.job_id;
            record.printer_name = place();
            record.machine_name = place();
            record.user_name = place();
            record.document = place();
            record.datatype = place();
            record.status_text = place();
            record.status = job.status;
            record.priority = job.priority;
            record.position = job.position;
            record.total_pages = job.total_pages;
            record.pages_printed = job.pages_printed;
            const spooler::SystemTime& s = job.submitted;
            record.submitted = R4TimeRecord{s.year, s.month, s.day_of_week, s.day, s.hour, s.minute, s.second, s.milliseconds};
            std::memcpy(buffer + i * sizeof(R4JobInfo1), &record, sizeof record);
        }
        *count = static_cast<std::uint32_t>(jobs->size());
        // The count was raised from 0 just before this, after the last record was in place, so a
        // failed call reports no jobs.
        return kOk;
    });
}

// Gives the id of the first job listed. A printer without jobs is a failure, with *job_id at 0.
M3_EXPORT std::int32_t GetJobID32(const char* printer, std::uint32_t* job_id) {
    return host::guard_export<std::int32_t>(kFail, [&] {
        if (job_id == nullptr) return kFail;
        *job_id = 0;
        const OpenPrinter open(printer);
        if (!open) return kFail;
        const auto jobs = spooler::enum_jobs(open.handle(), 0, 1);
        if (!jobs || jobs->empty()) return kFail;
        *job_id = jobs->front().job_id;
        return kOk;
    });
}

// The return value says whether the check could be made; the answer is in *result, where 0 means
// the port exists and 1 that it does not. Case is ignored for ASCII letters.
M3_EXPORT std::int32_t CheckFilePort32(const char* port, std::uint32_t* result) {
    return host::guard_export<std::int32_t>(kFail, [&] {
        if (port == nullptr || result == nullptr) return kFail;
        const std::u16string name = wide(port);
        const auto ports = spooler::enum_ports();
        *result = std::any_of(ports.begin(), ports.end(), [&](const std::u16string& p) { return same_name(p, name); }) ? 0 : 1;
        return kOk;
    });
}

// Compares a port with the one the printer uses: *result is 0 for a match and 1 otherwise, and it
// stays 1 when the printer cannot be opened or queried. The colon is added to the caller's name
// alone, so "lpt1" matches a stored "LPT1:", but "LPT1:" does not match a stored "LPT1".
M3_EXPORT std::int32_t CompFilePort32(const char* printer, const char* port, std::uint32_t* result) {
    return host::guard_export<std::int32_t>(kFail, [&] {
        if (port == nullptr || result == nullptr) return kFail;
        *result = 1;
        const OpenPrinter open(printer);
        if (!open) return kFail;
        const auto info = spooler::get_printer(open.handle());
        if (!info) return kFail;
        const std::u16string name = wide(port);
        *result = same_name(info->port_name, name) || same_name(info->port_name, name + u":") ? 0 : 1;
        return kOk;
    });
}

M3_EXPORT std::int32_t CheckAndCopySplFile32(const std::uint32_t* tag, std::uint32_t* job) {
    return host::guard_export<std::int32_t>(kFail, [&] {
        // Both pointers are dereferenced in the call below, so neither may be null.
        if (tag == nullptr || job == nullptr) return kFail;
        return bandconv::recover_spool_file(*tag, *job);
    });
}

// Unlike most exports here the fallback is 0, the same value call_plugin gives for a missing
// module or entry.
M3_EXPORT std::int32_t GetAcctCode32(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    return host::guard_export<std::int32_t>(0, [&] { return call_plugin("acctcode.dll", "AcctCode", a, b, c); });
}

M3_EXPORT std::int32_t GetJobGate32(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    return host::guard_export<std::int32_t>(0, [&] { return call_plugin("jobgate.dll", "JobGate", a, b, c); });
}

// The host has no folder picker dialog yet, so the picker always answers as cancelled
// and leaves the path as it was.
M3_EXPORT std::int32_t BrowsAndGetFolderName32(void* /*owner*/, char* /*path*/, const char* /*title*/) {
    return kFail;
}

// The stored metafile is read and checked; the host's drawing layer has no metafile
// playback yet, so nothing is drawn.
M3_EXPORT std::int32_t PlayEmfBits32(void* dc, const R4Rect* rect, const char* file) {
    return host::guard_export<std::int32_t>(kFail, [&] {
        if (dc == nullptr || rect == nullptr || file == nullptr) return kFail;
        (void)bandconv::read_metafile_bits(wide(file));
        return kFail;
    });
}

// The host's drawing layer has no paths yet: nothing is drawn.
M3_EXPORT std::int32_t OutlineText(void* /*dc*/, std::int32_t /*x*/, std::int32_t /*y*/, const char* /*text*/,
                                   std::int32_t /*length*/) {
    return kFail;
}

namespace {

// Shared body of the two exports below, which differ in the end of the text they keep. When
// fit_text gives nothing, `out` is not written.
std::int32_t string_part(const char* text, char* out, std::int32_t limit, bandconv::Keep keep) {
    return host::guard_export<std::int32_t>(kFail, [&] {
        if (text == nullptr || out == nullptr) return kFail;
        const auto part = bandconv::fit_text(text, limit, keep);
        if (!part) return kFail;
        // There is no size check here: the copy relies on fit_text having kept the part and its
        // zero within `limit`.
        std::memcpy(out, part->c_str(), part->size() + 1);
        return kOk;
    });
}

}  // namespace

// `limit` is the size of the output buffer, its terminating zero included.
M3_EXPORT std::int32_t StringLeft32(const char* text, char* out, std::int32_t limit) {
    return string_part(text, out, limit, bandconv::Keep::Leading);
}

// Keeps the end of the text. A limit of 4 leaves room for at most three bytes before the zero.
M3_EXPORT std::int32_t StringRight32(const char* text, char* out, std::int32_t limit) {
    return string_part(text, out, limit, bandconv::Keep::Trailing);
}
