/*
 * Runs a printer's property sheet on headless dialogs. Opening it loads the modules, fills a
 * working and a saved record, and lets UIPropSheetsProc call back into add_page with the pages.
 * The pages get pointers to both records through context_, so settings pass through shared memory
 * while messages tell the pages when to act. The scripted input methods change a control first and
 * then send its notification. Apply and cancel notify every page, and apply then writes the saved
 * record to the spooler. The free functions that read, default and store a record also serve
 * WindowSheet.
 */
#include "settings_sheet.h"

#include <cstring>

#include "common/devmode_setting.h"
#include "M3KVRC32/page_resources.h"
#include "spooler/spooler.h"
#include "window_messages.h"

namespace uc2k {
namespace {

// Owns one spooler handle and closes it on every way out of a scope. Copying is disabled because
// two owners would close the same handle twice.
class Printer {
public:
    explicit Printer(std::u16string_view name) : handle_(spooler::open_printer(name)) {}
    ~Printer() {
        if (handle_ != spooler::PrinterHandle::None) spooler::close_printer(handle_);
    }
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;
    spooler::PrinterHandle handle() const { return handle_; }
    bool open() const { return handle_ != spooler::PrinterHandle::None; }

private:
    spooler::PrinterHandle handle_;
};

}  // namespace

std::optional<m3::DriverDevmode> saved_settings(std::u16string_view printer_name) {
    Printer printer(printer_name);
    if (!printer.open()) return std::nullopt;
    auto value = spooler::get_printer_data(printer.handle(), kSettingsValue);
    // The size must match exactly before the copy below, which always reads a whole record from
    // the bytes.
    if (!value || value->type != spooler::kDataBinary || value->bytes.size() != sizeof(m3::DriverDevmode)) {
        return std::nullopt;
    }
    m3::DriverDevmode dm{};
    std::memcpy(&dm, value->bytes.data(), sizeof dm);
    // A record of another layout is not ours to edit.
    if (dm.Public.dmSize != m3::kPublicDevmodeSize || dm.Public.dmDriverExtra != m3::kPrivateDevmodeSize) {
        return std::nullopt;
    }
    return dm;
}

// Builds a full record from the library's differently laid out defaults: public fields one by one,
// a block of the private part by offset, then the image values narrowed to bytes. Anything not
// copied stays zero. A missing export or a nonzero return gives nullopt.
std::optional<m3::DriverDevmode> model_defaults(host::ModuleHandle spec_library) {
    auto get = host::find_export_as<m3::GetDevmodeSettingFn>(spec_library, "GetDevmodeSetting");
    m3::DevmodeSetting s{};
    if (get == nullptr || get(&s) != 0) return std::nullopt;
    m3::DriverDevmode dm{};
    auto& pub = dm.Public;
    const auto& d = s.Public;
    pub.dmSpecVersion = 0x401;
    pub.dmDriverVersion = 0x400;
    pub.dmSize = m3::kPublicDevmodeSize;
    pub.dmDriverExtra = m3::kPrivateDevmodeSize;
    pub.dmFields = d.Fields;
    pub.dmOrientation = d.Orientation;
    pub.dmPaperSize = d.PaperSize;
    pub.dmPaperLength = d.PaperLength;
    pub.dmPaperWidth = d.PaperWidth;
    pub.dmScale = d.Scale;
    pub.dmCopies = d.Copies;
    pub.dmDefaultSource = d.DefaultSource;
    pub.dmPrintQuality = d.PrintQuality;
    pub.dmColor = d.Color;
    pub.dmDuplex = d.Duplex;
    pub.dmYResolution = d.YResolution;
    pub.dmCollate = d.Collate;
    // The signed 32-bit step keeps a negative value's sign: -1 becomes 0xFFFFFFFF.
    pub.dmMediaType = static_cast<std::uint32_t>(static_cast<std::int32_t>(d.MediaType));
    // Metric to PreviewPage: the same fields, 4 bytes further into the private part.
    constexpr std::size_t from = offsetof(m3::DefaultPrivateDevmode, Metric);
    // The block stops just before IP_VividTone. The assertion below compares total lengths only,
    // so a change to the order of fields inside the block must be made in both structures.
    constexpr std::size_t count = offsetof(m3::DefaultPrivateDevmode, IP_VividTone) - from;
    static_assert(count == offsetof(m3::PrivateDevmode, Reserved88) - offsetof(m3::PrivateDevmode, Metric));
    std::memcpy(reinterpret_cast<std::uint8_t*>(&dm.Private) + offsetof(m3::PrivateDevmode, Metric),
                reinterpret_cast<const std::uint8_t*>(&s.Private) + from, count);
    // Twelve consecutive 16-bit values starting at IP_VividTone become twelve bytes of Image. Only
    // the low byte survives: 0x0132 gives 0x32, and -1 gives 0xFF.
    const std::int16_t* ip = &s.Private.IP_VividTone;
    auto* bytes = reinterpret_cast<std::uint8_t*>(&dm.Private.Image);
    for (int i = 0; i < 12; ++i) {
        std::int16_t v;
        std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(ip) + 2 * i, 2);
        bytes[i] = static_cast<std::uint8_t>(v & 0xFF);
    }
    return dm;
}

