/*
 * Holds the message module loaded for the object's lifetime and looks up its strings by id,
 * returning an empty text when the module, its export, its table or the id is missing.
 */
#include "message_module.h"

#include "host/codepage.h"
#include "host/paths.h"
#include "host/window/resources.h"

namespace m3::gdrv {

MessageModule::MessageModule() : module_(host::load_module(host::driver_directory() + u"R4ZDUC2K.DLL")) {}

MessageModule::~MessageModule() {
    if (module_ != nullptr) {
        host::free_module(module_);
    }
}

std::u16string MessageModule::string(int id) const {
    // The module's string table through its one export: a string needs no window system.
    if (module_ == nullptr) {
        return {};
    }
    auto table_of = host::find_export_as<host::win::GetResourceTableFn>(module_, host::win::kResourceTableExport);
    const host::win::ResourceTable* table = table_of != nullptr ? table_of() : nullptr;
    if (table == nullptr) {
        return {};
    }
    // The first entry with this id and a non-null text wins. The result is a converted copy, so it
    // stays valid after the destructor frees the module.
    for (std::uint32_t i = 0; i < table->string_count; ++i) {
        if (table->strings[i].id == id && table->strings[i].text != nullptr) {
            return host::ansi_to_utf16(table->strings[i].text);
        }
    }
    return {};
}

}  // namespace m3::gdrv
