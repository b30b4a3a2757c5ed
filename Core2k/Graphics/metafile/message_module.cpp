#include "message_module.h"

#include "host/paths.h"

namespace m3::gdrv {

MessageModule::MessageModule() : module_(host::load_module(host::driver_directory() + u"R4ZDUC2K.DLL")) {}

MessageModule::~MessageModule() {
    if (module_ != nullptr) {
        host::free_module(module_);
    }
}

std::u16string MessageModule::string(int /*id*/) const { return {}; }

}  // namespace m3::gdrv