// The temporary Printer closes its handle again before the function returns.
bool printer_exists(std::u16string_view printer) { return Printer(printer).open(); }

// Writes the record's bytes as they are, without checking them; saved_settings checks size and
// layout when reading them back.
host::Status store_settings(std::u16string_view printer_name, const m3::DriverDevmode& record) {
    Printer printer(printer_name);
    if (!printer.open()) return host::Error{"the printer has gone from the spooler"};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
    if (!spooler::set_printer_data(printer.handle(), kSettingsValue,
                                   spooler::binary_data(std::span<const std::uint8_t>(bytes, sizeof record)))) {
        return host::Error{"the spooler did not store the settings: " + spooler::configuration_error()};
    }
    return {};
}

host::Result<std::unique_ptr<SettingsSheet>> SettingsSheet::open(std::u16string_view printer, std::int16_t mode) {
    // The constructor is private, so make_unique cannot be used. From here on, each early return
    // destroys the sheet, which frees the modules loaded so far.
    std::unique_ptr<SettingsSheet> sheet(new SettingsSheet());
    sheet->printer_ = printer;
    if (!Printer(printer).open()) {
        return host::Error{"no printer named \"" + std::string(printer.begin(), printer.end()) + "\" in the spooler"};
    }
    sheet->spec_ = host::load_module(u"M3KVSPEC.DLL");
    if (sheet->spec_ == nullptr) return host::Error{"cannot load M3KVSPEC.DLL from the driver directory"};
    sheet->pages_module_ = host::load_module(u"M3KVUI2K.DLL");
    if (sheet->pages_module_ == nullptr) return host::Error{"cannot load M3KVUI2K.DLL from the driver directory"};
    // The resource module's exports live in this core until the resource module has them.
    sheet->resources_ = host::load_module(u"M3KVUC2K.DLL");
    auto entry = host::find_export_as<int (*)(m3::SheetContext*)>(sheet->pages_module_, "UIPropSheetsProc");
    if (entry == nullptr) return host::Error{"M3KVUI2K.DLL does not export UIPropSheetsProc"};

    // The printer's own settings win; the model's defaults step in when there are none or they
    // fail the checks. Both copies start equal.
    auto record = saved_settings(printer);
    if (!record) record = model_defaults(sheet->spec_);
    if (!record) return host::Error{"the model library gives no default settings"};
    sheet->working_ = *record;
    sheet->saved_ = *record;

    // The context keeps raw pointers into the sheet, so the sheet must stay at one address;
    // holding it by unique_ptr ensures that.
    auto& c = sheet->context_;
    c.ResourceModule = sheet->resources_;
    c.SpecLibrary = sheet->spec_;
    c.Devmode = &sheet->working_;
    c.SavedDevmode = &sheet->saved_;
    c.AddPage = &SettingsSheet::add_page;
    c.SheetHandle = sheet.get();
    c.SheetMode = mode;
    // The pages arrive through add_page during this call, so the context has to be complete before
    // it.
    if (entry(&c) != 1) return host::Error{"the settings pages could not be assembled"};
    // The sheet makes every page's window and initialises the first one shown.
    for (auto& page : sheet->pages_) {
        // Controls go in before WM_INITDIALOG so that the page procedure finds them. The address
        // of the description is passed only now, when pages_ has stopped growing and can no longer
        // move its elements.
        for (const ui2k::Control& control : rc32::page_template(page.description.TemplateId)) page.window->add(control);
        page.window->send(ui2k::WM_INITDIALOG, 0, reinterpret_cast<std::intptr_t>(&page.description));
    }
    if (!sheet->pages_.empty()) sheet->notify(0, ui2k::PSN_SETACTIVE);
    return sheet;
}

