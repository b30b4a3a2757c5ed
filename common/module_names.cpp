/*
 * Builds the file names of a model's companion modules from a role number and a prefix. The prefix
 * is the PrinterID that a loaded specification library reports through its GetDriverSetting
 * export, and lookup_module_name joins the two steps. That library's own name comes from
 * spec_library_name, which needs only the caller's path, so it can be formed before any library is
 * loaded. Nothing here checks that a named file exists.
 */
#include "common/module_names.h"

#include <array>
#include <cstring>

#include "common/driver_setting.h"
#include "host/codepage.h"
#include "host/message_box.h"

namespace m3 {
namespace {

// nullptr: the role has no name and its lookup fails.
constexpr std::array<const char16_t*, 11> kRoleFormats = {
    u"KVGC2K.DLL", u"KVUC2K.DLL", u"KVUI2K.DLL", u"KVRC32.DLL", u"KVCA.DLL", u"KVEM.DLL",
    nullptr,       nullptr,       u"KV.HLP",     u"KV2K.INI",   u"KVCMD.dll",
};

}  // namespace

std::optional<std::u16string> format_module_name(int role, std::u16string_view prefix) {
    if (role < 0) {
        return std::nullopt;
    }
    // A role past the table gives an empty string rather than nullopt, so a caller has to tell
    // three outcomes apart.
    if (role >= static_cast<int>(kRoleFormats.size())) {
        return std::u16string();
    }
    const char16_t* suffix = kRoleFormats[static_cast<std::size_t>(role)];
    if (suffix == nullptr) {
        return std::nullopt;
    }
    return std::u16string(prefix) + suffix;
}

std::optional<std::u16string> spec_library_name(std::u16string_view own_path) {
    const auto slash = own_path.rfind(u'\\');
    // At least two characters must follow the last backslash: "C:\X\AB12.DLL" gives
    // "ABKVSPEC.DLL", while a path without a backslash fails.
    if (slash == std::u16string_view::npos || own_path.size() - slash - 1 < 2) {
        return std::nullopt;
    }
    return std::u16string(own_path.substr(slash + 1, 2)) + u"KVSPEC.DLL";
}

std::optional<std::u16string> model_prefix(host::ModuleHandle spec_library) {
    if (spec_library == nullptr) {
        host::message_box(nullptr, u"hSpecDll is NULL", u"", host::kMbOk);
        return std::nullopt;
    }
    auto get = host::find_export_as<GetDriverSettingFn>(spec_library, "GetDriverSetting");
    if (get == nullptr) {
        return std::nullopt;
    }
    // Without a model file the record holds its defaults (an empty PrinterID), and
    // the names formed from it simply find no module.
    DriverSetting setting{};
    get(&setting);
    // A PrinterID that fills its field has no terminator and strlen would run past it, so the last
    // byte is given up.
    setting.PrinterID[sizeof setting.PrinterID - 1] = '\0';
    return host::ansi_to_utf16(std::string_view(setting.PrinterID, std::strlen(setting.PrinterID)));
}

std::optional<std::u16string> lookup_module_name(int role, host::ModuleHandle spec_library) {
    auto prefix = model_prefix(spec_library);
    if (!prefix) {
        return std::nullopt;
    }
    return format_module_name(role, *prefix);
}

}  // namespace m3
