/*
 * Answers each lookup by scanning the help file afresh, and keeps a shared record of popups beside
 * one optional presenter. show_context_help ties these together: it finds the text, records the
 * popup even when none was found, then hands it to the presenter.
 */
#include "help/help.h"

#include <fstream>
#include <mutex>

#include "host/paths.h"

namespace help {
namespace {

std::mutex guard;
std::vector<Popup> popups;
std::function<void(const Popup&)> presenter;

}  // namespace

std::optional<std::string> topic_text(const std::u16string& help_file, int context_id) {
    auto path = host::to_host_path(help_file);
    if (!path) return std::nullopt;
    std::ifstream in(*path);
    std::string line;
    const std::string key = std::to_string(context_id);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        const auto space = line.find(' ');
        // The whole field before the first space must equal the key, so id 12 does not match "123
        // text"; the first matching line wins.
        if (space != std::string::npos && line.compare(0, space, key) == 0) return line.substr(space + 1);
    }
    return std::nullopt;
}

bool show_context_help(const std::u16string& help_file, int context_id) {
    auto text = topic_text(help_file, context_id);
    Popup popup{help_file, context_id, text.value_or(std::string{})};
    std::function<void(const Popup&)> show;
    {
        std::lock_guard lock(guard);
        popups.push_back(popup);
        show = presenter;
    }
    // Runs on a copy after the lock is released, so a presenter can call shown_popups() without
    // deadlocking on the non-recursive mutex.
    if (show) show(popup);
    return text.has_value();
}

std::vector<Popup> shown_popups() {
    std::lock_guard lock(guard);
    return popups;
}

void clear_shown_popups() {
    std::lock_guard lock(guard);
    popups.clear();
}

void set_popup_presenter(std::function<void(const Popup&)> p) {
    std::lock_guard lock(guard);
    presenter = std::move(p);
}

}  // namespace help
