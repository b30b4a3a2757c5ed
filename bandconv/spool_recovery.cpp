/*
 * Looks through the spool directory for the job file whose first bytes hold a signature and the
 * wanted tag. Names are gathered and sorted first; then each numbered candidate is copied to the
 * TEMP folder and the copy, not the original, is inspected. The first match ends the search and
 * leaves its copy in place, while other copies are removed.
 */
#include "bandconv/spool_recovery.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bandconv/file_utils.h"
#include "host/codepage.h"
#include "host/paths.h"
#include "spooler/spooler.h"

namespace bandconv {
namespace fs = std::filesystem;

namespace {

// The Windows directory: the system directory without its last component.
std::u16string windows_directory() {
    const std::u16string system = host::system_directory();
    const std::size_t cut = system.find_last_of(u'\\');
    return cut == std::u16string::npos ? system : system.substr(0, cut);
}

// The job number of a file name: the decimal digits before the first ".".
bool job_number(const std::string& name, std::uint32_t& number) {
    const std::size_t dot = name.find('.');
    // At most nine digits, so the largest value, 999999999, fits 32 bits and the sum below cannot
    // overflow. "00012.spl" gives 12.
    if (dot == 0 || dot == std::string::npos || dot > 9) return false;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < dot; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        value = value * 10 + static_cast<std::uint32_t>(name[i] - '0');
    }
    number = value;
    return true;
}

bool has_spl_extension(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".spl";
}

std::vector<std::uint8_t> read_start(const fs::path& file) {
    // 16 + 1208 = 1224 bytes, well past the end of the tag at byte 212.
    std::vector<std::uint8_t> bytes(kRecoveryReadOffset + kRecoveryReadBytes);
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Shrinks to what was really read; a file that did not open gives an empty vector, which
    // carries_tag refuses.
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
    return bytes;
}

}  // namespace

bool carries_tag(std::span<const std::uint8_t> bytes, std::uint32_t tag) {
    // 212 bytes also cover the signature, which ends at byte 168.
    if (bytes.size() < kTagOffset + 4) return false;
    if (std::memcmp(bytes.data() + kSignatureOffset, "DWZQ", 4) != 0) return false;
    // Little-endian: 78 56 34 12 reads as 0x12345678.
    const std::uint32_t value = bytes[kTagOffset] | bytes[kTagOffset + 1] << 8 | bytes[kTagOffset + 2] << 16 |
                                static_cast<std::uint32_t>(bytes[kTagOffset + 3]) << 24;
    return value == tag;
}

// `job` is set for each numbered candidate before its copy is tried, so its value counts only when
// 0 is returned.
std::int32_t recover_spool_file(std::uint32_t tag, std::uint32_t& job) {
    const std::u16string spool = spooler::default_spool_directory();
    const auto spool_host = host::to_host_path(spool);
    if (!spool_host) return 1;
    std::error_code error;
    std::vector<std::string> names;
    // The error-code forms do not throw: a failed listing just ends the loop, and the names found
    // so far are still tried.
    for (fs::directory_iterator it(*spool_host, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (has_spl_extension(name)) names.push_back(name);
    }
    // Directory order is unspecified; sorting fixes which file wins if several carry the tag.
    std::sort(names.begin(), names.end());
    const std::u16string temp = windows_directory() + u"\\TEMP";
    // Starts as "no match". The first failed copy replaces it, and a later lack of space replaces
    // any other failure.
    std::int32_t failure = 1;
    for (const std::string& name : names) {
        std::uint32_t number = 0;
        if (!job_number(name, number)) continue;
        job = number;
        char formatted[16];
        // Pads to five digits, 12 giving "00012.spl". Nine digits, the extension and the zero take
        // 14 of the 16 bytes.
        std::snprintf(formatted, sizeof formatted, "%05u.spl", static_cast<unsigned>(number));
        const std::u16string source = spool + u"\\" + host::ansi_to_utf16(formatted);
        const std::u16string copy = temp + u"\\VQE" + host::ansi_to_utf16(formatted);
        create_full_path(temp);
        const std::int32_t copied = copy_file(source, copy);
        if (copied != kCopied) {
            // One unreadable job does not end the search; the failure is reported only
            // when no other file matches.
            if (failure == 1 || copied == kCopyNoSpace) failure = copied;
            continue;
        }
        const auto copy_host = host::to_host_path(copy);
        if (copy_host && carries_tag(read_start(*copy_host), tag)) return 0;
        // A copy that does not match is deleted at once; a failed removal does not stop the
        // search.
        if (copy_host) fs::remove(*copy_host, error);
    }
    return failure;
}

}  // namespace bandconv
