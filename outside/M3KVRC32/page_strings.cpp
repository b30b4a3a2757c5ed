// Every text of the settings pages, by resource identifier.
#include "page_resources.h"

namespace rc32 {
namespace {

struct Text {
    int id;
    const char* text;
};

constexpr Text kTexts[] = {
    {20000, "1 page per sheet"}, {20001, "2 pages per sheet"}, {20002, "4 pages per sheet"},
    {20003, "8 pages per sheet"}, {20004, "16 pages per sheet"},
    {20010, "Left to right"}, {20011, "Right to left"},
    {20014, "Across, then down"}, {20015, "Down, then across"}, {20016, "Across from the right"},
    {20017, "Down from the right"},
    {20020, "Off"}, {20021, "Natural"}, {20022, "Vivid"}, {20023, "Portrait"}, {20024, "Landscape"},
    {20030, "None"}, {20031, "Black and white"}, {20032, "Sepia"}, {20033, "Warm"}, {20034, "Cool"},
    {20035, "Soft"}, {20036, "Sharp"}, {20037, "Old photo"}, {20038, "Pastel"}, {20039, "Poster"},
    {20040, "Negative"}, {20041, "Vintage"},
    {20050, "No preview"}, {20051, "Preview the first page"}, {20052, "Preview every page"},
    {20060, "Vivid tone:"}, {20061, "Effect:"}, {20062, "Brightness:"}, {20063, "Saturation:"},
    {20064, "Contrast:"}, {20065, "Sharpness:"}, {20066, "Colour balance"}, {20067, "Auto white balance on"},
    {20068, "Auto white balance off"}, {20069, "Noise reduction on"}, {20070, "Noise reduction off"},
    {21000, "The size of the page your program lays out."},
    {21001, "The paper loaded in the printer."},
    {21002, "Keep the page's proportions when it is printed on other paper."},
    {21003, "The kind of paper loaded."}, {21004, "Print quality."},
    {21005, "Print the page upright."}, {21006, "Print the page sideways."},
    {21007, "How many copies to print."}, {21008, "Print each copy whole before the next."},
    {21009, "Print the last page first."}, {21010, "Print in colour."}, {21011, "Print in shades of grey."},
    {21012, "Leave a white border around the picture."}, {21013, "Print to the edges of the paper."},
    {21020, "How many pages go on one sheet."}, {21021, "The order of the pages on a sheet."},
    {21022, "Draw a line around each page on a sheet."},
    {21030, "Automatic correction of the picture's colours."}, {21031, "Make the picture lighter or darker."},
    {21032, "Make the colours stronger or weaker."}, {21033, "Make the difference between light and dark larger or smaller."},
    {21034, "Sharpen the edges in the picture."}, {21035, "Shift the colours towards one tone; click a cell."},
    {21036, "A special effect for the whole picture."}, {21037, "Let the printer correct the white balance."},
    {21038, "Reduce noise in dark areas."}, {21039, "Show each page on screen before it prints."},
    {21040, "Put every colour setting back to the model's defaults."},
    {21050, "Show the printer's status."}, {21051, "Clean the print head and check the printer."},
    {21052, "Open the printer's home page."},
    {22000, "Shows whether the printer is ready, printing or needs attention."},
    {22001, "Cleaning and checks that keep prints looking their best."},
    {22002, "Drivers, manuals and news about your printer."},
    {23000, "File"}, {23001, "Version"}, {23002, "Date"},
    {24000, "Enter a number of copies from %d to %d."},
};

}  // namespace

std::string_view page_string(int id) {
    for (const Text& t : kTexts) {
        if (t.id == id) return t.text;
    }
    return {};
}

}  // namespace rc32
