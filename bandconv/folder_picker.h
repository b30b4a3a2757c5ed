#pragma once
// The folder picker BrowsAndGetFolderName32 shows: a modal dialog over the rooted drive
// namespace. Its list holds the drives at the top and, inside a folder, ".." and the
// folder's sub-folders; a double-click opens an entry, OK answers the selected entry
// (or, with none selected, the folder shown).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/window/types.h"

namespace bandconv {

// Control ids of the dialog, for scripts and tests.
inline constexpr int kPickerTitleId = 1100;
inline constexpr int kPickerFolderId = 1101;
inline constexpr int kPickerListId = 1102;
inline constexpr int kPickerOpenId = 1103;

// Where the picker stands and what its list shows.
class FolderBrowser {
public:
    // Opens at the parent of `start` with `start` selected when it is an existing
    // folder; otherwise at the drives.
    explicit FolderBrowser(std::u16string_view start);

    // "" at the drives, else a drive path ("C:\" or "C:\a\b").
    const std::u16string& folder() const { return folder_; }
    const std::vector<std::u16string>& entries() const { return entries_; }
    std::optional<std::size_t> selected() const { return selected_; }

    void select(std::optional<std::size_t> index);
    // Enters the entry (".." goes up); false for an index out of range.
    bool open(std::size_t index);
    // The answer for OK: the selected entry's path, else the folder shown; nullopt at the
    // drives with nothing selected.
    std::optional<std::u16string> chosen() const;

private:
    void show(const std::u16string& folder);
    std::u16string entry_path(std::size_t index) const;

    std::u16string folder_;
    std::vector<std::u16string> entries_;
    std::optional<std::size_t> selected_;
};

// Shows the dialog; the chosen drive path, or nullopt when cancelled or when nobody can
// answer (headless without a script).
std::optional<std::u16string> pick_folder(host::win::HWND owner, std::u16string_view start, std::u16string_view title);

}  // namespace bandconv
