/*
 * Turns a failed file operation's error code into a message box, at most one per kind of error and
 * instance. show_file_error maps the code to a kind, tests and sets that kind's bit in
 * d.shown_error_kinds, then takes its texts from the message module or the built-in ones. It
 * returns 0 on every path, which callers use as their failure result.
 */
#include "error_message.h"

#include <string>

#include "host/last_error.h"
#include "host/message_box.h"
#include "host/modules.h"
#include "message_module.h"

namespace m3::gdrv {
namespace {

enum : int { kCaptionString = 100, kDiskFullString = 102, kOtherString = 103, kLowMemoryString = 104 };

constexpr std::u16string_view kFallbackCaption = u"Error";
constexpr std::u16string_view kFallbackLowMemory =
    u"Not enough memory. Close some application and retry printing again.";
constexpr std::u16string_view kFallbackDiskFull =
    u"There are not enough space in system drive.\n"
    u"Increase the disk space on the system drive (to remove unnecessary files) and try again.";
constexpr std::u16string_view kFallbackOther = u"Failed to print a document.";

}  // namespace

FileErrorKind file_error_kind(std::uint32_t error_code) {
    switch (error_code) {
        case host::kErrorSuccess: return FileErrorKind::None;
        case host::kErrorNotEnoughMemory: return FileErrorKind::LowMemory;
        case host::kErrorHandleDiskFull:
        case host::kErrorDiskFull: return FileErrorKind::DiskFull;
        default: return FileErrorKind::Other;
    }
}

int show_file_error(DeviceInstance& d, std::uint32_t error_code) {
    const FileErrorKind kind = file_error_kind(error_code);
    // Kinds are single bits: after a low-memory box (1) and a disk-full box (2) the mask is 3, and
    // a later Other (4) still shows.
    const auto bit = static_cast<std::uint32_t>(kind);
    if (kind == FileErrorKind::None || (d.shown_error_kinds & bit) != 0) {
        return 0;
    }
    // Set before the box opens, so the kind counts as shown even if no box appears.
    d.shown_error_kinds |= bit;

    const MessageModule messages;
    std::u16string caption(kFallbackCaption);
    std::u16string text;
    int text_id = kOtherString;
    std::u16string_view fallback = kFallbackOther;
    if (kind == FileErrorKind::LowMemory) {
        text_id = kLowMemoryString;
        fallback = kFallbackLowMemory;
    } else if (kind == FileErrorKind::DiskFull) {
        text_id = kDiskFullString;
        fallback = kFallbackDiskFull;
    }
    // The built-in texts stand in only for a module that did not load; a loaded one lacking either
    // string yields an empty text, and the box is skipped.
    if (messages.loaded()) {
        caption = messages.string(kCaptionString);
        text = messages.string(text_id);
    } else {
        text = fallback;
    }
    if (!caption.empty() && !text.empty()) {
        // The service-notification flag requires a null owner window.
        host::message_box(nullptr, text, caption, host::kMbOk | host::kMbIconError | host::kMbServiceNotification);
    }
    // Puts the caller's code back, since loading the module and showing the box can change the
    // last error.
    host::set_last_error(error_code);
    return 0;
}

}  // namespace m3::gdrv
