/*
 * Collects the model's control groups and palette from its specification library, either one
 * already bound or one loaded from own_module's folder for the purpose. A failure on the way
 * leaves the affected part empty and reports no error.
 */
#include "cmdlib/preview/model_choices.h"

#include <string>

#include "cmdlib/preview/palette.h"
#include "common/module_names.h"
#include "host/paths.h"

namespace m3::cmd::preview {

ModelChoices ask_model(host::ModuleHandle spec_library) {
    ModelChoices choices;
    if (const auto get_gui = host::find_export_as<GetGUISettingFn>(spec_library, "GetGUISetting")) {
        GUISetting gui{};
        // The record is taken over only when the call returns 0, so a partly filled one is
        // dropped.
        if (get_gui(&gui) == 0) {
            choices.gui = gui;
        }
    }
    choices.palette = load_palette(spec_library);
    return choices;
}

ModelChoices load_model_choices(host::ModuleHandle own_module) {
    const auto own_path = host::module_file_name(own_module);
    if (!own_path) {
        return {};
    }
    const auto spec_name = spec_library_name(*own_path);
    if (!spec_name) {
        return {};
    }
    const host::PathParts own = host::split_path(*own_path);
    host::ModuleHandle spec = host::load_module(own.drive + own.directory + *spec_name);
    if (spec == nullptr) {
        return {};
    }
    ModelChoices choices = ask_model(spec);
    host::free_module(spec);
    return choices;
}

}  // namespace m3::cmd::preview
