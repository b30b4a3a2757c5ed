#pragma once
// A photo placed on the printable page: turned a quarter when its orientation differs
// from the page's, then filling the page (cropped about its centre, borderless jobs),
// fitting inside it (centred, bordered jobs) or stretched to it (aspect not kept).
//
// The driver turns a landscape page a quarter clockwise onto the portrait paper. So a
// portrait photo goes onto a landscape page turned anticlockwise, and a landscape photo
// onto a portrait page turned clockwise: on paper every photo comes out the same way
// up whichever orientation the job was laid out in (a landscape photo's top along the
// paper's right edge, as a landscape page prints).
#include "printrun/document.h"

namespace m3print {

enum class Placement { Fill, Fit, Stretch };

struct PlacedPhoto {
    printrun::Image24 image;
    EngRect target{};
};

enum class Turn { Clockwise, Anticlockwise, Half };

printrun::Image24 turn(const printrun::Image24& image, Turn way);
// `reversed`: the job's reverse orientation, the photo printed half a turn round.
PlacedPhoto place_photo(printrun::Image24 photo, EngSize page, Placement placement, bool reversed = false);

}  // namespace m3print
