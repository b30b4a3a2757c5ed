#pragma once
// A host root with the graphics driver, the model specification library and its model
// file, a command library (the real one with the image library, the fake one or none)
// and a spooler printer whose port is a file, plus the spooler job the engine would open
// for a document.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Core2k/Graphics/ddi.h"
#include "host/modules.h"
#include "spooler/spooler.h"
#include "support/temp_root.h"

namespace m3test {

enum class CommandLibrary { Real, Fake, Absent };

// The model file of the source tree with some of its lines replaced ("Key=" prefix).
std::string model_file(const std::vector<std::string>& replaced_lines = {});

// Paper lines that give round page sizes at 300 dpi: code 1 an image of 2000 x 3000
// dots at (100, 50); code 11 an image of 2000 x 3008 at (0, 0); code 261 the same
// turned (3008 x 2000), which a landscape job sees as 2000 x 3008.
extern const std::vector<std::string> kRoundPapers;

class DriverRoot : public TempRoot {
public:
    explicit DriverRoot(CommandLibrary command = CommandLibrary::Fake, std::string_view model = {},
                        std::string_view printer_data = {});
    ~DriverRoot();

    // DrvEnableDriver of the installed module.
    DrvEnableDriverFn enable_driver() const;
    DrvDisableDriverFn disable_driver() const;
    host::ModuleHandle driver() const { return driver_; }

    std::uintptr_t printer() const { return static_cast<std::uintptr_t>(printer_); }
    // Opens the spooler job for a document (the printer's default datatype when none is
    // given); 0 on failure.
    std::uint32_t start_job(const std::u16string& document = u"photo", const std::u16string& datatype = {});
    // Ends the spooler job (delivery to the port) and returns what reached the port.
    std::string finish_job();
    std::string port_contents() const;

    // The fake command library's log, and a control call into it.
    std::string fake_log() const;
    void fake_control(int what, std::uint32_t value, const char* text = nullptr) const;

private:
    host::ModuleHandle driver_ = nullptr;
    host::ModuleHandle fake_ = nullptr;
    spooler::PrinterHandle printer_ = spooler::PrinterHandle::None;
};

}  // namespace m3test
