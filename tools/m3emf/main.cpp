// m3emf: lists what a metafile-mode job's spool file holds (its header, every record,
// each page's metafile in brief) and renders a page's metafile to PNG.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "common/emf_spool.h"
#include "host/codepage.h"
#include "host/draw/bitmap.h"
#include "host/draw/device_context.h"
#include "host/draw/emf_player.h"
#include "outside/VQEMF/recorded_job.h"
#include "tool_cli.h"

namespace {

namespace draw = host::draw;

constexpr const char* kDescription = R"(Lists a metafile-mode job's spool file ("VQE%05d.SPL", left in the spool folder
when no playback module printed it): the document and port names, every record with
its offset and size, and for each page its metafile's frame, reference size and
record count. With --page and --png it renders that page's metafile to a PNG.)";

// Limit for each side of the rendered page, compared separately with width and height before the
// bitmap is made.
constexpr int kMaxRenderPixels = 20000;

// A type without a name here is no error: it is shown by its number, so the listing still has a
// line for the record.
std::string record_name(std::uint32_t type) {
    switch (type) {
        case m3::kSpoolRecordPageMetafile: return "page metafile";
        case m3::kSpoolRecordDevmode: return "device mode";
        case m3::kSpoolRecordEndOfPage: return "end of page";
        default: return "record " + std::to_string(type);
    }
}

int render(const vqemf::RecordedPage& page, const std::string& png) {
    auto header = draw::read_emf_header(page.metafile);
    if (!header) {
        std::cerr << "m3emf: " << header.message() << "\n";
        return 1;
    }
    const draw::Rect& bounds = header->bounds;
    // The bounds are inclusive pixel coordinates, hence the + 1: a right edge of 2399 gives a
    // width of 2400. left and top are not subtracted, so empty space before the picture stays in
    // the PNG.
    const int width = bounds.right + 1;
    const int height = bounds.bottom + 1;
    if (width <= 0 || height <= 0 || width > kMaxRenderPixels || height > kMaxRenderPixels) {
        std::cerr << "m3emf: the page's bounds (" << width << " x " << height << ") cannot be rendered\n";
        return 1;
    }
    draw::Bitmap pixels(width, height);
    draw::PixelTarget target(pixels);
    draw::DeviceContext dc(target);
    // The PNG is written after the metafile has played without error, so a failure here leaves an
    // earlier file at that path as it was.
    if (auto played = draw::play_emf(page.metafile, dc); !played) {
        std::cerr << "m3emf: " << played.message() << "\n";
        return 1;
    }
    if (auto written = draw::write_png(pixels, png); !written) {
        std::cerr << "m3emf: " << written.message() << "\n";
        return 1;
    }
    std::cout << "page rendered to " << png << " (" << width << " x " << height << ")\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string spool_path, png;
    int page_number = 0;
    m3cli::ToolApp tool("m3emf", kDescription);
    CLI::App& app = tool.app();
    app.add_option("spool", spool_path, "the spool file")->type_name("FILE")->required();
    app.add_option("--page", page_number, "the page to render (from 1)")->type_name("N")->check(CLI::Range(1, 100000));
    app.add_option("--png", png, "write the page's rendering here")->type_name("FILE");
    if (auto stop = tool.parse(argc, argv)) return stop->status;
    // 0 can stand for "no --page" because the range check above starts at 1. The two sides differ
    // when just one of the options was given.
    if (png.empty() != (page_number == 0)) {
        std::cerr << "m3emf: --page and --png go together\n";
        return 2;
    }

    std::ifstream in(spool_path, std::ios::binary);
    if (!in) {
        std::cerr << "m3emf: cannot open " << spool_path << "\n";
        return 2;
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto contents = vqemf::read_spool_file(bytes);
    if (!contents) {
        std::cerr << "m3emf: " << spool_path << ": " << contents.message() << "\n";
        return 1;
    }
    std::cout << "document \"" << host::utf16_to_utf8(contents->document_name) << "\", port \""
              << host::utf16_to_utf8(contents->port_name) << "\", " << contents->pages.size()
              << (contents->pages.size() == 1 ? " page\n" : " pages\n");
    // Index of the next page metafile. The lookup below relies on pages holding one element per
    // page metafile record, in the order of entries.
    std::size_t page = 0;
    for (const vqemf::SpoolEntry& entry : contents->entries) {
        std::printf("%10zu  %-14s %10u bytes\n", entry.offset, record_name(entry.type).c_str(), entry.size);
        if (entry.type != m3::kSpoolRecordPageMetafile) {
            continue;
        }
        // The index moves on at once, so the lines below print the page number counted from 1:
        // pages[0] is shown as page 1. A bad header therefore does not shift the numbers of later
        // pages.
        const auto& metafile = contents->pages[page++].metafile;
        auto header = draw::read_emf_header(metafile);
        // An unreadable header costs this page its details only; the listing goes on and the exit
        // status is not changed by it.
        if (!header) {
            std::printf("            page %zu: %s\n", page, header.message().c_str());
            continue;
        }
        std::printf("            page %zu: frame %d x %d (0.01 mm), reference %d x %d pixels, %u records\n", page,
                    header->frame.right - header->frame.left, header->frame.bottom - header->frame.top,
                    header->device.width, header->device.height, header->records);
    }
    if (page_number == 0) {
        return 0;
    }
    // Checked after the listing, so a wrong number still shows which pages there are. page_number
    // is at least 1 here, so neither the cast nor the index in the call below can go below zero.
    if (static_cast<std::size_t>(page_number) > contents->pages.size()) {
        std::cerr << "m3emf: there is no page " << page_number << "\n";
        return 2;
    }
    return render(contents->pages[page_number - 1], png);
}
