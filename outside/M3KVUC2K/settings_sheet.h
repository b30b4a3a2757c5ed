#pragma once
// The user-interface core's property sheet: it owns the printer's settings record (a
// working and a saved copy), binds the model library and the settings pages by name,
// calls UIPropSheetsProc, makes a page window for every page it is given, and on Apply
// stores the record as the printer's default settings in the spooler's configuration.
#include <memory>
#include <string>
#include <vector>

#include "common/sheet_context.h"
#include "headless/headless_dialog.h"
#include "host/modules.h"
#include "host/result.h"

namespace uc2k {

// The printer data value that holds the printer's default settings (476 bytes).
inline constexpr const char16_t* kSettingsValue = u"DefaultSettings";

// The printer's saved settings, or nullopt when it has none or they are not a whole,
// well-formed record.
std::optional<m3::DriverDevmode> saved_settings(std::u16string_view printer);
// Whether the spooler knows the printer.
bool printer_exists(std::u16string_view printer);
// Stores a record as the printer's default settings in the spooler's configuration.
host::Status store_settings(std::u16string_view printer, const m3::DriverDevmode& record);
// The model's default record, from the specification library.
std::optional<m3::DriverDevmode> model_defaults(host::ModuleHandle spec_library);

struct PageWindow {
    m3::PageDescription description;
    std::unique_ptr<ui2k::HeadlessDialog> window;
};

class SettingsSheet : public ui2k::SheetSink {
public:
    // Opens the sheet for a printer; mode 1 every page, 2 the About page alone.
    static host::Result<std::unique_ptr<SettingsSheet>> open(std::u16string_view printer, std::int16_t mode = 1);
    ~SettingsSheet() override;

    std::size_t page_count() const { return pages_.size(); }
    ui2k::HeadlessDialog& page(std::size_t index) { return *pages_.at(index).window; }
    const m3::PageDescription& description(std::size_t index) const { return pages_.at(index).description; }
    // The page window of a template (100 Setup ... 500 About), or null.
    ui2k::HeadlessDialog* page_of_template(int template_id);
    // Makes a page the current one (kill-active to the old one, set-active to the new).
    void select(std::size_t index);
    std::size_t current() const { return current_; }

    // Scripted input: what a person does to a control, with the notification it sends.
    void choose(ui2k::HeadlessDialog& page, int control, int entry);  // list entry
    void click(ui2k::HeadlessDialog& page, int control);               // button, check box, radio
    void type(ui2k::HeadlessDialog& page, int control, std::u16string_view text);
    void slide(ui2k::HeadlessDialog& page, int control, int position);
    // A press on a cell of the Color page's palette (-1: between cells), through the
    // palette's subclass procedure.
    void click_palette(ui2k::HeadlessDialog& page, int cell);

    // Apply: every page stores its controls; the record becomes the printer's default.
    host::Status apply();
    // Cancel: the working record goes back to the saved one, and the pages show it.
    void cancel();

    const m3::DriverDevmode& working() const { return working_; }
    m3::DriverDevmode& working() { return working_; }
    const m3::DriverDevmode& saved() const { return saved_; }
    const m3::SheetContext& context() const { return context_; }
    bool apply_enabled() const { return changed_; }
    int changes_reported() const { return changes_; }
    const std::vector<int>& siblings_queried() const { return queried_; }

    void page_changed(ui2k::HeadlessDialog& page) override;
    void query_siblings(int page_index) override;

private:
    SettingsSheet() = default;
    static std::intptr_t add_page(void* sheet, std::uintptr_t, void* page, std::intptr_t);
    void notify(std::size_t index, int code);

    std::u16string printer_;
    host::ModuleHandle spec_ = nullptr, pages_module_ = nullptr, resources_ = nullptr;
    m3::DriverDevmode working_{}, saved_{};
    m3::SheetContext context_{};
    std::vector<PageWindow> pages_;
    std::size_t current_ = 0;
    bool changed_ = false;
    int changes_ = 0;
    std::vector<int> queried_;
};

}  // namespace uc2k
