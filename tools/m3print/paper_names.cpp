/*
 * Gives each paper of a list one distinct name built from its size. standard_paper_names turns the
 * paper upright, looks for a free entry of the standard table, and otherwise joins name_part and
 * size_text into a custom_ name, numbering it until it is unused. The set of taken names carries
 * over from paper to paper, so the input order decides which paper gets a standard name.
 */
#include "paper_names.h"

#include <cmath>
#include <cstdio>
#include <set>

namespace m3print {
namespace {

struct StandardSize {
    const char* name;
    double width_mm;
    double height_mm;
};

// Portrait sizes, the short side first.
constexpr StandardSize kStandardSizes[] = {
    {"jpn_hagaki_100x148mm", 100, 148},       {"na_index-4x6_4x6in", 101.6, 152.4},
    {"oe_photo-l_3.5x5in", 88.9, 127},        {"na_index-3x5_3x5in", 76.2, 127},
    {"na_5x7_5x7in", 127, 177.8},             {"na_govt-letter_8x10in", 203.2, 254},
    {"jpn_oufuku_148x200mm", 148, 200},       {"iso_a6_105x148mm", 105, 148},
    {"iso_a5_148x210mm", 148, 210},           {"iso_a4_210x297mm", 210, 297},
    {"na_letter_8.5x11in", 215.9, 279.4},     {"na_legal_8.5x14in", 215.9, 355.6},
};

// Sizes in the model file are whole dots; a millimetre covers the rounding.
constexpr double kToleranceMm = 1.0;

// Both sides must be within the tolerance. The table's entries lie further apart than twice that,
// so a paper matches one entry at most.
bool same_size(double w, double h, const StandardSize& s) {
    return std::fabs(w - s.width_mm) <= kToleranceMm && std::fabs(h - s.height_mm) <= kToleranceMm;
}

// "4", "3.5", "54": at most two decimals, no trailing zeros.
std::string number_text(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    // Two decimals leave a point that stops the stripping of zeros: 100.00 becomes 100, not 1, and
    // 3.50 becomes 3.5.
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

// Inches when both sides are whole quarter inches, else whole millimetres.
std::string size_text(double w, double h) {
    // The distance to the nearest quarter inch is measured in millimetres and may be up to 0.3.
    // 101.6 mm is 16 quarters, so 4 inches; 54 mm is about 8.5 quarters, over 3 mm off, so
    // millimetres are used.
    auto quarter_inches = [](double mm) {
        const double quarters = mm / 25.4 * 4;
        return std::fabs(quarters - std::round(quarters)) * 25.4 / 4 <= 0.3;
    };
    if (quarter_inches(w) && quarter_inches(h)) {
        return number_text(std::round(w / 25.4 * 4) / 4) + "x" + number_text(std::round(h / 25.4 * 4) / 4) + "in";
    }
    return number_text(std::round(w)) + "x" + number_text(std::round(h)) + "mm";
}

// "Credit card size 54 x 86 mm" gives "credit-card-size": the words before the size.
std::string name_part(std::string_view model_name) {
    std::string out;
    bool first_word = true;
    std::size_t i = 0;
    while (i < model_name.size()) {
        while (i < model_name.size() && model_name[i] == ' ') ++i;
        std::size_t end = i;
        while (end < model_name.size() && model_name[end] != ' ') ++end;
        const std::string_view word = model_name.substr(i, end - i);
        if (word.empty()) break;
        const bool starts_with_digit = word[0] >= '0' && word[0] <= '9';
        // A leading number counts as part of the name, so "10 x 15 cm" gives "10-x", while a later
        // one starts the size.
        if (starts_with_digit && !first_word) break;
        if (word[0] == '(') break;
        if (!out.empty()) out += '-';
        for (char c : word) {
            const bool alnum = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
            if (c >= 'A' && c <= 'Z') out += static_cast<char>(c - 'A' + 'a');
            else out += alnum ? c : '-';
        }
        first_word = false;
        i = end;
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    // An empty name, or one that opens with a parenthesis, leaves no words.
    return out.empty() ? std::string("paper") : out;
}

}  // namespace

std::vector<std::string> standard_paper_names(const std::vector<PaperSize>& papers) {
    std::vector<std::string> names;
    std::set<std::string> taken;
    for (const PaperSize& paper : papers) {
        const double w = std::min(paper.width_mm, paper.height_mm);
        const double h = std::max(paper.width_mm, paper.height_mm);
        std::string name;
        for (const StandardSize& s : kStandardSizes) {
            if (same_size(w, h, s) && !taken.contains(s.name)) {
                name = s.name;
                break;
            }
        }
        if (name.empty()) {
            name = "custom_" + name_part(paper.model_name) + "_" + size_text(w, h);
            // The number goes before the size: a second 54 x 86 mm paper named "Credit card size"
            // becomes custom_credit-card-size-2_54x86mm.
            for (int n = 2; taken.contains(name); ++n) {
                name = "custom_" + name_part(paper.model_name) + "-" + std::to_string(n) + "_" + size_text(w, h);
            }
        }
        taken.insert(name);
        names.push_back(std::move(name));
    }
    return names;
}

}  // namespace m3print
