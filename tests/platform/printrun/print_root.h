#pragma once
// A host root with the graphics driver, the model specification library and its model
// file, the command and image libraries (or no command library) and one printer, "M3
// Photo", whose port is the file C:\out\photo.prn.
#include <optional>
#include <string>
#include <vector>

#include "support/devmode_fixture.h"
#include "common/driver_devmode.h"
#include "engine/engine_types.h"
#include "support/temp_root.h"

namespace m3test {

// The job settings record as the model's defaults leave it (postcard, 300 dpi).

// Papers with round page sizes at 300 dpi: code 11 a page of 2000 x 3008 pixels, and
// code 261 the same turned, which a landscape job sees as 2000 x 3008 again.
inline constexpr std::int16_t kPortraitPaper = 11;
inline constexpr std::int16_t kTurnedPaper = 261;
m3::DriverDevmode round_devmode(std::int16_t paper, std::int16_t orientation);

class PrintRoot : public TempRoot {
public:
    // `printer_data` adds lines to the printer's section ("PriorMode = binary:00").
    explicit PrintRoot(bool with_command_library = true, const std::string& printer_data = {});
    ~PrintRoot();

    static constexpr const char16_t* kPrinter = u"M3 Photo";
    // What reached the port, or nullopt when nothing was delivered there.
    std::optional<std::string> port_contents() const;
    // Job files left in the spool directory.
    std::vector<std::string> spool_files() const;
};

// Bands as the driver received them after playback, and the page pixel they show.
struct CapturedBand {
    EngPoint origin{};
    EngSize size{};
    std::vector<std::uint8_t> pixels;  // rows of 3 x width bytes
};
struct BandCapture {
    std::vector<std::vector<CapturedBand>> pages;
    void take(int page, EngPoint origin, const SURFOBJ& band);
    // The colour (0x00BBGGRR) of a page pixel in the band of `page` that holds it; the
    // first band wins where bands overlap. nullopt when no band covers it.
    std::optional<std::uint32_t> pixel(int page, int x, int y) const;
};

}  // namespace m3test
