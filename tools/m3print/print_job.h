#pragma once
// One run of m3print: the options checked against the model, the photos (or the test
// page) printed through the print runner, the stream delivered and optionally previewed.
#include <string>
#include <vector>

namespace m3print {

// The process exit status: 0 printed, 1 the job failed, 2 the command line is wrong.
int run(const std::vector<std::string>& args);

}  // namespace m3print
