#pragma once
// Preview scripts: the preview driven without a person, for tests and for pictures of
// the dialogs. One command a line; "#" starts a comment.
//
//   adjust                   open the adjustment dialog
//   vivid-tone N | effect N  choose a combo item
//   brightness V | saturation V | contrast V | edge V   move a slider to a setting
//   white on|off | noise on|off                          set a check box
//   cell N                   click palette cell N (0..80, along the rows)
//   default                  the Default button
//   ok | cancel              close the adjustment dialog when it is open, else the preview
//
// A script is one showing of the preview and must close it last; every page that shows
// the preview runs it again.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cmdlib/preview/session.h"
#include "host/result.h"

namespace m3::cmd::preview {

enum class StepKind { Adjust, VividTone, Effect, Slider, Check, Cell, Default, Ok, Cancel };

struct ScriptStep {
    StepKind kind;
    int value = 0;           // item, setting, cell, or 1/0 for a check box
    Slider slider = Slider::Brightness;
    preview::Check check = preview::Check::White;
    int line = 0;
};

// Errors name the line and what is wrong with it.
host::Result<std::vector<ScriptStep>> parse_script(std::string_view text);

enum class Shown { Preview, Adjustment };

// Called each time a dialog comes up, and again after each step that changed what it
// shows: the dialog, the session, and the adjustment while that dialog is open.
using ShownObserver = std::function<void(Shown, const PreviewSession&, const Adjustment*)>;

// Plays the steps on a session; answers the preview's result (accepted or cancelled).
// The session's settings are written back only on OK.
std::int32_t play_script(const std::vector<ScriptStep>& steps, PreviewSession& session,
                         const ModelChoices& model, CommandLibrary& library, const ShownObserver& shown = {});

}  // namespace m3::cmd::preview
