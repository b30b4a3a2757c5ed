// m3-printer-app: an IPP Everywhere printer application for the model, on PAPPL's main
// loop, so its sub-commands and options are PAPPL's (server, add, printers, submit,
// status, shutdown, ...). The server's own options:
//   -o driver-root=DIR      host root holding the driver (default $M3_ROOT or the build's)
//   -o listen-hostname=NAME addresses to listen on (default localhost only)
//   -o spool-directory=DIR  jobs and the state file
// and PAPPL's log-file, log-level, server-port, server-options, admin-group, auth-service.
#include <pappl/pappl.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "dnssd_probe.h"
#include "driver.h"
#include "model_caps.h"
#include "package_print.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kName = "m3-printer-app";
constexpr const char* kVersion = "1.0.0";

// make_system sets both globals before it hands over the callbacks that read them: printer_created
// looks at g_dnssd, save_state at g_state_file.
bool g_dnssd = true;
std::string g_state_file;

const char* option(int count, cups_option_t* options, const char* name) {
    return cupsGetOption(name, count, options);
}

pappl_loglevel_t log_level(const char* text) {
    // Absent and unknown texts both mean the warning level, which is also how "warn" gets there.
    if (text == nullptr) return PAPPL_LOGLEVEL_WARN;
    const std::string v = text;
    if (v == "fatal") return PAPPL_LOGLEVEL_FATAL;
    if (v == "error") return PAPPL_LOGLEVEL_ERROR;
    if (v == "info") return PAPPL_LOGLEVEL_INFO;
    if (v == "debug") return PAPPL_LOGLEVEL_DEBUG;
    return PAPPL_LOGLEVEL_WARN;
}

pappl_soptions_t server_options(const char* text) {
    unsigned options = PAPPL_SOPTIONS_MULTI_QUEUE | PAPPL_SOPTIONS_WEB_INTERFACE | PAPPL_SOPTIONS_NO_TLS;
    std::string rest = text != nullptr ? text : "";
    // Words apply from left to right, and "none" throws away what came before it: "web-log,none"
    // leaves only NO_TLS, while "none,web-log" leaves NO_TLS and WEB_LOG. A word that matches
    // nothing changes nothing.
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string word = rest.substr(0, comma);
        rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
        if (word == "none") options = PAPPL_SOPTIONS_NO_TLS;
        else if (word == "tls") options &= ~static_cast<unsigned>(PAPPL_SOPTIONS_NO_TLS);
        else if (word == "no-multi-queue") options &= ~static_cast<unsigned>(PAPPL_SOPTIONS_MULTI_QUEUE);
        else if (word == "no-web-interface") options &= ~static_cast<unsigned>(PAPPL_SOPTIONS_WEB_INTERFACE);
        else if (word == "web-log") options |= PAPPL_SOPTIONS_WEB_LOG;
        else if (word == "web-remote") options |= PAPPL_SOPTIONS_WEB_REMOTE;
        else if (word == "web-security") options |= PAPPL_SOPTIONS_WEB_SECURITY;
        else if (word == "dnssd-host") options |= PAPPL_SOPTIONS_DNSSD_HOST;
    }
    return static_cast<pappl_soptions_t>(options);
}

std::string default_spool_directory() {
    // Root gets /var/spool/m3-printer-app; another user whose HOME is /home/u gets
    // /home/u/.config/m3-printer-app.d.
    if (getuid() == 0) return std::string("/var/spool/") + kName;
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return std::string(home) + "/.config/" + kName + ".d";
    return (fs::temp_directory_path() / (std::string(kName) + std::to_string(getuid()) + ".d")).string();
}

// Serves two callers: install_driver takes it as the callback for added printers, and make_system
// runs it over the printers present once the state is loaded. A null DNS-SD name stops the
// advertising of that printer.
void printer_created(pappl_printer_t* printer, void*) {
    printerapp::prepare_printer(printer);
    if (!g_dnssd) papplPrinterSetDNSSDName(printer, nullptr);
}

bool save_state(pappl_system_t* system, void*) { return papplSystemSaveState(system, g_state_file.c_str()); }

