#pragma once
// A host root with the settings pages, the user-interface core stand-in, the model and
// image libraries, the help file and one printer, "M3 Photo"; the model file may have
// keys replaced.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "settings_sheet.h"
#include "support/temp_root.h"

namespace m3test {

using ModelOverrides = std::map<std::string, std::string>;

// The shipped model file with the given keys' values replaced.
std::string model_file_with(const ModelOverrides& overrides);

class SheetRoot {
public:
    explicit SheetRoot(const ModelOverrides& overrides = {});
    std::unique_ptr<uc2k::SettingsSheet> open(std::int16_t mode = 1);
    TempRoot& root() { return root_; }

private:
    TempRoot root_;
};

inline constexpr const char16_t* kPrinter = u"M3 Photo";

// Whole records compared byte for byte, with the first differing offset named.
::testing::AssertionResult same_record(const m3::DriverDevmode& expected, const m3::DriverDevmode& actual);

}  // namespace m3test
