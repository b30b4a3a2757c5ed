// m3print: prints photos (JPEG, PNG), one a page, or a built-in test page through the
// whole driver package, as an application would. See README.md for every option.
#include <string>
#include <vector>

#include "print_job.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return m3print::run(args);
}
