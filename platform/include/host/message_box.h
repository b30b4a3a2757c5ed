#pragma once
// Message boxes. The host records every box it is asked to show (tests read the
// record); an interactive front-end installs a presenter that shows it for real and
// returns the button the user pressed.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/api.h"

namespace host {

enum : std::uint32_t {
    kMbOk = 0x0,
    kMbOkCancel = 0x1,
    kMbYesNo = 0x4,
    kMbIconError = 0x10,
    kMbIconWarning = 0x30,
    kMbIconInformation = 0x40,
    kMbServiceNotification = 0x00200000,  // shown even from a service without a desktop
};
enum : int { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };

struct MessageBoxRecord {
    const void* owner = nullptr;
    std::u16string text;
    std::u16string caption;
    std::uint32_t type = 0;
};

using MessageBoxPresenter = std::function<int(const MessageBoxRecord&)>;

// Shows (records) a box; returns the presenter's answer, or kIdOk without one.
HOST_API int message_box(const void* owner, std::u16string_view text, std::u16string_view caption,
                         std::uint32_t type) noexcept;
// The same with texts in the ANSI code page.
HOST_API int message_box_ansi(const void* owner, std::string_view text, std::string_view caption,
                              std::uint32_t type) noexcept;

HOST_API void set_message_box_presenter(MessageBoxPresenter presenter);
HOST_API std::vector<MessageBoxRecord> shown_message_boxes();
HOST_API void clear_shown_message_boxes();

}  // namespace host
