#pragma once
// A decoded page as the printer prints it. The image data is YCbCr whatever the job's
// render mode; a page whose job lines say "SET RENDERMODE = GRAYSCALE" is printed from
// its luminance alone, so its picture is shown in grey.
#include "page_image.h"
#include "stream_model.h"

namespace m3::stream {

bool prints_in_grey(const Page& page);

// Turns `image` (decoded from `page`) into what lands on paper.
void show_as_printed(const Page& page, picture::RgbImage& image);

}  // namespace m3::stream
