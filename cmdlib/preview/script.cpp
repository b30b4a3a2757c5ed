/*
 * Parses a preview script into steps and plays them on a session in place of the dialogs. Parsing
 * does all the checking: words, arguments, ranges and the order in which the dialogs open and
 * close, so that a script with a mistake is refused before anything is played. Playing then
 * follows the same two levels, with an optional Adjustment standing for the open adjustment
 * dialog, and tells the observer whenever a dialog comes up or changes. The run ends through the
 * session's finish, which gives the result.
 */
#include "cmdlib/preview/script.h"

#include <charconv>
#include <optional>

namespace m3::cmd::preview {
namespace {

// The slider field counts only for StepKind::Slider; the other entries keep the default, which
// nothing reads.
struct Word {
    std::string_view name;
    StepKind kind;
    bool takes_number;
    Slider slider = Slider::Brightness;
};

constexpr Word kWords[] = {
    {"adjust", StepKind::Adjust, false},
    {"vivid-tone", StepKind::VividTone, true},
    {"effect", StepKind::Effect, true},
    {"brightness", StepKind::Slider, true, Slider::Brightness},
    {"saturation", StepKind::Slider, true, Slider::Saturation},
    {"contrast", StepKind::Slider, true, Slider::Contrast},
    {"edge", StepKind::Slider, true, Slider::Edge},
    {"white", StepKind::Check, false},
    {"noise", StepKind::Check, false},
    {"cell", StepKind::Cell, true},
    {"default", StepKind::Default, false},
    {"ok", StepKind::Ok, false},
    {"cancel", StepKind::Cancel, false},
};

// Carriage return is among the trimmed characters, so lines ending in CR LF parse like those
// ending in LF. A blank line gives an empty view.
std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// The whole text must be a number that fits an int: "-5" is accepted, while "12x", "+5" and an
// empty text are not.
std::optional<int> number(std::string_view s) {
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return v;
}

host::Error line_error(int line, const std::string& what) {
    return host::Error{"preview script line " + std::to_string(line) + ": " + what};
}

// The range a setting may take in the script.
bool in_range(const ScriptStep& s) {
    switch (s.kind) {
        case StepKind::VividTone: return s.value >= 0 && s.value < kVividToneItems;
        case StepKind::Effect: return s.value >= 0 && s.value < kEffectItems;
        case StepKind::Cell: return s.value >= 0 && s.value < kPaletteCells;
        case StepKind::Slider: {
            // Apart from edge, sliders are written in the script as signed settings around zero,
            // but the range is given in positions. A brightness of -20 is checked as position 108;
            // an edge value is checked as it stands.
            const int position = s.slider == Slider::Edge ? s.value : s.value + 128;
            const SliderRange r = slider_range(s.slider);
            return position >= r.low && position <= r.high;
        }
        default: return true;
    }
}

}  // namespace

// Stops at the first error. Two flags follow the dialogs: adjusting while the adjustment dialog is
// open, and closed once the preview itself has been closed.
host::Result<std::vector<ScriptStep>> parse_script(std::string_view text) {
    std::vector<ScriptStep> steps;
    bool adjusting = false;
    bool closed = false;
    int line_number = 0;
    while (!text.empty()) {
        ++line_number;
        const auto end = text.find('\n');
        // Without a further newline, end is npos and the rest of the text is taken as the last
        // line. The search for "#" below relies on the same rule when a line has no comment.
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        line = trim(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        const auto space = line.find_first_of(" \t");
        const std::string_view name = line.substr(0, space);
        const std::string_view rest = space == std::string_view::npos ? std::string_view{} : trim(line.substr(space));
        const Word* word = nullptr;
        for (const Word& w : kWords) {
            if (w.name == name) word = &w;
        }
        if (word == nullptr) {
            return line_error(line_number, "unknown command \"" + std::string(name) + "\"");
        }
        // Blank lines and comments never get this far, so they may still follow the closing
        // command.
        if (closed) {
            return line_error(line_number, "the preview is already closed");
        }
        ScriptStep step{word->kind, 0, word->slider, Check::White, line_number};
        if (word->kind == StepKind::Check) {
            // Both check boxes share one step kind in the table, so the name decides which is
            // meant.
            step.check = name == "white" ? Check::White : Check::Noise;
            if (rest != "on" && rest != "off") {
                return line_error(line_number, std::string(name) + " takes on or off");
            }
            step.value = rest == "on" ? 1 : 0;
        } else if (word->takes_number) {
            // A missing argument leaves rest empty, which number refuses, so it gets the same
            // message as a malformed one.
            const auto v = number(rest);
            if (!v) {
                return line_error(line_number, std::string(name) + " takes a whole number");
            }
            step.value = *v;
            if (!in_range(step)) {
                return line_error(line_number, std::string(name) + " " + std::string(rest) + " is out of range");
            }
        } else if (!rest.empty()) {
            return line_error(line_number, std::string(name) + " takes nothing after it");
        }
        const bool adjustment_only = step.kind != StepKind::Adjust && step.kind != StepKind::Ok &&
                                     step.kind != StepKind::Cancel;
        if (adjustment_only && !adjusting) {
            return line_error(line_number, std::string(name) + " needs the adjustment dialog open (adjust first)");
        }
        if (step.kind == StepKind::Adjust) {
            if (adjusting) return line_error(line_number, "the adjustment dialog is already open");
            adjusting = true;
        } else if (step.kind == StepKind::Ok || step.kind == StepKind::Cancel) {
            // closed must be read from adjusting before that is cleared. In "adjust, ok, ok" the
            // first ok only closes the adjustment dialog and the second closes the preview.
            closed = !adjusting;
            adjusting = false;
        }
        steps.push_back(step);
    }
    // An empty script also ends here, as does one that closes only the adjustment dialog.
    if (!closed) {
        return host::Error{"preview script: it must end by closing the preview with ok or cancel"};
    }
    return steps;
}

// Steps that need the adjustment dialog do nothing while it is not open, since each case tests the
// optional first. The observer may be empty.
std::int32_t play_script(const std::vector<ScriptStep>& steps, PreviewSession& session, const ModelChoices& model,
                         CommandLibrary& library, const ShownObserver& shown) {
    const auto show = [&](Shown which, const Adjustment* a) {
        if (shown) shown(which, session, a);
    };
    show(Shown::Preview, nullptr);
    std::optional<Adjustment> adjustment;
    for (const ScriptStep& s : steps) {
        bool redraw = false;
        switch (s.kind) {
            case StepKind::Adjust:
                // Adjust while an adjustment is already open would replace it and lose its edits;
                // parse_script refuses such a script.
                adjustment.emplace(session.adjust(model));
                show(Shown::Adjustment, &*adjustment);
                continue;
            case StepKind::Ok:
            case StepKind::Cancel:
                if (adjustment) {
                    // The edits must reach the session before the adjustment is destroyed. The
                    // preview is shown again after Cancel too, with its settings unchanged.
                    if (s.kind == StepKind::Ok) session.accept(*adjustment);
                    adjustment.reset();
                    show(Shown::Preview, nullptr);
                    continue;
                }
                // With no adjustment open, ok or cancel closes the preview, and any steps left are
                // not played.
                return session.finish(s.kind == StepKind::Ok, library);
            case StepKind::VividTone: redraw = adjustment && adjustment->choose_vivid_tone(s.value); break;
            case StepKind::Effect: redraw = adjustment && adjustment->choose_effect(s.value); break;
            case StepKind::Slider:
                // The cast keeps only values from -128 to 127; 200 would turn into -56. Steps
                // built without parse_script must keep to that span themselves.
                redraw = adjustment && adjustment->move_slider(s.slider, slider_position(s.slider, static_cast<std::int8_t>(s.value)));
                break;
            case StepKind::Check: redraw = adjustment && adjustment->set_check(s.check, s.value != 0); break;
            case StepKind::Cell: redraw = adjustment && adjustment->pick_cell(s.value); break;
            case StepKind::Default: redraw = adjustment && adjustment->restore_defaults(); break;
        }
        if (redraw) show(Shown::Adjustment, &*adjustment);
    }
    // A parsed script always closes the preview; steps that do not are cancelled.
    return session.finish(false, library);
}

}  // namespace m3::cmd::preview
