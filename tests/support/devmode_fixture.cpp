/*
 * Fills a zeroed settings record by hand, so whatever is not assigned stays 0. Tests take the
 * returned copy and change single fields.
 */
#include "support/devmode_fixture.h"

namespace m3test {

m3::DriverDevmode postcard_devmode() {
    m3::DriverDevmode dm{};
    auto& pub = dm.Public;
    pub.dmSpecVersion = 0x401;
    pub.dmSize = m3::kPublicDevmodeSize;
    pub.dmDriverExtra = m3::kPrivateDevmodeSize;
    // One flag for each of the eight settings assigned below; a setting added there needs its flag
    // here.
    pub.dmFields = m3::kDmOrientation | m3::kDmPaperSize | m3::kDmScale | m3::kDmCopies | m3::kDmPrintQuality |
                   m3::kDmColor | m3::kDmYResolution | m3::kDmMediaType;
    pub.dmOrientation = m3::kPortrait;
    pub.dmPaperSize = 43;
    pub.dmScale = 100;
    pub.dmCopies = 1;
    pub.dmPrintQuality = 300;
    pub.dmYResolution = 300;
    pub.dmColor = m3::kColor;
    pub.dmMediaType = m3::kMediaPlain;
    dm.Private.OutputPaperSize = 43;
    dm.Private.Frame = 0;
    return dm;
}

}  // namespace m3test
