#pragma once
// MyGetNumberFormat32: a number text in the user's number format. The host keeps no
// locale settings, so the format is the platform's default user format: "," groups
// thousands, "." leads two decimals, "-" marks a negative number.
#include <optional>
#include <string>
#include <string_view>

namespace bandconv {

// nullopt when the text is not a number (optional "-", digits, optional "." and digits).
std::optional<std::string> format_number(std::string_view number);

}  // namespace bandconv
