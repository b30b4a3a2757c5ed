#pragma once
// The monitor's texts and what a status code shows.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace statusmon {

enum : int {
    IDS_TITLE = 100,
    IDS_CLOSE = 3000,
    IDS_CANCEL_PRINTING = 3001,
    IDS_OFFLINE = 2019,
    IDS_OFFLINE_HINT = 2020,
};

// The text of a string resource (100, 2000-2020, 3000, 3001); empty for another id.
std::u16string_view load_string(int id);

struct StatusDisplay {
    std::u16string message;  // empty: the message area keeps what it shows
    int button_text = IDS_CANCEL_PRINTING;
};

// What the code shows: the row's first text with its number suffix, CR LF, then the second
// text; a code without a row shows no message and "&Cancel Printing".
StatusDisplay compose_status(std::uint32_t code);

// The message while the printer works offline: text 2019, " (U70)", CR LF, text 2020.
std::u16string offline_message();

}  // namespace statusmon
