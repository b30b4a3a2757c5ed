#pragma once
// A photo placed on the printable page: turned a quarter when its orientation differs
// from the page's, then filling the page (cropped about its centre, borderless jobs),
// fitting inside it (centred, bordered jobs) or stretched to it (aspect not kept).
#include "printrun/document.h"

namespace m3print {

enum class Placement { Fill, Fit, Stretch };

struct PlacedPhoto {
    printrun::Image24 image;
    EngRect target{};
};

printrun::Image24 turn_quarter(const printrun::Image24& image);
PlacedPhoto place_photo(printrun::Image24 photo, EngSize page, Placement placement);

}  // namespace m3print