// The page procedures live in the pages module, so the windows must get their last message and go
// before the modules are freed. Handles may be null when open failed part way.
SettingsSheet::~SettingsSheet() {
    // The first page window to go destroys every page object.
    for (auto& page : pages_) page.window->send(ui2k::WM_DESTROY, 0, 0);
    pages_.clear();
    for (host::ModuleHandle m : {pages_module_, spec_, resources_}) {
        if (m != nullptr) host::free_module(m);
    }
}

// The callback behind the context's AddPage; the handle must be the SettingsSheet stored as
// SheetHandle. It copies the description, so the caller's block is not needed afterwards. Returns
// the new page count, 1 for the first page, or 0 when refused.
std::intptr_t SettingsSheet::add_page(void* handle, std::uintptr_t, void* page, std::intptr_t) {
    auto* sheet = static_cast<SettingsSheet*>(handle);
    if (sheet == nullptr || page == nullptr) return 0;
    PageWindow w;
    std::memcpy(&w.description, page, sizeof w.description);
    w.window = std::make_unique<ui2k::HeadlessDialog>(w.description.TemplateId, w.description.DialogProc, sheet);
    sheet->pages_.push_back(std::move(w));
    return static_cast<std::intptr_t>(sheet->pages_.size());
}

ui2k::HeadlessDialog* SettingsSheet::page_of_template(int template_id) {
    for (auto& page : pages_) {
        if (page.description.TemplateId == template_id) return page.window.get();
    }
    return nullptr;
}

// The header is a local, so a page must not keep its address. An index out of range throws from
// at().
void SettingsSheet::notify(std::size_t index, int code) {
    ui2k::NotifyHeader header{nullptr, 0, code};
    pages_.at(index).window->send(ui2k::WM_NOTIFY, 0, reinterpret_cast<std::intptr_t>(&header));
}

// An index out of range or the current page does nothing. The old page's answer to kill-active is
// ignored, so a page cannot refuse the change.
void SettingsSheet::select(std::size_t index) {
    if (index >= pages_.size() || index == current_) return;
    notify(current_, ui2k::PSN_KILLACTIVE);
    current_ = index;
    notify(current_, ui2k::PSN_SETACTIVE);
}

// Ignores a missing, hidden or disabled control and an entry outside the list. The selection is
// set before the message so that the handler reads the new one; choosing the same entry again
// still notifies.
void SettingsSheet::choose(ui2k::HeadlessDialog& page, int id, int entry) {
    ui2k::Control* c = page.control(id);
    if (c == nullptr || !c->visible || !c->enabled || entry < 0 || entry >= static_cast<int>(c->items.size())) return;
    c->selection = entry;
    page.send(ui2k::WM_COMMAND, ui2k::command_wparam(id, ui2k::CBN_SELCHANGE), 0);
}

