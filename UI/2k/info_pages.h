#pragma once
// The Utility page (three buttons with their descriptions) and the About page (model
// name, driver version, legal notice and the driver's files with versions and dates).
#include <string>
#include <vector>

#include "settings_page.h"

namespace ui2k {

enum : int { kStatusButton = 4000, kMaintenanceButton = 4001, kHomePageButton = 4002 };
enum : int { kModelNameText = 5002, kVersionText = 5004, kLegalText = 5005, kFileList = 5006 };

class UtilityPage : public SettingsPage {
public:
    explicit UtilityPage(m3::SheetContext* context) : SettingsPage(m3::kUtilitySlot, context) {}
    std::intptr_t OnInitDialog() override;
    void ApplyVisibility() override;
    void CreateTooltips() override;

protected:
    const HelpPair* help_map() const override;

private:
    int states_[3] = {};
};

struct FileInformation {
    std::string name, version, legal_notice, date;
};

// The record of one driver file in `directory` (a drive path ending in a backslash).
FileInformation file_information(const std::u16string& directory, const std::string& name);

class AboutPage : public SettingsPage {
public:
    explicit AboutPage(m3::SheetContext* context) : SettingsPage(m3::kAboutSlot, context) {}
    std::intptr_t OnInitDialog() override;
};

}  // namespace ui2k
