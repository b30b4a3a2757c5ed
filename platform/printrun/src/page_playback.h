#pragma once
// Plays a recorded page into band bitmaps: the page's engine objects (bitmaps, brushes,
// fonts, text layouts) are made once per page, then each band gets every operation
// moved by the band's origin and clipped to the part of the page the band covers.
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "printrun/document.h"
#include "host/result.h"

namespace printrun {

// Why a recorded operation cannot be drawn (a malformed image, a polygon of fewer than
// three points, a text without a size); ok when it can.
host::Status check_op(const DrawOp& op);

class PagePlayer {
public:
    // `device` realizes the brushes; `page` is the printable page in device pixels.
    static host::Result<std::unique_ptr<PagePlayer>> prepare(const Page& page, HDEV device, EngSize page_size);
    ~PagePlayer();
    PagePlayer(const PagePlayer&) = delete;
    PagePlayer& operator=(const PagePlayer&) = delete;

    // Draws the page into `band`, whose top left corner lies at `origin` on the page.
    host::Status play(SURFOBJ* band, EngPoint origin) const;

    struct Item;

private:
    PagePlayer() = default;
    std::vector<std::unique_ptr<Item>> items_;
    EngSize page_size_{};
};

}  // namespace printrun
