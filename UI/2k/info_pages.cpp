/*
 * Fills the two pages that show information and store no settings. Both do their work in
 * OnInitDialog: the Utility page first takes its visibility states and then writes a description
 * for each button that is not hidden, while the About page copies texts from the driver setting
 * and builds a row per driver file through file_information. Missing settings, controls or files
 * leave the matching part of the page unfilled.
 */
#include "info_pages.h"

#include <sys/stat.h>

#include <cstring>
#include <ctime>

#include "host/paths.h"
#include "resources.h"

namespace ui2k {
namespace {

constexpr HelpPair kUtilityHelp[] = {{4000, 4000}, {4001, 4001}, {4002, 4002}, {0, 0}};


// The field may be filled to its last byte without a terminating zero, so the length is bounded by
// the field size.
std::string text_of(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

const HelpPair* UtilityPage::help_map() const { return kUtilityHelp; }

// Without a GUI setting the states keep their initial 0, and OnInitDialog then writes no
// descriptions.
void UtilityPage::ApplyVisibility() {
    auto gui = spec().gui_setting();
    if (!gui) return;
    states_[0] = gui->ShowUtilityStatus;
    states_[1] = gui->ShowUtilityMainte;
    states_[2] = gui->ShowUtilityHomePage;
    apply_state(states_[0], {kStatusButton});
    apply_state(states_[1], {kMaintenanceButton});
    apply_state(states_[2], {kHomePageButton});
}

void UtilityPage::CreateTooltips() { make_tooltips({4000, 4001, 4002}, {21050, 21051, 21052}); }

std::intptr_t UtilityPage::OnInitDialog() {
    ApplyVisibility();
    CreateTooltips();
    for (int i = 0; i < 3; ++i) {
        // Button, description control and string run in step: i = 1 stands for button 4001,
        // control 4005 and string 22001.
        if (states_[i] == 0) continue;
        if (ControlRef text = control(4004 + i)) text.set_text(resource_string(resources(), 22000 + i));
    }
    return 1;
}

FileInformation file_information(const std::u16string& directory, const std::string& name) {
    FileInformation info;
    // Only the listed name is cut to 254 characters; the path below uses the full one.
    info.name = name.substr(0, 254);
    // With an empty name the path would be the directory itself, and its date would be listed.
    if (name.empty()) return info;
    auto path = host::to_host_path(directory + widen(name));
    struct stat st {};
    // A file that cannot be found still gets its row, with the name alone.
    if (!path || ::stat(path->c_str(), &st) != 0) return info;
    std::tm local{};
    char text[64] = {};
    // The runtime's 24-character local-time text, without its line feed.
    if (localtime_r(&st.st_mtime, &local) != nullptr && std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y", &local)) {
        info.date = text;
    }
    // Files of this host carry no version resource: version and legal notice stay empty.
    return info;
}

std::intptr_t AboutPage::OnInitDialog() {
    if (auto driver = spec().driver_setting()) {
        if (ControlRef c = control(kModelNameText)) c.set_text(widen(text_of(driver->ModelName, sizeof driver->ModelName)));
        if (ControlRef c = control(kVersionText)) c.set_text(widen(text_of(driver->VersionInfo, sizeof driver->VersionInfo)));
    }
    ControlRef list = control(kFileList);
    if (!list) return 1;
    list.set_columns({resource_string(resources(), 23000), resource_string(resources(), 23001),
                      resource_string(resources(), 23002)});
    list.clear_rows();
    auto files = spec().driver_files();
    if (!files) return 1;
    const std::u16string directory = own_directory();
    for (std::size_t i = 0; i < files->size(); ++i) {
        const FileInformation info = file_information(directory, (*files)[i]);
        list.add_row({widen(info.name), widen(info.version), widen(info.date)});
        // The legal text is taken from the first file of the list alone.
        if (i == 0) {
            if (ControlRef legal = control(kLegalText)) legal.set_text(widen(info.legal_notice));
        }
    }
    return 1;
}

}  // namespace ui2k
