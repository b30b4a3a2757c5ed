// m3inspect: checks a printer job stream and lists it readably.
//
//   m3inspect [--quiet] [--png-prefix PREFIX] STREAM-FILE
//
// STREAM-FILE "-" reads the stream from standard input.
// Lists every page's job-language lines, TIFF entries, image extent and page end, then
// every fault and note in offset order. With --png-prefix each page's image is decoded,
// as the printer prints it, to PREFIX-<page>.png (pages counted from 1). --quiet prints
// nothing for a sound stream without notes, else only the faults, notes and result.
// Exit status: 0 for a sound stream, 1 when it has faults, 2 when the file cannot be
// read, a PNG cannot be written or the arguments are wrong.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "page_image.h"
#include "picture_write.h"
#include "printed_look.h"
#include "stream_input.h"
#include "stream_listing.h"
#include "stream_parser.h"
#include "tool_cli.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSound = 0;
constexpr int kFaults = 1;
constexpr int kUsage = 2;

struct Options {
    std::string input;
    std::optional<std::string> png_prefix;
    bool quiet = false;
};

// Decodes every page as the printer prints it; false when a PNG could not be written.
// `report` is false when the written files are not to be listed.
bool write_pages(const m3::stream::Stream& stream, std::span<const std::uint8_t> bytes, const std::string& prefix,
                 bool report) {
    const fs::path parent = fs::path(prefix).parent_path();
    std::error_code ec;
    if (!parent.empty()) fs::create_directories(parent, ec);
    bool ok = true;
    for (std::size_t n = 0; n < stream.pages.size(); ++n) {
        const std::string file = prefix + "-" + std::to_string(n + 1) + ".png";
        auto decoded = m3::stream::decode_page_image(stream.pages[n], bytes);
        if (!decoded) {
            std::printf("page %zu: no PNG: %s\n", n + 1, decoded.message().c_str());
            continue;
        }
        picture::RgbImage& image = *decoded;
        m3::stream::show_as_printed(stream.pages[n], image);
        if (auto status = picture::write_png(file, image); !status) {
            std::fprintf(stderr, "m3inspect: %s\n", status.message().c_str());
            ok = false;
            continue;
        }
        if (report) std::printf("page %zu: wrote %s (%d x %d)\n", n + 1, file.c_str(), image.width, image.height);
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    m3cli::ToolApp tool("m3inspect", "Checks a printer job stream and lists it readably.\n"
                                     "Exit status: 0 for a sound stream, 1 when it has faults, 2 when the file cannot be "
                                     "read, a PNG cannot be written or the arguments are wrong.");
    CLI::App& app = tool.app();
    app.add_option("stream", options.input, "the job stream file; - reads standard input")
        ->type_name("STREAM-FILE")
        ->required();
    app.add_flag("-q,--quiet", options.quiet,
                 "print nothing for a sound stream without notes; else only its faults and notes and the result");
    app.add_option("--png-prefix", options.png_prefix, "decode each page, as printed, to PREFIX-<page>.png")
        ->type_name("PREFIX")
        ->check([](const std::string& v) { return v.empty() ? std::string("needs a prefix") : std::string(); });
    if (auto stop = tool.parse(argc, argv)) return stop->status;

    auto read = m3::stream::read_stream_input(options.input);
    if (!read) {
        std::fprintf(stderr, "m3inspect: %s\n", read.message().c_str());
        return kUsage;
    }
    const std::vector<std::uint8_t>& bytes = *read;
    const m3::stream::Stream stream = m3::stream::parse_stream(bytes);
    const std::string name = options.input == "-" ? std::string("standard input") : options.input;
    // Quiet: silent when there is nothing to say.
    const bool report = !options.quiet || !stream.diagnostics.empty() || stream.truncated_diagnostics;
    if (!options.quiet) {
        std::printf("%s", m3::stream::list_stream(stream).c_str());
    } else if (report) {
        std::printf("%s", m3::stream::list_diagnostics(stream).c_str());
        std::printf("%s: %zu pages, %zu faults\n", name.c_str(), stream.pages.size(), stream.fault_count());
    }
    if (options.png_prefix && !write_pages(stream, bytes, *options.png_prefix, report)) return kUsage;
    return stream.ok() ? kSound : kFaults;
}
