#pragma once
// What the model's specification library tells the adjustment dialog: which control
// groups it offers and the colour-balance palette.
#include <optional>
#include <vector>

#include "common/color_param.h"
#include "common/gui_setting.h"
#include "host/modules.h"

namespace m3::cmd::preview {

struct ModelChoices {
    std::optional<GUISetting> gui;  // nullopt: every group hidden
    std::vector<ColorParam> palette;
};

// Asks a bound specification library; nothing from a null handle or a failed call.
ModelChoices ask_model(host::ModuleHandle spec_library);
// Loads the specification library beside the command library `own_module`, asks it and
// releases it again.
ModelChoices load_model_choices(host::ModuleHandle own_module);

}  // namespace m3::cmd::preview
