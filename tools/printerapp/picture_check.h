#pragma once
// A quick look at a JPEG or PNG document before it is printed: a file that stops
// before its end marker (a transfer broken off) is refused, where the decoder would
// print a partly grey photo without complaint.
#include <filesystem>
#include <optional>
#include <string>

namespace printerapp {

// nullopt when the file is a whole JPEG or PNG, else why not.
std::optional<std::string> check_picture(const std::filesystem::path& file);

}  // namespace printerapp
