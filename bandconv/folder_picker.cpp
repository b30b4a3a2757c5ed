/*
 * Lets the user pick a folder among the drives and folders below the host root. FolderBrowser
 * holds the navigation without any window: the folder shown, its entries and the selection, where
 * an empty folder stands for the list of drives. The dialog procedure turns list and button events
 * into calls on it and redraws the list after a folder is opened. pick_folder ties the two
 * together through a state on its own stack, whose address the dialog keeps while it runs. List
 * box positions and entry indexes must stay the same for this to work.
 */
#include "bandconv/folder_picker.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "host/paths.h"
#include "host/window/backend.h"
#include "host/window/controls.h"
#include "host/window/dialog.h"
#include "host/window/messages.h"
#include "host/window/resources.h"

namespace bandconv {
namespace {

namespace fs = std::filesystem;
using namespace host::win;

constexpr char16_t kUp[] = u"..";

// Folds ASCII letters alone; other characters are compared as they are.
char16_t fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool before_ignoring_case(const std::u16string& a, const std::u16string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char16_t x, char16_t y) { return fold(x) < fold(y); });
}

bool is_drive_letter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// "C:\a\b\" and "c:/a/b" become "C:\a\b"; a drive alone becomes "C:\". Empty when it
// is not a drive path.
std::u16string normalised(std::u16string_view path) {
    std::u16string p(path);
    std::replace(p.begin(), p.end(), u'/', u'\\');
    if (p.size() < 2 || !is_drive_letter(p[0]) || p[1] != u':') return {};
    // Refuses paths such as "C:a", which have no backslash after the colon.
    if (p.size() > 2 && p[2] != u'\\') return {};
    p[0] = static_cast<char16_t>(fold(p[0]) - u'a' + u'A');
    while (p.size() > 3 && p.back() == u'\\') p.pop_back();
    // "C:" becomes "C:\", so a drive root is exactly 3 characters long. The functions below
    // recognise a root by that length.
    if (p.size() == 2) p += u'\\';
    return p;
}

// "" for a drive root, which lies at the drives.
std::u16string parent_of(const std::u16string& folder) {
    if (folder.size() <= 3) return {};
    const std::size_t cut = folder.rfind(u'\\');
    // For "C:\a" the cut is at 2 and the backslash is kept, giving "C:\"; for "C:\a\b" it is at 4,
    // giving "C:\a".
    return cut <= 2 ? folder.substr(0, 3) : folder.substr(0, cut);
}

// Gives "b" for "C:\a\b" and "C:" for "C:\", the form in which drives() lists a drive.
std::u16string last_name(const std::u16string& folder) {
    return folder.size() <= 3 ? folder.substr(0, 2) : folder.substr(folder.rfind(u'\\') + 1);
}

// The host folder of a drive path, when it is an existing folder inside the root.
std::optional<fs::path> host_folder(const std::u16string& folder) {
    const auto path = host::to_host_path(folder);
    std::error_code error;
    if (!path || !fs::is_directory(*path, error) || !host::stays_inside(host::root_directory(), *path))
        return std::nullopt;
    return path;
}

// A drive is a folder with a one-letter name directly under the host root. If the root cannot be
// read, the list is empty.
std::vector<std::u16string> drives() {
    std::vector<std::u16string> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(host::root_directory(), error)) {
        const std::u16string name = entry.path().filename().u16string();
        if (name.size() == 1 && is_drive_letter(name[0]) && host_folder(name + u":\\"))
            found.push_back(std::u16string(1, static_cast<char16_t>(fold(name[0]) - u'a' + u'A')) + u":");
    }
    // Folders "c" and "C" both yield "C:". unique removes neighbours, so the sort has to come
    // first.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

std::vector<std::u16string> sub_folders(const fs::path& host_path) {
    std::vector<std::u16string> found;
    std::error_code error;
    const fs::path root = host::root_directory();
    for (const auto& entry : fs::directory_iterator(host_path, error)) {
        // Separate from the iterator's error: an entry whose kind cannot be read is left out and
        // the listing goes on.
        std::error_code kind_error;
        if (entry.is_directory(kind_error) && host::stays_inside(root, entry.path()))
            found.push_back(entry.path().filename().u16string());
    }
    std::sort(found.begin(), found.end(), before_ignoring_case);
    return found;
}

}  // namespace

// Opens the parent of the start folder with that folder selected: "C:\a\b" shows "C:\a" with "b"
// marked, and "C:\" shows the drives with "C:" marked. An unusable start shows the drives with
// nothing marked.
FolderBrowser::FolderBrowser(std::u16string_view start) {
    const std::u16string wanted = normalised(start);
    if (wanted.empty() || !host_folder(wanted)) {
        show({});
        return;
    }
    show(parent_of(wanted));
    const std::u16string name = last_name(wanted);
    // Runs after show(), which clears the selection. The ".." entry is skipped as it names no
    // folder of its own.
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i] != kUp && host::same_file_name(entries_[i], name)) selected_ = i;
}

// Replaces folder, entries and selection together, so an index from before the call must not be
// used after it. A folder that has vanished leads to the list of drives.
void FolderBrowser::show(const std::u16string& folder) {
    std::optional<fs::path> path;
    if (!folder.empty()) path = host_folder(folder);
    // Shown with the names as stored, whatever case the caller wrote.
    const auto stored = path ? host::to_drive_path(*path) : std::nullopt;
    folder_ = stored ? normalised(*stored) : std::u16string();
    // A path that cannot be written as a drive path is treated like a missing one.
    if (folder_.empty()) path.reset();
    selected_.reset();
    entries_.clear();
    if (folder_.empty()) {
        entries_ = drives();
        return;
    }
    // Comes first, so sub-folders start at index 1. The drive list has no such entry.
    entries_.push_back(kUp);
    for (std::u16string& name : sub_folders(*path)) entries_.push_back(std::move(name));
}

