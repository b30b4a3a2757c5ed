#pragma once
// A page of the sheet drawn as a picture: each visible control in a row with its label
// and state (disabled ones grey), the paper preview, and the Color page's sample before
// and after processing.
#include <string>

#include "host/result.h"
#include "settings_sheet.h"

namespace m3settings {

host::Status write_page_png(uc2k::SettingsSheet& sheet, const ui2k::HeadlessDialog& page, const std::string& file);

}  // namespace m3settings
