#pragma once
// A printer application server for one test: started on a free loopback port with its
// spool and state in a temporary folder, one printer "M3" on a file:// folder, stopped
// and removed afterwards. Requests go through ipptool, as a client's would.
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace printerapp_test {

struct IppReply {
    int exit_code = -1;
    std::string output;  // ipptool -tv
    std::string status;  // status-code keyword
    std::optional<int> job_id;
    std::string attribute(const std::string& name) const;  // first "name (type) = value"
};

class Server {
public:
    // Starts the server; nullptr with `why` set when it did not come up.
    static std::unique_ptr<Server> start(std::string& why);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    const std::filesystem::path& device() const { return device_; }  // the printer's file:// folder
    std::string printer_uri() const;
    std::string system_uri() const;
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    bool running() const;

    // One request: `lines` are the body of an ipptool test (OPERATION, GROUP, ATTR ...);
    // the document, if any, goes with -f.
    IppReply request(const std::string& uri, const std::vector<std::string>& lines,
                     const std::filesystem::path& document = {}, int timeout_seconds = 60) const;
    // Print-Job of `document` in `format` with job attributes ("keyword media-type photographic");
    // those starting "op:" go with the operation attributes.
    IppReply print(const std::filesystem::path& document, const std::string& format,
                   const std::vector<std::string>& job_attributes = {}, const std::string& job_name = "job",
                   int timeout_seconds = 60) const;
    // The job's state keyword once it has left pending and processing (bounded wait).
    std::string wait_for_job(int job_id, std::chrono::seconds limit = std::chrono::seconds(60)) const;
    std::string job_attribute(int job_id, const std::string& name) const;
    // The files at the device, and how many bytes they hold together (PAPPL makes a
    // job's file when it opens the device, so a job that sends nothing leaves it empty).
    std::vector<std::filesystem::path> delivered() const;
    std::uintmax_t delivered_bytes() const;

private:
    Server() = default;
    std::filesystem::path folder_;
    std::filesystem::path device_;
    int port_ = 0;
    pid_t pid_ = -1;
};

std::string read_file(const std::filesystem::path& file);

}  // namespace printerapp_test
