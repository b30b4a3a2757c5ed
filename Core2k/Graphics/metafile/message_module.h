#pragma once
// The message module R4ZDUC2K.DLL in the driver directory, loaded for one message and
// released with this object: its string table holds the file errors' caption and texts.
#include <string>

#include "host/modules.h"

namespace m3::gdrv {

class MessageModule {
public:
    MessageModule();
    ~MessageModule();
    MessageModule(const MessageModule&) = delete;
    MessageModule& operator=(const MessageModule&) = delete;

    bool loaded() const { return module_ != nullptr; }
    // The string with this id, empty when the module has none.
    std::u16string string(int id) const;

private:
    host::ModuleHandle module_ = nullptr;
};

}  // namespace m3::gdrv
