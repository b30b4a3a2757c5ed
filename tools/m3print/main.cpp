// m3print: prints photos (JPEG, PNG), one a page, or a built-in test page through the
// whole driver package, as an application would. See README.md for every option.
#include <string>
#include <vector>

#include "print_job.h"
#include "signal_cleanup.h"

int main(int argc, char** argv) {
    m3print::install_signal_cleanup();
    std::vector<std::string> args(argv + 1, argv + argc);
    return m3print::run(args);
}
