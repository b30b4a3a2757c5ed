/*
 * Decodes a photo through picture::read_picture and hands its size and pixels on as an Image24, or
 * returns the reader's error message.
 */
#include "photo_decode.h"

#include "picture_read.h"

namespace m3print {

host::Result<printrun::Image24> load_photo(const std::filesystem::path& file,
                                           std::optional<EngSize> page) {
    picture::ReadOptions options;
    // A page with a zero or negative side sets no cover size.
    if (page && page->cx > 0 && page->cy > 0) {
        options.cover = picture::ReadOptions::Size{page->cx, page->cy};
    }
    auto read = picture::read_picture(file, options);
    if (!read)
        return host::Error{read.message()};
    return printrun::Image24{read->width, read->height, std::move(read->pixels)};
}

}  // namespace m3print
