/*
 * Records message boxes in a shared list and lets an installed presenter choose the answer;
 * without one the answer is kIdOk.
 */
#include "host/message_box.h"

#include <mutex>

#include "host/codepage.h"

namespace host {
namespace {
std::mutex g_mutex;
std::vector<MessageBoxRecord> g_shown;
MessageBoxPresenter g_presenter;
}  // namespace

int message_box(const void* owner, std::u16string_view text, std::u16string_view caption,
                std::uint32_t type) noexcept {
    try {
        MessageBoxRecord record{owner, std::u16string(text), std::u16string(caption), type};
        MessageBoxPresenter presenter;
        {
            std::lock_guard lock(g_mutex);
            g_shown.push_back(record);
            // Copied under the lock and called after it is released, so a presenter may show
            // another box or replace itself without deadlock.
            presenter = g_presenter;
        }
        return presenter ? presenter(record) : kIdOk;
    } catch (...) {
        // Also catches what the presenter throws; the box may be on record by then.
        return 0;
    }
}

int message_box_ansi(const void* owner, std::string_view text, std::string_view caption,
                     std::uint32_t type) noexcept {
    try {
        // The conversions allocate, so they need this function's own handler.
        return message_box(owner, ansi_to_utf16(text), ansi_to_utf16(caption), type);
    } catch (...) {
        return 0;
    }
}

void set_message_box_presenter(MessageBoxPresenter presenter) {
    std::lock_guard lock(g_mutex);
    g_presenter = std::move(presenter);
}

std::vector<MessageBoxRecord> shown_message_boxes() {
    std::lock_guard lock(g_mutex);
    return g_shown;
}

void clear_shown_message_boxes() {
    std::lock_guard lock(g_mutex);
    g_shown.clear();
}

}  // namespace host