pappl_system_t* make_system(int count, cups_option_t* options, void*) {
    // The root is settled first, because load_model_caps below finds the model library through it.
    if (const char* root = option(count, options, "driver-root")) {
        printerapp::set_package_root(root);
    } else {
        // $M3_ROOT or the build's root image; an installed program has its own.
        fs::path fallback = printerapp::package_root();
        std::error_code ec;
#ifdef M3_PRINTERAPP_INSTALLED_ROOT
        // The installed root is taken only when M3_ROOT is unset and the build's root has no
        // directory C; a set M3_ROOT stays in force even when it has none. The error_code overload
        // reports a failed lookup as false instead of throwing.
        if (std::getenv("M3_ROOT") == nullptr && !fs::is_directory(fallback / "C", ec)) fallback = M3_PRINTERAPP_INSTALLED_ROOT;
#endif
        printerapp::set_package_root(fallback);
    }

    // The capabilities live as long as the process: PAPPL keeps pointers into them.
    static std::unique_ptr<printerapp::ModelCaps> caps;
    auto loaded = printerapp::load_model_caps();
    if (!loaded) {
        // No system exists yet whose log could take the message, so it goes to stderr; the null
        // return then tells papplMainloop that there is no server to run.
        std::fprintf(stderr, "%s: %s (driver root %s)\n", kName, loaded.message().c_str(),
                     printerapp::package_root().c_str());
        return nullptr;
    }
    caps = std::make_unique<printerapp::ModelCaps>(std::move(loaded.value()));

    int port = 0;
    if (const char* text = option(count, options, "server-port")) {
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        // strtol stops at the first character it cannot use, so "8000x" fails the end check and
        // "70000" the range. A number too big for long comes back as the largest long and fails
        // the range too. Without the option the port stays 0, which leaves the choice to PAPPL.
        if (value < 0 || value > 65535 || *end != '\0') {
            std::fprintf(stderr, "%s: bad server-port \"%s\"\n", kName, text);
            return nullptr;
        }
        port = static_cast<int>(value);
    }
    const char* spool = option(count, options, "spool-directory");
    const std::string directory = spool != nullptr ? spool : default_spool_directory();
    std::error_code ec;
    fs::create_directories(directory, ec);
    g_state_file = directory + "/" + kName + ".state";

    pappl_system_t* system = papplSystemCreate(server_options(option(count, options, "server-options")), kName, port,
                                               "_print,_universal", directory.c_str(), option(count, options, "log-file"),
                                               log_level(option(count, options, "log-level")),
                                               option(count, options, "auth-service"), false);
    if (system == nullptr) return nullptr;
    if (const char* group = option(count, options, "admin-group")) papplSystemSetAdminGroup(system, group);
    if (const char* host = option(count, options, "server-hostname")) papplSystemSetHostName(system, host);
    // Only the presence of private-server counts, not its value: with it, no listener is added
    // here.
    if (option(count, options, "private-server") == nullptr) {
        const char* listen = option(count, options, "listen-hostname");
        papplSystemAddListeners(system, listen != nullptr ? listen : "localhost");
    }
    papplSystemSetFooterHTML(system, "M3 photo printer application");

    g_dnssd = printerapp::dnssd_daemon_running();
    // The driver has to be registered before the state is loaded, because loading creates the
    // saved printers again with their driver.
    printerapp::install_driver(system, *caps, printer_created);
    papplSystemLoadState(system, g_state_file.c_str());
    papplSystemSetSaveCallback(system, save_state, nullptr);

    if (!g_dnssd) {
        papplLog(system, PAPPL_LOGLEVEL_WARN,
                 "No DNS-SD daemon is running: printers are not advertised; clients reach them by URI.");
        // The system has a DNS-SD name of its own, apart from the printer names that
        // printer_created clears.
        papplSystemSetDNSSDName(system, nullptr);
    }
    papplSystemIteratePrinters(system, printer_created, nullptr);
    return system;
}

}  // namespace

int main(int argc, char* argv[]) {
    // The 1 is the length of the array driver_list() returns and has to change with it. The null
    // arguments leave out a footer, automatic adding of printers, an extra sub-command, a usage
    // text and callback data.
    return papplMainloop(argc, argv, kVersion, nullptr, 1, printerapp::driver_list(), nullptr,
                         printerapp::driver_callback, nullptr, nullptr, make_system, nullptr, nullptr);
}
