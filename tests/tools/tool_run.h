#pragma once
// The tools run as their users run them: a program started through the shell from a
// folder of the test's own, its standard output and error captured there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace m3test {

struct RunResult {
    int status = -1;  // the exit status; -1 when a signal ended the program
    std::string out;
    std::string err;
};

// The whole file; empty when it cannot be read.
std::string read_text(const std::filesystem::path& file);

struct RunOptions {
    std::filesystem::path input = "/dev/null";  // standard input
    bool in_test_folder = false;                // the test's folder as the working folder
    std::vector<std::string> environment;       // NAME=value, for this run only
};

// Gives each test a fresh folder, `dir`, named after the process and the test and
// removed after it.
class ToolRunTest : public ::testing::Test {
protected:
    explicit ToolRunTest(const std::string& prefix);
    void SetUp() override;
    void TearDown() override;

    // `command` is the program and its arguments.
    RunResult run_program(const std::vector<std::string>& command, const RunOptions& options = {}) const;

    const std::filesystem::path dir;
};

}  // namespace m3test
