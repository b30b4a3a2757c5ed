/*
 * Turns a program, its environment and its redirections into one shell command line, runs it with
 * std::system and reads the captured output back from the test's folder.
 */
#include "tool_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace m3test {
namespace {

std::string quoted(const std::string& arg) {
    std::string q = "'";
    // The shell takes everything between single quotes literally except the quote itself, so a
    // quote ends the string, adds an escaped one and opens it again: it's becomes 'it'\''s'.
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

}  // namespace

std::string read_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ToolRunTest::ToolRunTest(const std::string& prefix)
    : dir(fs::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name())) {}

void ToolRunTest::SetUp() {
    fs::remove_all(dir);
    // A parameterised test's name holds a slash, as in AnswersTheCommonForms/help, so dir can be
    // two new folders deep.
    fs::create_directories(dir);
}

void ToolRunTest::TearDown() { fs::remove_all(dir); }

RunResult ToolRunTest::run_program(const std::vector<std::string>& command, const RunOptions& options) const {
    std::string line = options.in_test_folder ? "cd " + quoted(dir.string()) + " &&" : std::string();
    for (const std::string& assignment : options.environment) {
        const auto equals = assignment.find('=');
        // The name and the = stay unquoted, because the shell would otherwise take the word for a
        // command and not an assignment.
        line += " " + assignment.substr(0, equals) + "=" + quoted(assignment.substr(equals + 1));
    }
    for (const std::string& word : command) line += " " + quoted(word);
    line += " <" + quoted(options.input.string()) + " >" + quoted((dir / "stdout").string()) + " 2>" +
            quoted((dir / "stderr").string());
    const int raw = std::system(line.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_text(dir / "stdout"), read_text(dir / "stderr")};
}

}  // namespace m3test
