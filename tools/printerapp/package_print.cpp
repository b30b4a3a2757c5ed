/*
 * Builds an m3print argument list from a job's settings, runs m3print inside this process and
 * returns the bytes it wrote. Both print functions start from package_arguments and end in
 * run_package, which adds the root and a temporary output file, runs under one process-wide mutex
 * and reads the file back. The package root sits in a static slot shared by the setter, the getter
 * and the runner. The mutex does not cover that slot, so the root has to be settled before jobs
 * start.
 */
#include "package_print.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unistd.h>

#include "host/paths.h"
#include "print_job.h"

namespace fs = std::filesystem;

namespace printerapp {
namespace {

std::mutex& print_path_lock() {
    static std::mutex lock;
    return lock;
}

fs::path& root_slot() {
    static fs::path root;
    return root;
}

// A private folder for one job's stream file, removed with the object.
class JobFolder {
public:
    JobFolder() {
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "m3-printer-app-XXXXXX").string();
        // mkdtemp writes the random name over the X's in place, hence a string of our own; on
        // failure path_ stays empty and run_package gives up.
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~JobFolder() {
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    JobFolder(const JobFolder&) = delete;
    JobFolder& operator=(const JobFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

host::Result<std::vector<std::uint8_t>> run_package(std::vector<std::string> args) {
    JobFolder folder;
    if (folder.path().empty()) return host::Error{"cannot make a folder for the job's stream"};
    const fs::path output = folder.path() / "job.prn";
    // Inserted in front, so picture paths stay at the end of the argument list.
    args.insert(args.begin(), {"--root", package_root().string(), "--output", output.string()});

    int status = 0;
    {
        // Held until the root is set back, otherwise the next job could start on the root this one
        // left behind.
        std::lock_guard guard(print_path_lock());
        status = m3print::run(args);
        // The print path leaves the process on its own working root; the next job and
        // the model queries need the package's.
        host::set_root_directory(package_root());
    }
    if (status != 0) return host::Error{"the package could not print the job (m3print status " + std::to_string(status) + ")"};
    std::ifstream in(output, std::ios::binary);
    if (!in) return host::Error{"the package delivered no stream"};
    // The bytes are copied out before folder goes out of scope and deletes the file.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

void set_package_root(const fs::path& root) {
    root_slot() = root;
    host::set_root_directory(root);
}

const fs::path& package_root() {
    // Without set_package_root the host's root at the first call is kept, so later changes of the
    // host root do not move it.
    if (root_slot().empty()) root_slot() = host::root_directory();
    return root_slot();
}

std::vector<std::string> package_arguments(const PrintSettings& s) {
    const std::string paper = std::to_string(s.paper);
    // Numbers travel as text, and the three balance offsets share one argument: 5, -3 and 0 become
    // "5,-3,0".
    std::vector<std::string> args = {
        "--paper",   paper,
        "--output-paper", paper,
        "--media",   std::to_string(s.media),
        "--quality", std::to_string(s.quality),
        "--copies",  std::to_string(s.copies),
        s.border ? "--border" : "--borderless",
        s.color ? "--color" : "--grayscale",
        s.keep_aspect ? "--keep-aspect" : "--no-keep-aspect",
        "--orientation",
        s.orientation == PageOrientation::Portrait    ? "portrait"
        : s.orientation == PageOrientation::Landscape ? "landscape"
                                                      : "auto",
        "--vivid",   std::to_string(s.image.vivid),
        "--effect",  std::to_string(s.image.effect),
        "--brightness", std::to_string(s.image.brightness),
        "--contrast", std::to_string(s.image.contrast),
        "--saturation", std::to_string(s.image.saturation),
        "--white-balance", std::to_string(s.image.white_balance),
        "--edge",    std::to_string(s.image.sharpening),
        "--noise",   std::to_string(s.image.noise_reduction),
        "--balance", std::to_string(s.image.balance[0]) + "," + std::to_string(s.image.balance[1]) + "," +
                         std::to_string(s.image.balance[2]),
    };
    return args;
}

host::Result<std::vector<std::uint8_t>> print_pictures(const PrintSettings& settings,
                                                       const std::vector<fs::path>& pictures, const std::string& title) {
    if (pictures.empty()) return host::Error{"the job has no pages"};
    std::vector<std::string> args = package_arguments(settings);
    if (!title.empty()) args.insert(args.end(), {"--title", title});
    for (const fs::path& p : pictures) args.push_back(p.string());
    return run_package(std::move(args));
}

host::Result<std::vector<std::uint8_t>> print_test_page(const PrintSettings& settings) {
    std::vector<std::string> args = package_arguments(settings);
    args.insert(args.end(), {"--title", "Test page", "--test-page"});
    return run_package(std::move(args));
}

}  // namespace printerapp
