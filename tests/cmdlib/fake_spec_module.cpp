// A stand-in for the model specification library in the command library's binding
// tests. Its GetDriverSetting reports the PrinterID written in "PRINTERID.TXT" beside
// the module (default "M3"); the text "FAIL" makes it fail without filling the record.
#include <algorithm>
#include <cstring>
#include <string>

#include "common/driver_setting.h"
#include "host/api.h"
#include "host/modules.h"
#include "host/paths.h"

M3_EXPORT int GetDriverSetting(m3::DriverSetting* setting) {
    if (setting == nullptr) {
        return -1;
    }
    std::string id = "M3";
    if (auto own = host::module_file_name(host::own_module())) {
        const host::PathParts parts = host::split_path(*own);
        if (auto text = host::read_file(parts.drive + parts.directory + u"PRINTERID.TXT")) {
            id.assign(text->begin(), text->end());
        }
    }
    if (id == "FAIL") {
        return -1;
    }
    *setting = m3::DriverSetting{};
    std::memcpy(setting->PrinterID, id.data(), std::min(id.size(), sizeof setting->PrinterID - 1));
    return 0;
}
