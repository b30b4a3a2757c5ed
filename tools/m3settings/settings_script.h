#pragma once
// The script of a headless m3settings run: one step a line, '#' starts a comment.
//
//   page NAME              bring a page to the front: Setup, Layout, Color, Utility, About
//   choose CONTROL ENTRY   pick entry ENTRY (from 0) of a list
//   click CONTROL          press a button, toggle a check box, pick a radio button
//   type CONTROL TEXT      replace an edit field's text
//   slide CONTROL POS      move a slider to POS
//   palette CELL           click a cell (0 to 80) of the colour palette
//   snapshot               write the page in front as PNG (needs --png-prefix)
//   apply                  store the settings as the printer's defaults
//   cancel                 drop the changes since the last apply
//
// CONTROL is a control identifier or one of the names of control_names(), such as
// borderless, copies or brightness.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/result.h"
#include "settings_sheet.h"

namespace m3settings {

const std::map<std::string, int>& control_names();

struct ScriptStep {
    int line = 0;
    std::string verb;
    std::vector<std::string> arguments;
};

host::Result<std::vector<ScriptStep>> parse_script(const std::string& text);

// Runs the steps on the sheet; `snapshot` writes the page in front.
host::Status run_script(uc2k::SettingsSheet& sheet, const std::vector<ScriptStep>& steps,
                        const std::function<host::Status(uc2k::SettingsSheet&)>& snapshot);

// The page names by template, in page-table order.
const char* page_name(int template_id);

}  // namespace m3settings
