#include "settings_script.h"

#include <charconv>
#include <sstream>

#include "host/ascii_case.h"

namespace m3settings {
namespace {

// Accepts a whole string that is one decimal int, such as "12" or "-5". An empty string, "12x",
// "+5" and numbers too large for an int give no value.
std::optional<int> number(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A step's name and the exact number of values it takes; the last value may contain blanks.
struct Verb {
    const char* name;
    std::size_t arguments;
};

// A verb added here also needs a branch in run_script, where a verb with two values that is
// neither "type" nor "choose" is carried out as a slide.
constexpr Verb kVerbs[] = {{"page", 1}, {"choose", 2}, {"click", 1}, {"type", 2}, {"slide", 2},
                           {"palette", 1}, {"snapshot", 0}, {"apply", 0}, {"cancel", 0}};

// These names are what the page step is compared with and what goes into the picture file names.
constexpr struct {
    int id;
    const char* name;
} kPages[] = {{100, "Setup"}, {200, "Layout"}, {300, "Color"}, {400, "Utility"}, {500, "About"}};

}  // namespace

const char* page_name(int template_id) {
    for (const auto& p : kPages) {
        if (p.id == template_id) return p.name;
    }
    // An unlisted template still gets a usable name for messages and files.
    return "Page";
}

// Built on the first call and shared from then on. Names are matched exactly, including case, and
// a name says nothing about the page: run_script looks for its identifier on the page in front.
const std::map<std::string, int>& control_names() {
    static const std::map<std::string, int> names = {
        {"paper", 1000}, {"output-paper", 1001}, {"keep-aspect", 1002}, {"media", 1003}, {"quality", 1004},
        {"portrait", 1005}, {"landscape", 1006}, {"copies", 1007}, {"collate", 1009}, {"descending", 1010},
        {"color", 1011}, {"monochrome", 1012}, {"border", 1013}, {"borderless", 1014},
        {"pages-per-sheet", 2000}, {"page-order", 2001}, {"page-border", 2002},
        {"vivid-tone", 3000}, {"brightness", 3001}, {"saturation", 3002}, {"contrast", 3003}, {"sharpness", 3004},
        {"effect", 3005}, {"white-balance", 3006}, {"noise-reduction", 3007}, {"preview", 3008}, {"defaults", 3009},
    };
    return names;
}

host::Result<std::vector<ScriptStep>> parse_script(const std::string& text) {
    std::vector<ScriptStep> steps;
    std::istringstream in(text);
    std::string line;
    int number_of_line = 0;
    while (std::getline(in, line)) {
        ++number_of_line;
        // A '#' starts a comment anywhere in the line, so the text of a type step can't contain
        // one.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        ScriptStep step{number_of_line, {}, {}};
        // Blank lines and pure comments are dropped but have already been counted, so messages
        // give the line as an editor shows it.
        if (!(words >> step.verb)) continue;
        const Verb* verb = nullptr;
        for (const Verb& v : kVerbs) {
            if (step.verb == v.name) verb = &v;
        }
        if (verb == nullptr) {
            return host::Error{"script line " + std::to_string(number_of_line) + ": unknown step \"" + step.verb + "\""};
        }
        // Every value but the last is a single word. "type copies 2 3" gives "copies" here and
        // leaves "2 3" for the last value.
        for (std::string word; step.arguments.size() + 1 < verb->arguments && words >> word;) step.arguments.push_back(word);
        if (verb->arguments > 0) {
            // The last argument takes the rest of the line (a text may hold blanks).
            std::string rest;
            std::getline(words >> std::ws, rest);
            while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\r')) rest.pop_back();
            // An empty last value is not stored, so "type copies" fails the count below; a script
            // can't type an empty text.
            if (!rest.empty()) step.arguments.push_back(rest);
        } else if (std::string extra; words >> extra) {
            return host::Error{"script line " + std::to_string(number_of_line) + ": \"" + step.verb + "\" takes no value"};
        }
        if (step.arguments.size() != verb->arguments) {
            return host::Error{"script line " + std::to_string(number_of_line) + ": \"" + step.verb + "\" takes " +
                               std::to_string(verb->arguments) + " value(s)"};
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

// Stops at the first step that fails; the steps before it keep their effect on the sheet.
host::Status run_script(uc2k::SettingsSheet& sheet, const std::vector<ScriptStep>& steps,
                        const std::function<host::Status(uc2k::SettingsSheet&)>& snapshot) {
    for (const ScriptStep& step : steps) {
        auto fail = [&](const std::string& why) {
            return host::Error{"script line " + std::to_string(step.line) + ": " + why};
        };
        if (step.verb == "page") {
            bool found = false;
            for (std::size_t i = 0; i < sheet.page_count(); ++i) {
                // Page names are compared without regard to case, unlike the names of controls.
                if (host::equal_ignoring_ascii_case(std::string_view(page_name(sheet.page(i).template_id())), std::string_view(step.arguments[0]))) {
                    sheet.select(i);
                    found = true;
                }
            }
            if (!found) return fail("the sheet has no page \"" + step.arguments[0] + "\"");
            continue;
        }
        // The steps without values come before the control lookup, since they have no first
        // argument to read.
        if (step.verb == "apply") {
            if (auto status = sheet.apply(); !status) return fail(status.message());
            continue;
        }
        if (step.verb == "cancel") {
            sheet.cancel();
            continue;
        }
        if (step.verb == "snapshot") {
            if (auto status = snapshot(sheet); !status) return fail(status.message());
            continue;
        }
        // Fetched anew for each step, because a page step may have changed which page is in front.
        ui2k::HeadlessDialog& page = sheet.page(sheet.current());
        if (step.verb == "palette") {
            auto cell = number(step.arguments[0]);
            if (!cell || *cell < 0 || *cell > 80) return fail("a palette cell is a number from 0 to 80");
            // The presence of control 3022 is what tells the Color page from the others.
            if (page.control(3022) == nullptr) return fail("the palette is on the Color page");
            sheet.click_palette(page, *cell);
            continue;
        }
        int id = 0;
        // Names come first, then plain identifiers, so "copies" and "1007" reach the same control.
        if (auto named = control_names().find(step.arguments[0]); named != control_names().end()) {
            id = named->second;
        } else if (auto n = number(step.arguments[0])) {
            id = *n;
        } else {
            return fail("unknown control \"" + step.arguments[0] + "\"");
        }
        const ui2k::Control* control = page.control(id);
        if (control == nullptr) {
            return fail("the " + std::string(page_name(page.template_id())) + " page has no control \"" +
                        step.arguments[0] + "\"");
        }
        // A person couldn't work a hidden or disabled control, so the script is refused too. A
        // control that is both is reported as hidden.
        if (!control->visible || !control->enabled) {
            return fail("control \"" + step.arguments[0] + "\" is " + (control->visible ? "disabled" : "hidden"));
        }
        if (step.verb == "click") {
            sheet.click(page, id);
        } else if (step.verb == "type") {
            sheet.type(page, id, std::u16string(step.arguments[1].begin(), step.arguments[1].end()));
        } else {
            auto value = number(step.arguments[1]);
            if (!value) return fail("\"" + step.arguments[1] + "\" is not a number");
            if (step.verb == "choose") {
                // Entries count from 0, so a list of three accepts 0 to 2.
                if (*value < 0 || *value >= static_cast<int>(control->items.size())) {
                    return fail("the list has " + std::to_string(control->items.size()) + " entries");
                }
                sheet.choose(page, id, *value);
            } else {
                // Both ends of the slider's range are allowed, and a value outside is refused, not
                // moved to the nearest end.
                if (*value < control->low || *value > control->high) {
                    return fail("the slider goes from " + std::to_string(control->low) + " to " +
                                std::to_string(control->high));
                }
                sheet.slide(page, id, *value);
            }
        }
    }
    return {};
}

}  // namespace m3settings
