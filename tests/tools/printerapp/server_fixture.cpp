/*
 * Runs the printer application as a child process and talks to it through ipptool. start() makes a
 * temporary folder, forks the server on a port picked beforehand, waits until it accepts
 * connections and then creates the printer, so a returned Server is ready for jobs. print() and
 * job_attribute() build the lines of a request and hand them to request(), which writes a test
 * file, runs ipptool and picks status and job id out of its text. What was printed is read back
 * from the device folder, and the destructor ends the child before it removes the folder.
 */
#include "server_fixture.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <netinet/in.h>
#include <regex>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace printerapp_test {
namespace {

// Binds to port 0 so that the kernel picks an unused port, reads the number back and closes the
// socket so that the server can bind it. The result is 0 when binding fails.
int free_loopback_port() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    close(fd);
    return port;
}

// A completed connect is the sign that the server listens; nothing is sent on the connection.
bool accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool up = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return up;
}

std::string quoted(const std::string& arg) {
    std::string q = "'";
    // A single quote cannot be escaped inside single quotes, so it closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Standard error is folded into the output, so ipptool's complaints show up in failure messages.
// When popen fails, exit_code keeps the caller's value, which is -1 in a new IppReply.
std::string run_capturing(const std::string& command, int& exit_code) {
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    // The pipe has been read to its end by now, so the command cannot be stuck on a full pipe
    // while pclose waits for it. A command ended by a signal gives -1.
    const int status = pclose(pipe);
    exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

}  // namespace

std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string IppReply::attribute(const std::string& name) const {
    // For "job-state (enum) = processing" the name job-state yields "processing". The space and
    // bracket required after the name keep job-state from matching job-state-reasons. The name
    // goes into the pattern unescaped, so regex characters in it would act as such.
    const std::regex pattern("\\b" + name + " \\([^)]*\\) = ([^\\n]*)");
    std::smatch m;
    return std::regex_search(output, m, pattern) ? m[1].str() : std::string();
}

std::unique_ptr<Server> Server::start(std::string& why) {
    // Owned from the start, so each early return below runs the destructor, which stops a child
    // already forked and removes the folder.
    std::unique_ptr<Server> server(new Server());
    // mkdtemp replaces the X's in place, hence the writable string; folder_ is set only after it
    // succeeds.
    std::string pattern = (fs::temp_directory_path() / "m3-printer-app-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        why = "no temporary folder";
        return nullptr;
    }
    server->folder_ = pattern;
    server->device_ = server->folder_ / "device";
    fs::create_directories(server->device_);
    fs::create_directories(server->folder_ / "tmp");
    server->port_ = free_loopback_port();

    const std::string port = std::to_string(server->port_);
    const std::string spool = "spool-directory=" + (server->folder_ / "spool").string();
    const std::string log = "log-file=" + (server->folder_ / "server.log").string();
    const std::string root = std::string("driver-root=") + PRINTERAPP_ROOT;
    const std::string tmp = (server->folder_ / "tmp").string();
    server->pid_ = fork();
    if (server->pid_ == 0) {
        // Set in the child only, so the server's temporary files land in the folder that is
        // removed, while the test process keeps its own TMPDIR.
        setenv("TMPDIR", tmp.c_str(), 1);
        const std::string out = (fs::path(tmp).parent_path() / "server.out").string();
        // Both streams go to one file, the second opened for appending so that it does not
        // truncate the first; start() quotes that file when the server stays down.
        if (std::freopen(out.c_str(), "w", stdout) == nullptr || std::freopen(out.c_str(), "a", stderr) == nullptr) _exit(126);
        execl(PRINTERAPP_PROGRAM, PRINTERAPP_PROGRAM, "server", "-o", ("server-port=" + port).c_str(), "-o",
              "listen-hostname=127.0.0.1", "-o", spool.c_str(), "-o", log.c_str(), "-o", "log-level=info", "-o",
              root.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit leaves without running the exit handlers and
        // buffers copied from the test process.
        _exit(127);
    }
    // Up to 200 tries 50 ms apart, about 10 seconds, cut short when the child has already exited.
    for (int i = 0; i < 200 && !accepts(server->port_); ++i) {
        if (!server->running()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!accepts(server->port_)) {
        why = "the server did not come up: " + read_file(server->folder_ / "server.out");
        return nullptr;
    }
    // The printer name M3 is also the last part of printer_uri(), so the two must change together.
    const IppReply created =
        server->request(server->system_uri(), {"OPERATION Create-Printer", "GROUP operation-attributes-tag",
                                               "ATTR charset attributes-charset utf-8",
                                               "ATTR naturalLanguage attributes-natural-language en",
                                               "ATTR uri system-uri $uri", "ATTR keyword printer-service-type print",
                                               "ATTR keyword smi55357-driver m3-photo",
                                               "ATTR uri smi55357-device-uri file://" + server->device_.string(),
                                               "GROUP printer-attributes-tag", "ATTR name printer-name M3"});
    if (created.status != "successful-ok") {
        why = "Create-Printer failed: " + created.output;
        return nullptr;
    }
    return server;
}

Server::~Server() {
    if (pid_ > 0) {
        // SIGTERM lets the server shut down by itself; after 100 polls of 50 ms, about 5 seconds,
        // SIGKILL forces it and the blocking waitpid collects the child.
        kill(pid_, SIGTERM);
        int status = 0;
        bool gone = false;
        for (int i = 0; i < 100 && !gone; ++i) {
            gone = waitpid(pid_, &status, WNOHANG) == pid_;
            if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!gone) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    std::error_code ec;
    // Comes after the server has been stopped, since it keeps its spool and log here. The error
    // code keeps a failed removal from throwing out of the destructor, and the folder is empty
    // when mkdtemp failed.
    if (!folder_.empty()) fs::remove_all(folder_, ec);
}

// With WNOHANG, waitpid gives 0 while the child lives. The call that finds it ended also reaps it,
// and later calls give -1, which reads as not running too.
bool Server::running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

std::string Server::printer_uri() const { return "ipp://127.0.0.1:" + std::to_string(port_) + "/ipp/print/M3"; }
std::string Server::system_uri() const { return "ipp://127.0.0.1:" + std::to_string(port_) + "/ipp/system"; }

IppReply Server::request(const std::string& uri, const std::vector<std::string>& lines, const fs::path& document,
                         int timeout_seconds) const {
    // The counter is shared by all servers of the process and gives each request a file of its
    // own, so earlier ones stay readable until the folder goes.
    static int serial = 0;
    const fs::path test = folder_ / ("request-" + std::to_string(++serial) + ".test");
    {
        // The inner block closes the file, and so flushes it, before ipptool reads it.
        std::ofstream out(test);
        out << "{\n  NAME \"request\"\n";
        for (const std::string& line : lines) out << "  " << line << "\n";
        // These two only decide ipptool's own verdict and exit code; the status of any reply is
        // still taken from the output below.
        out << "  STATUS successful-ok\n  STATUS successful-ok-ignored-or-substituted-attributes\n}\n";
    }
    std::string command = "ipptool -tv -T " + std::to_string(timeout_seconds) + " ";
    if (!document.empty()) command += "-f " + quoted(document.string()) + " ";
    command += quoted(uri) + " " + quoted(test.string());
    IppReply reply;
    reply.output = run_capturing(command, reply.exit_code);
    std::smatch m;
    static const std::regex status("status-code = ([a-z-]+)");
    // Without an answer nothing matches, so status stays empty and job_id unset.
    if (std::regex_search(reply.output, m, status)) reply.status = m[1].str();
    static const std::regex job("job-id \\(integer\\) = ([0-9]+)");
    if (std::regex_search(reply.output, m, job)) reply.job_id = std::stoi(m[1].str());
    return reply;
}

IppReply Server::print(const fs::path& document, const std::string& format, const std::vector<std::string>& job_attributes,
                       const std::string& job_name, int timeout_seconds) const {
    std::vector<std::string> lines = {"OPERATION Print-Job",
                                      "GROUP operation-attributes-tag",
                                      "ATTR charset attributes-charset utf-8",
                                      "ATTR naturalLanguage attributes-natural-language en",
                                      "ATTR uri printer-uri $uri",
                                      "ATTR name requesting-user-name test",
                                      "ATTR name job-name " + job_name,
                                      "ATTR mimeMediaType document-format " + format};
    for (const std::string& a : job_attributes) {
        // "op:" is cut off, and these lines must come before the job group, because a GROUP line
        // governs the ATTR lines that follow it.
        if (a.rfind("op:", 0) == 0) lines.push_back("ATTR " + a.substr(3));
    }
    lines.push_back("GROUP job-attributes-tag");
    for (const std::string& a : job_attributes) {
        if (a.rfind("op:", 0) != 0) lines.push_back("ATTR " + a);
    }
    lines.push_back("FILE $filename");
    return request(printer_uri(), lines, document, timeout_seconds);
}

std::string Server::job_attribute(int job_id, const std::string& name) const {
    const IppReply reply = request(printer_uri(), {"OPERATION Get-Job-Attributes", "GROUP operation-attributes-tag",
                                                   "ATTR charset attributes-charset utf-8",
                                                   "ATTR naturalLanguage attributes-natural-language en",
                                                   "ATTR uri printer-uri $uri", "ATTR integer job-id " + std::to_string(job_id),
                                                   "ATTR keyword requested-attributes all"});
    return reply.attribute(name);
}

// Any state outside the three waiting ones ends the wait; an empty one means the query gave none,
// so it is asked again. When the limit passes, the last state seen is returned, which may be
// "processing" or empty. The limit is checked only between queries.
std::string Server::wait_for_job(int job_id, std::chrono::seconds limit) const {
    const auto until = std::chrono::steady_clock::now() + limit;
    std::string state;
    while (std::chrono::steady_clock::now() < until) {
        state = job_attribute(job_id, "job-state");
        if (state != "pending" && state != "processing" && state != "pending-held" && !state.empty()) return state;
        if (!running()) return "server gone";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return state;
}

// The order of the files is whatever the directory gives, and an unreadable folder counts as
// empty.
std::vector<fs::path> Server::delivered() const {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(device_, ec)) files.push_back(entry.path());
    return files;
}

std::uintmax_t Server::delivered_bytes() const {
    std::uintmax_t total = 0;
    std::error_code ec;
    for (const fs::path& file : delivered()) total += fs::file_size(file, ec);
    return total;
}

}  // namespace printerapp_test
