/*
 * Turns a status code into the message and button text to show. compose_status looks the code up
 * with row_for, which gives string ids; load_string turns those into text, and the suffix is built
 * from the code's own bits. The functions share no state, and the fixed texts are literals, so
 * they may be called from more than one thread.
 */
#include "statusmon/status_texts.h"

#include <cstdio>

namespace statusmon {

// The views point at string literals and stay valid for the whole run. An id inside the range but
// without a case, such as 2016, gives an empty view.
std::u16string_view load_string(int id) {
    switch (id) {
        case 100: return u"ZephPSM";
        case 2000: return u"A paper jam has occurred.";
        case 2001: return u"Check the paper.";
        case 2002: return u"Paper has been ejected behind the printer.\r\nCheck the paper.";
        case 2003: return u"Cannot use this ink cassette.\r\nLoad a compatible ink cassette.";
        case 2004: return u"Cannot use this paper cassette.\r\nLoad a compatible paper cassette.";
        case 2005: return u"Load a new ink cassette.";
        case 2006: return u"Load the ink cassette.";
        case 2007: return u"Load paper.";
        case 2008: return u"Load the paper cassette.";
        case 2009: return u"Paper cassette and ink cassette sizes\r\ndo not match.";
        case 2010: return u"The ink cassette does not match\r\nthe application settings.";
        case 2011: return u"The paper cassette does not match\r\nthe application settings.";
        case 2012: return u"Communication error.";
        case 2013: return u"Unable to print.";
        case 2014: return u"Please wait a moment.";
        case 2015: return u"An error has occurred.";
        case 2017: return u"Check connection and print again.";
        case 2018: return u"Printing..";
        case 2019: return u"The printer is offline.";
        case 2020: return u"Check the printer power and connection.";
        case 3000: return u"&Close";
        case 3001: return u"&Cancel Printing";
        default: return {};
    }
}

namespace {

struct Row {
    int first = 0;
    int second = 0;
    int button = IDS_CANCEL_PRINTING;
};

// Exact codes are matched first and the ranges after them. The ranges leave gaps: 0x103 and 0x108
// have the general error row, while 0x104 to 0x107 have none.
std::optional<Row> row_for(std::uint32_t code) {
    const auto in = [code](std::uint32_t lo, std::uint32_t hi) { return code >= lo && code <= hi; };
    switch (code) {
        case 0x73: return Row{2000};
        case 0x7A: return Row{2007};
        case 0x7B: return Row{2008};
        case 0x7C: return Row{2004};
        case 0x7D: return Row{2011};
        case 0x7E: return Row{2009};
        case 0x87: return Row{2005};
        case 0x88: return Row{2006};
        case 0x89: return Row{2003};
        case 0x8A: return Row{2010};
        case 0x90: return Row{2012, 2017, IDS_CLOSE};
        case 0x91: return Row{2013, 2017, IDS_CLOSE};
        case 0x92: case 0x93: case 0x94: return Row{2001};
        case 0x95: case 0x96: return Row{2002};
        case 0x201: return Row{2014};
        case 0x202: return Row{2014, 2018};
        case 0x400: return Row{2012, 2017, IDS_CLOSE};
        default: break;
    }
    if (in(0x101, 0x103) || in(0x108, 0x10A) || in(0x113, 0x118) || code == 0x120 || in(0x130, 0x13B)) {
        return Row{2015, 0, IDS_CLOSE};
    }
    return std::nullopt;
}

// Widens char by char, which is right for the 7-bit suffixes built here but not for multi-byte
// text.
std::u16string ascii(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

}  // namespace

StatusDisplay compose_status(std::uint32_t code) {
    const auto row = row_for(code);
    if (!row) return {};
    const std::u16string first(load_string(row->first));
    // Only the low byte is printed, so the suffix is two hex digits and fits the buffer: 0x73
    // gives (U73) and 0x113 gives (F13).
    const unsigned number = code & 0xFF;
    char suffix[16];
    // The order of the tests decides which form wins, and bit 0x100 comes first. Codes with 0x200,
    // such as 0x201, get no suffix.
    if (code & 0x100) {
        std::snprintf(suffix, sizeof suffix, " (F%02X)", number);
    } else if (code & 0x200) {
        suffix[0] = '\0';
    } else if (code & 0x400) {
        // The low byte of 0x400 is 0, so the number is fixed here. The code then shows the same
        // text as 0x90.
        std::snprintf(suffix, sizeof suffix, " (U90)");
    } else {
        std::snprintf(suffix, sizeof suffix, " (U%02X)", number);
    }
    StatusDisplay display;
    // The line break is added even when no second text follows. 0x90 gives "Communication error.
    // (U90)", CR LF, "Check connection and print again."; 0x73 ends after the CR LF.
    display.message = first + ascii(suffix) + u"\r\n";
    if (row->second != 0) display.message += load_string(row->second);
    display.button_text = row->button;
    return display;
}

std::u16string offline_message() {
    return std::u16string(load_string(IDS_OFFLINE)) + u" (U70)\r\n" + std::u16string(load_string(IDS_OFFLINE_HINT));
}

}  // namespace statusmon
