// Every text of the settings pages, by resource identifier. Compiled into the resource
// module, where the texts join its string table, and into the user-interface core
// stand-in, which serves them to the pages.
#include <string_view>

#if defined(M3KVRC_REGISTER_PAGES)
#include "outside/M3KVRC32/registry.h"
#endif

// Keeps each identifier and its text once, in a macro list that is expanded with a different X for
// each use. One expansion fills kTexts, which page_string searches; with M3KVRC_REGISTER_PAGES
// defined, another fills a registration for the resource module, so both tables hold the same
// pairs. A new entry needs a backslash on the line before it, and its identifier must be unique,
// since the search stops at the first match.
#define M3_PAGE_STRINGS(X) \
    X(20000, "1 page per sheet") \
    X(20001, "2 pages per sheet") \
    X(20002, "4 pages per sheet") \
    X(20003, "8 pages per sheet") \
    X(20004, "16 pages per sheet") \
    X(20010, "Left to right") \
    X(20011, "Right to left") \
    X(20014, "Across, then down") \
    X(20015, "Down, then across") \
    X(20016, "Across from the right") \
    X(20017, "Down from the right") \
    X(20020, "Off") \
    X(20021, "Standard") \
    X(20022, "Strongest local tone") \
    X(20023, "Vivid colours") \
    X(20024, "Night shots") \
    X(20030, "No effect") \
    X(20031, "Mauve-grey") \
    X(20032, "Blue-grey") \
    X(20033, "Sepia") \
    X(20034, "Warmer") \
    X(20035, "Cooler") \
    X(20036, "Brighter with soft focus") \
    X(20037, "Canvas") \
    X(20038, "Watercolour") \
    X(20039, "Laid paper") \
    X(20040, "Magnified centre") \
    X(20041, "Shrunk centre") \
    X(20050, "No preview") \
    X(20051, "Preview the first page") \
    X(20052, "Preview every page") \
    X(20060, "Vivid tone:") \
    X(20061, "Effect:") \
    X(20062, "Brightness:") \
    X(20063, "Saturation:") \
    X(20064, "Contrast:") \
    X(20065, "Sharpness:") \
    X(20066, "Colour balance") \
    X(20067, "Auto white balance on") \
    X(20068, "Auto white balance off") \
    X(20069, "Noise reduction on") \
    X(20070, "Noise reduction off") \
    X(21000, "The size of the page your program lays out.") \
    X(21001, "The paper loaded in the printer.") \
    X(21002, "Keep the page's proportions when it is printed on other paper.") \
    X(21003, "The kind of paper loaded.") \
    X(21004, "Print quality.") \
    X(21005, "Print the page upright.") \
    X(21006, "Print the page sideways.") \
    X(21007, "How many copies to print.") \
    X(21008, "Print each copy whole before the next.") \
    X(21009, "Print the last page first.") \
    X(21010, "Print in colour.") \
    X(21011, "Print in shades of grey.") \
    X(21012, "Leave a white border around the picture.") \
    X(21013, "Print to the edges of the paper.") \
    X(21020, "How many pages go on one sheet.") \
    X(21021, "The order of the pages on a sheet.") \
    X(21022, "Draw a line around each page on a sheet.") \
    X(21030, "Automatic corrections for the kind of picture") \
    X(21031, "Makes the picture lighter or darker") \
    X(21032, "Makes the colours stronger or paler") \
    X(21033, "Makes the difference between light and dark greater or smaller") \
    X(21034, "Sharpens the edges in the picture") \
    X(21035, "Click a cell to shift the colour balance") \
    X(21036, "An effect for the whole picture") \
    X(21037, "Lets the printer correct the white balance") \
    X(21038, "Smooths the grain of the picture") \
    X(21039, "Show each page on screen before it prints.") \
    X(21040, "Goes back to the default colour settings") \
    X(21050, "Show the printer's status.") \
    X(21051, "Clean the print head and check the printer.") \
    X(21052, "Open the printer's home page.") \
    X(22000, "Shows whether the printer is ready, printing or needs attention.") \
    X(22001, "Cleaning and checks that keep prints looking their best.") \
    X(22002, "Drivers, manuals and news about your printer.") \
    X(23000, "File") \
    X(23001, "Version") \
    X(23002, "Date") \
    X(24000, "Enter a number of copies from %d to %d.")

namespace rc32 {

// Repeats the declaration in page_resources.h, which is not included here, so compiling this file
// does not compare the two: a change to the signature has to be made in both.
std::string_view page_string(int id);

namespace {

// The pointer refers to a string literal, which lives as long as the program, so an entry owns
// nothing and views of it stay valid.
struct Text {
    int id;
    const char* text;
};

// Brings its own comma because the list has no separators: X(20020, "Off") becomes {20020, "Off"},
// and a braced list allows the comma after the last entry.
#define M3_TEXT(id, text) {id, text},
constexpr Text kTexts[] = {M3_PAGE_STRINGS(M3_TEXT)};
#undef M3_TEXT

#if defined(M3KVRC_REGISTER_PAGES)
#define M3_STRING(id, text) host::win::ResourceString{id, text},
// The first braces are the dialogs, left empty because this registration brings texts alone.
const m3kvrc::Registration kPageStrings{{}, {M3_PAGE_STRINGS(M3_STRING)}};
#undef M3_STRING
#endif

}  // namespace

// Compares identifiers one by one, as they have gaps (20010 follows 20004) and cannot serve as an
// index. An unknown identifier gives an empty view. Text comes back as stored: 24000 still holds
// its two %d, which the caller has to fill with the lower and then the upper limit.
std::string_view page_string(int id) {
    for (const Text& t : kTexts) {
        if (t.id == id) return t.text;
    }
    return {};
}

}  // namespace rc32
