// m3print: the main job. Until the print path exists it prints a sample job's page
// header and page end: it loads M3KVCMD.dll from the host root as the graphics driver
// does, writes the bytes the library returns to a file and lists them readably.
//
//   m3print [--output FILE] [--root DIR]
//
// FILE defaults to out/sample-job.prn under the current directory; DIR to the host
// root ($M3_ROOT, else the build's root image).
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_library_exports.h"
#include "host/codepage.h"
#include "host/modules.h"
#include "host/paths.h"
#include "stream_dump.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kPieceBuffer = 1024;  // holds any header or end

struct Options {
    fs::path output = fs::path("out") / "sample-job.prn";
    std::optional<fs::path> root;
};

int fail(const std::string& message) {
    std::fprintf(stderr, "m3print: %s\n", message.c_str());
    return 1;
}

// A postcard photo at 300 dpi: 1181 x 1748 pixels (100 x 148 mm), colour, borderless,
// one copy, on photo paper, filled the way the graphics driver fills the record.
m3::JobPageInfo sample_job() {
    m3::JobPageInfo job{};
    job.SpecVersion = 0x401;
    job.MediaType = 258;
    job.XResolution = 300;
    job.YResolution = 300;
    job.Orientation = 1;
    job.PaperSize = 43;
    job.OutputPaperSize = 43;
    job.Scale = 100;
    job.Copies = 1;
    job.PrintQuality = -4;
    job.Color = 2;
    job.Frame = 0;
    job.Reserved34 = 2;
    job.Reserved35 = 2;
    job.CommentMode = 2;
    return job;
}

m3::JobPageInfo sample_page() {
    m3::JobPageInfo page = sample_job();
    page.DeviceExtent = {1181, 1748};
    page.SourceArea = {1181, 1748};
    page.SourceArea16 = {1184, 1760};
    page.ImageSize = {1181, 1748};
    page.ImageSize16 = {1184, 1760};
    page.FittedSize = {1181, 1748};
    const std::u16string title = u"Sample postcard";
    std::copy(title.begin(), title.end(), page.DocumentTitle);
    return page;
}

struct Piece {
    const char* name;
    const char* export_name;
    std::vector<std::uint8_t> bytes;
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if ((arg == "--output" || arg == "--root") && i + 1 < argc) {
            (arg == "--output" ? options.output : options.root.emplace()) = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            std::printf("usage: m3print [--output FILE] [--root DIR]\n");
            return 0;
        } else {
            return fail("unknown or incomplete argument '" + std::string(arg) + "' (see --help)");
        }
    }
    if (options.root) {
        host::set_root_directory(*options.root);
    }

    host::ModuleHandle library = host::load_module(u"M3KVCMD.dll");
    if (library == nullptr) {
        return fail("cannot load M3KVCMD.dll from the driver directory of " + host::root_directory().string() +
                    " (build the tree first)");
    }
    auto set_job = host::find_export_as<m3::SetJobInfoFn>(library, "SetJobInfo");
    auto set_page = host::find_export_as<m3::SetPageInfoFn>(library, "SetPageInfo");
    if (set_job == nullptr || set_page == nullptr) {
        return fail("M3KVCMD.dll lacks SetJobInfo or SetPageInfo");
    }

    const m3::JobPageInfo job = sample_job();
    const m3::JobPageInfo page = sample_page();
    std::vector<Piece> pieces = {{"job header", "GetJobHeader", {}},
                                 {"page header", "GetPageHeader", {}},
                                 {"page end", "GetPageEnd", {}},
                                 {"job end", "GetJobEnd", {}}};
    if (set_job(&job, nullptr, nullptr) != 1) {
        return fail("SetJobInfo failed");
    }
    for (Piece& piece : pieces) {
        if (std::string_view(piece.export_name) == "GetPageHeader" && set_page(&page, nullptr, nullptr) != 1) {
            return fail("SetPageInfo failed");
        }
        auto get = host::find_export_as<m3::GetStreamPieceFn>(library, piece.export_name);
        std::array<std::uint8_t, kPieceBuffer> buffer{};
        std::uint32_t length = 0;
        if (get == nullptr || get(buffer.data(), &length) != 1 || length > buffer.size()) {
            return fail(std::string(piece.export_name) + " failed");
        }
        piece.bytes.assign(buffer.begin(), buffer.begin() + length);
    }
    host::free_module(library);

    std::error_code ec;
    if (options.output.has_parent_path()) {
        fs::create_directories(options.output.parent_path(), ec);
    }
    std::ofstream out(options.output, std::ios::binary | std::ios::trunc);
    for (const Piece& piece : pieces) {
        out.write(reinterpret_cast<const char*>(piece.bytes.data()), static_cast<std::streamsize>(piece.bytes.size()));
    }
    out.close();
    if (!out) {
        return fail("cannot write " + options.output.string());
    }

    std::size_t total = 0;
    for (const Piece& piece : pieces) {
        std::printf("%s: %zu bytes\n%s", piece.name, piece.bytes.size(), m3print::dump_stream(piece.bytes).c_str());
        total += piece.bytes.size();
    }
    std::printf("wrote %zu bytes to %s\n", total, options.output.string().c_str());
    return 0;
}
