// m3inspect run as a program: quiet when all is well, faults in stream order, and only
// a file, a FIFO or standard input read, never without bound.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

using m3test::read_text;
using m3test::RunResult;

const fs::path kSeeds = fs::path(M3INSPECT_SOURCE_DIR) / "fuzz" / "seeds" / "streaminspect";

class M3InspectRun : public m3test::ToolRunTest {
protected:
    M3InspectRun() : ToolRunTest("m3inspect-test") {}

    void SetUp() override {
        ToolRunTest::SetUp();
        // The sound page with its TIFF directory's second entry turned into a second
        // ImageWidth: the parser finds the missing ImageLength (earlier) after it.
        std::string bytes = read_text(kSeeds / "sound-page.prn");
        bytes[353] = 0;
        std::ofstream(dir / "two-faults.prn", std::ios::binary) << bytes;
    }

    RunResult run(const std::vector<std::string>& args, const std::string& input = "/dev/null") const {
        std::vector<std::string> command = {M3INSPECT_PROGRAM};
        command.insert(command.end(), args.begin(), args.end());
        m3test::RunOptions options;
        options.input = input;
        return run_program(command, options);
    }
};

struct InspectCase {
    const char* name;
    std::vector<std::string> args;  // DIR stands for the test's folder
    std::string input;              // standard input
    int status;
    std::string in_stdout;  // "" with `silent`: standard output stays empty
    std::string in_stderr;
    bool silent = false;
};

class Targets : public M3InspectRun, public ::testing::WithParamInterface<InspectCase> {};

TEST_P(Targets, AreReadOrRefusedWithTheReason) {
    const InspectCase& c = GetParam();
    std::vector<std::string> args;
    for (const std::string& a : c.args) {
        args.push_back(a == "DIR" ? dir.string() : a.starts_with("DIR/") ? (dir / a.substr(4)).string()
                                                 : a.starts_with("SEED/") ? (kSeeds / a.substr(5)).string()
                                                                          : a);
    }
    const std::string input = c.input.starts_with("SEED/") ? (kSeeds / c.input.substr(5)).string() : c.input;
    const RunResult r = run(args, input.empty() ? "/dev/null" : input);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.silent) {
        EXPECT_EQ(r.out, "");
    }
    EXPECT_NE(r.out.find(c.in_stdout), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.in_stderr), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    M3Inspect, Targets,
    ::testing::Values(
        InspectCase{"quiet_sound_stream", {"--quiet", "SEED/sound-page.prn"}, "", 0, "", "", true},
        InspectCase{"quiet_sound_stream_with_pictures", {"-q", "--png-prefix", "DIR/page", "SEED/sound-page.prn"}, "", 0, "", "", true},
        InspectCase{"quiet_faulty_stream", {"--quiet", "DIR/two-faults.prn"}, "", 1, "2 faults", ""},
        InspectCase{"listing", {"SEED/sound-page.prn"}, "", 0, "result: the stream is sound", ""},
        InspectCase{"standard_input", {"--quiet", "-"}, "SEED/sound-page.prn", 0, "", "", true},
        InspectCase{"folder", {"DIR"}, "", 2, "", "is a folder"},
        InspectCase{"device", {"/dev/zero"}, "", 2, "", "not a regular file or a FIFO"},
        InspectCase{"endless_standard_input", {"-"}, "/dev/zero", 2, "", "past what its pages announce"},
        InspectCase{"missing_file", {"DIR/none.prn"}, "", 2, "", "none.prn"},
        InspectCase{"no_stream", {}, "", 2, "", "m3inspect:"},
        InspectCase{"two_streams", {"SEED/sound-page.prn", "SEED/sound-page.prn"}, "", 2, "", "m3inspect:"},
        InspectCase{"unknown_option", {"--loud", "SEED/sound-page.prn"}, "", 2, "", "--loud"},
        InspectCase{"empty_prefix", {"--png-prefix=", "SEED/sound-page.prn"}, "", 2, "", "--png-prefix"},
        InspectCase{"help", {"--help"}, "", 0, "--quiet", ""},
        InspectCase{"version", {"--version"}, "", 0, "m3inspect ", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Faults read in the order they lie in the stream, in both listings.
TEST_F(M3InspectRun, FaultsAreListedInOffsetOrder) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--quiet", (dir / "two-faults.prn").string()},
                                                 std::vector<std::string>{(dir / "two-faults.prn").string()}}) {
        const RunResult r = run(args);
        ASSERT_EQ(r.status, 1) << r.err;
        std::vector<long> offsets;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) {
            long offset = 0;
            if (std::sscanf(line.c_str(), "  offset %ld: fault:", &offset) == 1) offsets.push_back(offset);
        }
        ASSERT_GE(offsets.size(), 2u) << r.out;
        EXPECT_TRUE(std::is_sorted(offsets.begin(), offsets.end())) << r.out;
    }
}

// A FIFO is read to its end like a file.
TEST_F(M3InspectRun, ReadsAStreamFromAFifo) {
    const fs::path fifo = dir / "stream.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string bytes = read_text(kSeeds / "sound-page.prn");
    std::thread writer([&] {
        ::signal(SIGPIPE, SIG_IGN);
        std::ofstream(fifo, std::ios::binary) << bytes;
    });
    const RunResult r = run({"--quiet", fifo.string()});
    const int release = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // should the program never have opened it
    if (release >= 0) ::close(release);
    writer.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
}

// A sound page followed by bytes without end: reading stops soon after what the page
// announced, and the stream is refused.
TEST_F(M3InspectRun, AnEndlessTailIsRefusedSoonAfterTheAnnouncedBytes) {
    const fs::path fifo = dir / "endless.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string page = read_text(kSeeds / "sound-page.prn");
    std::size_t written = 0;
    std::thread writer([&] {
        ::signal(SIGPIPE, SIG_IGN);  // the reader leaves; the write then fails
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        if (fd < 0) return;
        const std::string zeros(65536, '\0');
        bool ok = ::write(fd, page.data(), page.size()) == static_cast<ssize_t>(page.size());
        // Stops by itself far beyond the bound should the reader never leave.
        while (ok && written < (std::size_t{64} << 20)) {
            const ssize_t put = ::write(fd, zeros.data(), zeros.size());
            ok = put > 0;
            if (ok) written += static_cast<std::size_t>(put);
        }
        ::close(fd);
    });
    const RunResult r = run({fifo.string()});
    const int release = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // should the program never have opened it
    if (release >= 0) ::close(release);
    writer.join();
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.err.find("past what its pages announce"), std::string::npos) << r.err;
    EXPECT_LT(written, std::size_t{4} << 20);
}

}  // namespace
