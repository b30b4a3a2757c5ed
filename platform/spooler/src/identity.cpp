/*
 * Supplies the submitter's name, the machine's name and the UTC submission time for a job, with a
 * fixed fallback where the host gives no name.
 */
#include "identity.h"

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "host/codepage.h"

namespace spooler::detail {

std::u16string host_user_name() {
    // An unset or empty USER falls through to the password entry of the real user id, and then to
    // the fixed name.
    if (const char* user = std::getenv("USER"); user != nullptr && *user != '\0') {
        return host::utf8_to_utf16(user);
    }
    char buffer[1024];
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
        return host::utf8_to_utf16(found->pw_name);
    }
    return u"user";
}

std::u16string host_machine_name() {
    char name[256] = {};
    // Passing one byte less keeps the zeroed last byte as a terminator, since gethostname need not
    // terminate a name it cuts short.
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') {
        return u"\\\\localhost";
    }
    return u"\\\\" + host::utf8_to_utf16(name);
}

SystemTime current_system_time() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm tm{};
    ::gmtime_r(&seconds, &tm);
    // Only the part below a second is kept: 1700000000123 ms since the epoch gives 123.
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    SystemTime t;
    t.year = static_cast<std::uint16_t>(tm.tm_year + 1900);
    t.month = static_cast<std::uint16_t>(tm.tm_mon + 1);
    t.day_of_week = static_cast<std::uint16_t>(tm.tm_wday);
    t.day = static_cast<std::uint16_t>(tm.tm_mday);
    t.hour = static_cast<std::uint16_t>(tm.tm_hour);
    t.minute = static_cast<std::uint16_t>(tm.tm_min);
    t.second = static_cast<std::uint16_t>(tm.tm_sec);
    t.milliseconds = static_cast<std::uint16_t>(ms < 0 ? 0 : ms);
    return t;
}

}  // namespace spooler::detail
