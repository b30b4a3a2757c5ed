#pragma once
// The module-name table: role number to file-name format, "%s" being the model prefix.
//
//   0 "%sKVGC2K.DLL"  graphics driver        6, 7   no name (the lookup fails)
//   1 "%sKVUC2K.DLL"  user-interface core    8      "%sKV.HLP"   help file
//   2 "%sKVUI2K.DLL"  settings pages         9      "%sKV2K.INI"
//   3 "%sKVRC32.DLL"  resource module        10     "%sKVCMD.dll" command library
//   4 "%sKVCA.DLL"    image library          above 10: success, no name
//   5 "%sKVEM.DLL"
//
// The specification library's own name, "%sKVSPEC.DLL", takes its prefix from the
// caller's file name instead of the model file.
#include <optional>
#include <string>
#include <string_view>

#include "host/modules.h"

namespace m3 {

enum class ModuleRole : int {
    GraphicsDriver = 0,
    UserInterfaceCore = 1,
    SettingsPages = 2,
    Resources = 3,
    ImageLibrary = 4,
    Em = 5,
    HelpFile = 8,
    Ini = 9,
    CommandLibrary = 10,
};

// The file name of a role with the given prefix: nullopt when the lookup fails (roles
// 6, 7 and negative ones), an empty name for roles above 10.
std::optional<std::u16string> format_module_name(int role, std::u16string_view prefix);
inline std::optional<std::u16string> format_module_name(ModuleRole role, std::u16string_view prefix) {
    return format_module_name(static_cast<int>(role), prefix);
}

// "%sKVSPEC.DLL" with the prefix taken from a module's full path: the two characters
// after its last backslash. nullopt for a path without a backslash or too short a name.
std::optional<std::u16string> spec_library_name(std::u16string_view own_path);

// The model prefix the bound specification library reports (PrinterID of its
// DriverSetting), converted from the ANSI code page. With no library bound this shows
// the message box "hSpecDll is NULL" and fails; a library that does not answer fails.
std::optional<std::u16string> model_prefix(host::ModuleHandle spec_library);

// format_module_name with the prefix of model_prefix.
std::optional<std::u16string> lookup_module_name(int role, host::ModuleHandle spec_library);

}  // namespace m3
