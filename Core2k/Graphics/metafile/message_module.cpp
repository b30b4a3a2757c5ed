#include "message_module.h"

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
    return module_ != nullptr ? host::win::load_string_w(module_, id) : std::u16string();
}

}  // namespace m3::gdrv