// The index must be in range. "C:" at the drives gives "C:\", "a" in "C:\" gives "C:\a", and ".."
// in "C:\" gives an empty text, which show() takes as the drives.
std::u16string FolderBrowser::entry_path(std::size_t index) const {
    const std::u16string& name = entries_[index];
    if (folder_.empty()) return name + u"\\";
    if (name == kUp) return parent_of(folder_);
    return folder_.size() == 3 ? folder_ + name : folder_ + u"\\" + name;
}

void FolderBrowser::select(std::optional<std::size_t> index) {
    // An index out of range clears the selection instead of keeping the old one.
    selected_ = index && *index < entries_.size() ? index : std::nullopt;
}

bool FolderBrowser::open(std::size_t index) {
    if (index >= entries_.size()) return false;
    show(entry_path(index));
    return true;
}

// A selected folder wins over the one shown. With ".." or nothing selected the shown folder is the
// answer, and at the drives there is then none.
std::optional<std::u16string> FolderBrowser::chosen() const {
    if (selected_ && entries_[*selected_] != kUp) return entry_path(*selected_);
    if (folder_.empty()) return std::nullopt;
    return folder_;
}

namespace {

struct PickerState {
    FolderBrowser browser;
    std::u16string title;
    std::optional<std::u16string> answer;
};

void refresh(HWND dialog, const FolderBrowser& browser) {
    set_dlg_item_text(dialog, kPickerFolderId, browser.folder().empty() ? u"Drives" : browser.folder());
    send_dlg_item_message(dialog, kPickerListId, LB_RESETCONTENT, 0, 0);
    // The list box has no sorting style, so strings keep the order of the entries and positions
    // equal indexes.
    for (const std::u16string& entry : browser.entries())
        send_dlg_item_message(dialog, kPickerListId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    if (browser.selected())
        send_dlg_item_message(dialog, kPickerListId, LB_SETCURSEL, *browser.selected(), 0);
}

std::optional<std::size_t> list_selection(HWND dialog) {
    const LRESULT index = send_dlg_item_message(dialog, kPickerListId, LB_GETCURSEL, 0, 0);
    // The list box answers with a negative value when nothing is selected.
    if (index < 0) return std::nullopt;
    return static_cast<std::size_t>(index);
}

void open_selected(HWND dialog, PickerState& state) {
    const auto index = list_selection(dialog);
    if (index && state.browser.open(*index)) refresh(dialog, state.browser);
}

INT_PTR picker_procedure(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITDIALOG) {
        auto* state = reinterpret_cast<PickerState*>(lp);
        // Stored before anything else, because later messages find their state through it.
        set_window_long_ptr(dialog, DWLP_USER, lp);
        set_dlg_item_text(dialog, kPickerTitleId, state->title);
        refresh(dialog, state->browser);
        return 1;
    }
    auto* state = reinterpret_cast<PickerState*>(get_window_long_ptr(dialog, DWLP_USER));
    // Messages can arrive before WM_INITDIALOG; they find no state and are left to the default
    // handling.
    if (state == nullptr || msg != WM_COMMAND) return 0;
    const int id = loword(wp);
    const WORD code = hiword(wp);
    if (id == kPickerListId && code == LBN_SELCHANGE) {
        state->browser.select(list_selection(dialog));
    } else if ((id == kPickerListId && code == LBN_DBLCLK) || id == kPickerOpenId) {
        open_selected(dialog, *state);
    } else if (id == IDOK) {
        // Read again from the list, so the answer follows what is marked on screen.
        state->browser.select(list_selection(dialog));
        state->answer = state->browser.chosen();
        // With no drive selected in the drive list there is no answer, and the dialog stays open.
        if (state->answer) end_dialog(dialog, IDOK);
    } else if (id == IDCANCEL) {
        end_dialog(dialog, IDCANCEL);
    } else {
        return 0;
    }
    return 1;
}

// LBS_NOTIFY is what makes the list box report selection changes and double clicks to the
// procedure.
constexpr DialogItemTemplate kItems[] = {
    // class     text       id               style                                   x    y    cx   cy
    {WC_STATIC, u"",        kPickerTitleId,  SS_LEFT,                                 10,  8,   300, 18},
    {WC_STATIC, u"",        kPickerFolderId, SS_LEFT,                                 10,  30,  300, 18},
    {WC_LISTBOX, u"",       kPickerListId,   WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY,    10,  52,  300, 200, WS_EX_CLIENTEDGE},
    {WC_BUTTON, u"Open",    kPickerOpenId,   WS_TABSTOP | BS_PUSHBUTTON,              10,  262, 80,  24},
    {WC_BUTTON, u"OK",      IDOK,            WS_TABSTOP | BS_DEFPUSHBUTTON,           144, 262, 80,  24},
    {WC_BUTTON, u"Cancel",  IDCANCEL,        WS_TABSTOP | BS_PUSHBUTTON,              230, 262, 80,  24},
};
constexpr DialogTemplate kPicker{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, u"Browse for Folder", 320, 296,
                                 kItems};

}  // namespace

std::optional<std::u16string> pick_folder(HWND owner, std::u16string_view start, std::u16string_view title) {
    if (!someone_can_answer()) return std::nullopt;  // nobody to answer: as cancelled
    PickerState state{FolderBrowser(start), std::u16string(title), std::nullopt};
    // Returns after end_dialog, so the address of the local state stays valid while the dialog
    // uses it.
    const INT_PTR result =
        dialog_box_indirect_param(kPicker, owner, picker_procedure, reinterpret_cast<LPARAM>(&state));
    if (result != IDOK) return std::nullopt;
    return state.answer;
}

}  // namespace bandconv
