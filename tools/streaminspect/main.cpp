// m3inspect: checks a printer job stream and lists it readably.
//
//   m3inspect [--quiet] [--png-prefix PREFIX] STREAM-FILE
//
// STREAM-FILE "-" reads the stream from standard input.
// Lists every page's job-language lines, TIFF entries, image extent and page end, then
// every fault with its byte offset. With --png-prefix each page's image is decoded to
// PREFIX-<page>.png (pages counted from 1). --quiet prints only the faults and the
// result. Exit status: 0 for a sound stream, 1 when it has faults, 2 when the file
// cannot be read, a PNG cannot be written or the arguments are wrong.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "page_image.h"
#include "picture_write.h"
#include "stream_listing.h"
#include "stream_parser.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSound = 0;
constexpr int kFaults = 1;
constexpr int kUsage = 2;

struct Options {
    fs::path input;
    std::optional<std::string> png_prefix;
    bool quiet = false;
};

int usage_error(const std::string& message) {
    std::fprintf(stderr, "m3inspect: %s\nusage: m3inspect [--quiet] [--png-prefix PREFIX] STREAM-FILE\n",
                 message.c_str());
    return kUsage;
}

std::optional<std::vector<std::uint8_t>> read_file(const fs::path& file) {
    if (file == "-") {
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
        if (std::cin.bad()) return std::nullopt;
        return bytes;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

// Decodes every page; false when a PNG could not be written.
bool write_pages(const m3::stream::Stream& stream, std::span<const std::uint8_t> bytes, const std::string& prefix) {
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
        const picture::RgbImage& image = *decoded;
        if (auto status = picture::write_png(file, image); !status) {
            std::fprintf(stderr, "m3inspect: %s\n", status.message().c_str());
            ok = false;
            continue;
        }
        std::printf("page %zu: wrote %s (%d x %d)\n", n + 1, file.c_str(), image.width, image.height);
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--png-prefix" && i + 1 < argc) {
            options.png_prefix = argv[++i];
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--help" || arg == "-h") {
            std::printf("usage: m3inspect [--quiet] [--png-prefix PREFIX] STREAM-FILE\n");
            return kSound;
        } else if ((arg == "-" || !arg.starts_with("-")) && options.input.empty()) {
            options.input = argv[i];
        } else {
            return usage_error("unknown or incomplete argument '" + std::string(arg) + "'");
        }
    }
    if (options.input.empty()) return usage_error("no stream file given");
    if (options.png_prefix && options.png_prefix->empty()) return usage_error("empty --png-prefix");

    const auto bytes = read_file(options.input);
    if (!bytes) {
        std::fprintf(stderr, "m3inspect: cannot read %s\n", options.input.string().c_str());
        return kUsage;
    }
    const m3::stream::Stream stream = m3::stream::parse_stream(*bytes);
    if (options.quiet) {
        std::printf("%s", m3::stream::list_diagnostics(stream).c_str());
        std::printf("%s: %zu pages, %zu faults\n", options.input.string().c_str(), stream.pages.size(),
                    stream.fault_count());
    } else {
        std::printf("%s", m3::stream::list_stream(stream).c_str());
    }
    if (options.png_prefix && !write_pages(stream, *bytes, *options.png_prefix)) return kUsage;
    return stream.ok() ? kSound : kFaults;
}