void SettingsSheet::click(ui2k::HeadlessDialog& page, int id) {
    ui2k::Control* c = page.control(id);
    if (c == nullptr || !c->visible || !c->enabled) return;
    if (c->kind == ui2k::ControlKind::CheckBox) {
        c->check = c->check == ui2k::kChecked ? ui2k::kUnchecked : ui2k::kChecked;
    } else if (c->kind == ui2k::ControlKind::RadioButton) {
        // A radio button clears the other buttons of its pair (identifiers side by side).
        c->check = ui2k::kChecked;
        for (int other : {id - 1, id + 1}) {
            if (ui2k::Control* o = page.control(other); o && o->kind == ui2k::ControlKind::RadioButton) {
                // An odd id pairs with the next one and an even id with the one before: clicking
                // 1001 clears 1002, clicking 1002 clears 1001, and 1003 is left alone either way.
                const bool pair = (id % 2 == 1) ? other == id + 1 : other == id - 1;
                if (pair) o->check = ui2k::kUnchecked;
            }
        }
    }
    page.send(ui2k::WM_COMMAND, ui2k::command_wparam(id, ui2k::BN_CLICKED), 0);
}

void SettingsSheet::type(ui2k::HeadlessDialog& page, int id, std::u16string_view text) {
    ui2k::Control* c = page.control(id);
    if (c == nullptr || !c->visible || !c->enabled) return;
    // Replaces the whole text instead of adding to it. A limit of 0 means unlimited; with a limit
    // of 3, "1234" becomes "123".
    c->text = std::u16string(text.substr(0, c->text_limit ? c->text_limit : text.size()));
    page.send(ui2k::WM_COMMAND, ui2k::command_wparam(id, ui2k::EN_CHANGE), 0);
}

void SettingsSheet::slide(ui2k::HeadlessDialog& page, int id, int position) {
    ui2k::Control* c = page.control(id);
    if (c == nullptr || !c->visible || !c->enabled) return;
    // A position outside the range moves to the nearest end: 15 in a range of 0 to 10 becomes 10.
    // Tracking and end-of-tracking messages follow, as for a finished drag.
    c->position = std::clamp(position, c->low, c->high);
    page.send(ui2k::WM_HSCROLL, ui2k::TB_THUMBTRACK, id);
    page.send(ui2k::WM_HSCROLL, ui2k::TB_ENDTRACK, id);
}

void SettingsSheet::click_palette(ui2k::HeadlessDialog& page, int cell) {
    ui2k::Control* c = page.control(3022);
    if (c == nullptr || !c->visible || !c->enabled) return;
    auto palette = host::find_export_as<m3::DialogProcFn>(pages_module_, "MyPaletteSubProc");
    // The cell travels in the unsigned message parameter; widening it as a signed value first lets
    // -1 come back as -1 when cast back.
    if (palette != nullptr) palette(&page, ui2k::WM_LBUTTONDOWN, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(cell)), 0);
}

// What gets stored is saved_, which this method does not fill itself: the pages reach it through
// the context, so every page must have had PSN_APPLY before the store. If storing fails, changed_
// stays set and Apply remains enabled.
host::Status SettingsSheet::apply() {
    if (pages_.empty()) return host::Error{"the sheet has no pages"};
    notify(current_, ui2k::PSN_KILLACTIVE);
    for (std::size_t i = 0; i < pages_.size(); ++i) notify(i, ui2k::PSN_APPLY);
    if (auto stored = store_settings(printer_, saved_); !stored) return stored;
    changed_ = false;
    return {};
}

void SettingsSheet::cancel() {
    for (std::size_t i = 0; i < pages_.size(); ++i) notify(i, ui2k::PSN_RESET);
    // The sheet stays open here: its pages show the saved settings again.
    for (auto& page : pages_) page.window->send(ui2k::WM_INITDIALOG, 0, reinterpret_cast<std::intptr_t>(&page.description));
    if (!pages_.empty()) notify(current_, ui2k::PSN_SETACTIVE);
    // Cleared last, so that change reports made while the pages reload do not leave Apply enabled.
    changed_ = false;
}

// The flag is cleared by apply and cancel, while the counter keeps running over the sheet's whole
// life.
void SettingsSheet::page_changed(ui2k::HeadlessDialog&) {
    changed_ = true;
    ++changes_;
}

void SettingsSheet::query_siblings(int page_index) { queried_.push_back(page_index); }

}  // namespace uc2k
