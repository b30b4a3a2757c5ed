// Every row of the status table: the message and the button text.
#include "statusmon/status_texts.h"

#include <gtest/gtest.h>

namespace {

using statusmon::compose_status;

// One status code with the full message composed for it and the label of its button.
struct Row {
    std::uint32_t code;
    std::u16string message;
    std::u16string button;
};

// Cancel goes with states that can be cleared or waited out, Close with the connection messages
// and the F errors. The ampersand marks the shortcut letter and is part of the text compared.
const std::u16string kCancel = u"&Cancel Printing";
const std::u16string kClose = u"&Close";

class StatusTable : public ::testing::TestWithParam<Row> {};

// compose_status gives the message as finished text but the button as a string id, so the label
// has to be loaded before it can be compared.
TEST_P(StatusTable, ShowsTheRowsTextNumberAndButton) {
    const Row& row = GetParam();
    const auto display = compose_status(row.code);
    EXPECT_EQ(display.message, row.message);
    EXPECT_EQ(statusmon::load_string(display.button_text), row.button);
}

// The number in the message comes from the code's low byte in hex: 0x7A gives U7A, and 0x13B gives
// F3B. 0x400 is an exception and shows the same U90 text as 0x90, while 0x201 and 0x202 carry no
// number. Several of the codes without a row directly follow a real one, such as 0x104 after 0x103
// or 0x203 after 0x202, so a lookup that matched ranges or the nearest row would fail here.
INSTANTIATE_TEST_SUITE_P(
    Rows, StatusTable,
    ::testing::Values(
        Row{0x73, u"A paper jam has occurred. (U73)\r\n", kCancel},
        Row{0x7A, u"Load paper. (U7A)\r\n", kCancel},
        Row{0x7B, u"Load the paper cassette. (U7B)\r\n", kCancel},
        Row{0x7C, u"Cannot use this paper cassette.\r\nLoad a compatible paper cassette. (U7C)\r\n", kCancel},
        Row{0x7D, u"The paper cassette does not match\r\nthe application settings. (U7D)\r\n", kCancel},
        Row{0x7E, u"Paper cassette and ink cassette sizes\r\ndo not match. (U7E)\r\n", kCancel},
        Row{0x87, u"Load a new ink cassette. (U87)\r\n", kCancel},
        Row{0x88, u"Load the ink cassette. (U88)\r\n", kCancel},
        Row{0x89, u"Cannot use this ink cassette.\r\nLoad a compatible ink cassette. (U89)\r\n", kCancel},
        Row{0x8A, u"The ink cassette does not match\r\nthe application settings. (U8A)\r\n", kCancel},
        Row{0x90, u"Communication error. (U90)\r\nCheck connection and print again.", kClose},
        Row{0x91, u"Unable to print. (U91)\r\nCheck connection and print again.", kClose},
        Row{0x92, u"Check the paper. (U92)\r\n", kCancel}, Row{0x93, u"Check the paper. (U93)\r\n", kCancel},
        Row{0x94, u"Check the paper. (U94)\r\n", kCancel},
        Row{0x95, u"Paper has been ejected behind the printer.\r\nCheck the paper. (U95)\r\n", kCancel},
        Row{0x96, u"Paper has been ejected behind the printer.\r\nCheck the paper. (U96)\r\n", kCancel},
        Row{0x101, u"An error has occurred. (F01)\r\n", kClose}, Row{0x103, u"An error has occurred. (F03)\r\n", kClose},
        Row{0x108, u"An error has occurred. (F08)\r\n", kClose}, Row{0x10A, u"An error has occurred. (F0A)\r\n", kClose},
        Row{0x113, u"An error has occurred. (F13)\r\n", kClose}, Row{0x118, u"An error has occurred. (F18)\r\n", kClose},
        Row{0x120, u"An error has occurred. (F20)\r\n", kClose}, Row{0x130, u"An error has occurred. (F30)\r\n", kClose},
        Row{0x135, u"An error has occurred. (F35)\r\n", kClose}, Row{0x13B, u"An error has occurred. (F3B)\r\n", kClose},
        Row{0x201, u"Please wait a moment.\r\n", kCancel},
        Row{0x202, u"Please wait a moment.\r\nPrinting..", kCancel},
        Row{0x400, u"Communication error. (U90)\r\nCheck connection and print again.", kClose},
        // No row: no message, and the button offers to cancel.
        Row{0x00, u"", kCancel}, Row{0x80, u"", kCancel}, Row{0x104, u"", kCancel}, Row{0x119, u"", kCancel},
        Row{0x13C, u"", kCancel}, Row{0x203, u"", kCancel}, Row{0x401, u"", kCancel}));

// Being offline is a flag beside the status code, so its message has its own function and is
// checked apart from the rows.
TEST(StatusTexts, OfflineMessageCarriesU70) {
    EXPECT_EQ(statusmon::offline_message(), u"The printer is offline. (U70)\r\nCheck the printer power and connection.");
}

}  // namespace
