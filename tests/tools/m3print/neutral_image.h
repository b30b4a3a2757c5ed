#pragma once
// The m3print options that turn every image correction off, so a page shows the photo's
// own colours.
#include <string>
#include <vector>

namespace m3test {

inline const std::vector<std::string> kNeutralImage = {
    "--vivid",    "0", "--effect",  "0",     "--brightness",    "0", "--contrast", "0", "--saturation",
    "0",          "--balance",       "0,0,0", "--white-balance", "0", "--edge",     "0", "--noise",
    "0"};

}  // namespace m3test
