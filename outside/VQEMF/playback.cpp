/*
 * Turns a hand-off record into printed pages. play_handoff derives the two file names, reads both
 * files, has them parsed and passes the job to print_recorded_job, which draws one page at a time
 * into pixels and feeds it to a print session as a single image. Failures travel back as results,
 * and the files are deleted after the document has ended without error, so a failed job keeps
 * them.
 */
#include "playback.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "host/codepage.h"
#include "host/draw/bitmap.h"
#include "host/draw/device_context.h"
#include "host/draw/emf_player.h"
#include "host/paths.h"
#include "printrun/print_session.h"

namespace vqemf {
namespace {

namespace draw = host::draw;

// The page's metafile drawn onto white pixels of the page's size, as the raster path's
// 24-bit image.
host::Result<printrun::Image24> render_page(const RecordedPage& page, int width, int height, std::size_t number) {
    draw::Bitmap pixels(width, height);
    draw::PixelTarget target(pixels);
    draw::DeviceContext dc(target);
    if (auto played = draw::play_emf(page.metafile, dc); !played) {
        return host::Error{"page " + std::to_string(number) + ": " + played.message()};
    }
    printrun::Image24 image;
    image.width = width;
    image.height = height;
    // The cast comes first so that the product is computed in size_t: 30000 x 30000 x 3 is
    // 2,700,000,000, more than a 32-bit int holds.
    image.pixels.resize(std::size_t(width) * height * 3);
    std::uint8_t* out = image.pixels.data();
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* row = pixels.row(y);
        for (int x = 0; x < width; ++x) {
            const draw::Rgb c = draw::unpack(row[x]);
            *out++ = c.r;
            *out++ = c.g;
            *out++ = c.b;
        }
    }
    return image;
}

// The device mode the raster path prints with: the recorded one with the metafile
// modes switched off, so that the pages go through the command library.
host::Devmode raster_devmode(m3::DriverDevmode devmode) {
    // Clears bit 0 and keeps the others, so 3 becomes 2. The parameter is a copy, so the caller's
    // device mode keeps its bit.
    devmode.Private.UseEMF = static_cast<std::uint16_t>(devmode.Private.UseEMF & ~1u);
    return host::Devmode(devmode);
}

}  // namespace

host::Result<JobFiles> job_files_of(const m3::MetafileHandoff& handoff) {
    const char* base = handoff.SpoolBaseDirectory;
    const std::size_t length = strnlen(base, sizeof handoff.SpoolBaseDirectory);
    // A length equal to the array's size means that no terminator was found in it.
    if (length == 0 || length == sizeof handoff.SpoolBaseDirectory) {
        return host::Error{"the hand-off names no spool folder"};
    }
    std::u16string folder = host::ansi_to_utf16(std::string_view(base, length));
    if (folder.back() != u'\\') {
        folder += u'\\';
    }
    char name[32];
    // Job 42 gives "spool\VQE00042."; five digits are a minimum, and a ten-digit number still fits
    // the buffer.
    std::snprintf(name, sizeof name, "spool\\VQE%05u.", static_cast<unsigned>(handoff.JobId));
    const std::u16string stem = folder + host::ansi_to_utf16(name);
    return JobFiles{stem + u"SPL", stem + u"SHD"};
}

host::Status print_recorded_job(const RecordedJob& job) {
    if (!job.devmode) {
        return host::Error{"the shadow file holds no device mode"};
    }
    m3::DriverDevmode current = *job.devmode;
    auto session = printrun::PrintSession::open(job.printer_name, raster_devmode(current));
    if (!session) {
        return host::Error{session.message()};
    }
    printrun::PrintSession& printer = **session;
    if (auto started = printer.start_doc(job.document_name); !started) {
        return started;
    }
    for (std::size_t i = 0; i < job.pages.size(); ++i) {
        const RecordedPage& page = job.pages[i];
        // A page without a device mode of its own keeps the one in force. `current` is the
        // recorded form, before raster_devmode, so like is compared with like. If the job has A
        // and the pages have none, B, none, A, resets come before pages 2 and 4, and page 3 prints
        // with B.
        if (page.devmode && std::memcmp(&*page.devmode, &current, sizeof current) != 0) {
            current = *page.devmode;
            if (auto reset = printer.reset(raster_devmode(current)); !reset) {
                printer.abort_doc();
                return reset;
            }
        }
        // The size is read after a possible reset, so the page is drawn at the resolution the
        // session reports for its device mode.
        auto image = render_page(page, printer.caps().HorzRes, printer.caps().VertRes, i + 1);
        if (!image) {
            printer.abort_doc();
            return host::Error{image.message()};
        }
        printrun::Page drawn;
        const EngRect whole{0, 0, image->width, image->height};
        drawn.ops.push_back(printrun::DrawImage{std::move(*image), whole});
        if (auto printed = printer.print_page(drawn); !printed) {
            return host::Error{printed.message()};
        }
    }
    return printer.end_doc();
}

host::Status play_handoff(const m3::MetafileHandoff& handoff) {
    auto files = job_files_of(handoff);
    if (!files) {
        return host::Error{files.message()};
    }
    const auto spool = host::read_file(files->spool);
    const auto shadow = host::read_file(files->shadow);
    if (!spool || !shadow) {
        return host::Error{"the job's spool or shadow file cannot be read"};
    }
    auto job = read_recorded_job(*spool, *shadow);
    if (!job) {
        return host::Error{job.message()};
    }
    if (auto printed = print_recorded_job(*job); !printed) {
        return printed;
    }
    // The error_code form of remove reports failure without throwing, so a file that cannot be
    // deleted still leaves the job counted as printed.
    std::error_code ignored;
    for (const std::u16string* file : {&files->spool, &files->shadow}) {
        if (auto path = host::to_host_path(*file)) {
            std::filesystem::remove(*path, ignored);
        }
    }
    return {};
}

}  // namespace vqemf
