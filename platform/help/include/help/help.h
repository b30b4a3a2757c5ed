#pragma once
// The help engine: context help from a help file. A help file is UTF-8 text, one topic a
// line, "<context id> <text>"; lines starting with ';' are comments. Context help shows
// the topic's text in a popup beside the control that asked; the host records every
// popup (tests and headless runs read the record) and hands it to a presenter when a
// front-end installed one. One shared library, so the pages' module and the program
// that hosts them see the same record.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#if defined(M3_HELP_BUILDING)
#define HELP_API __attribute__((visibility("default")))
#else
#define HELP_API
#endif

namespace help {

// The text of a context id in a help file (a drive path), or nullopt.
HELP_API std::optional<std::string> topic_text(const std::u16string& help_file, int context_id);

struct Popup {
    std::u16string help_file;
    int context_id = 0;
    std::string text;  // empty when the file or topic is missing
};

// Looks the topic up and shows it; false when there is no such topic.
HELP_API bool show_context_help(const std::u16string& help_file, int context_id);

HELP_API std::vector<Popup> shown_popups();
HELP_API void clear_shown_popups();
HELP_API void set_popup_presenter(std::function<void(const Popup&)> presenter);

}  // namespace help
