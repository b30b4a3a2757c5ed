// m3dither: runs a photo through the band conversion library R4ZDTH95.DLL band by band
// and writes what a dithering printer would receive: the four JBIG planes, and a
// preview composed from the decoded planes.
//
//   m3dither [options] PHOTO OUTDIR      (m3dither --help lists the options)
//
// OUTDIR receives <name>-C.jbg, -M.jbg, -Y.jbg, -K.jbg (a plane without ink is not
// written) and <name>-preview.png. Exit status: 0 done, 1 the conversion failed, 2 a usage
// error.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "dither_run.h"
#include "host/paths.h"
#include "picture_read.h"
#include "picture_write.h"
#include "tool_cli.h"

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "m3dither: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    m3cli::ToolApp tool("m3dither", "Dithers a photo into four JBIG ink planes through R4ZDTH95.DLL and composes a preview.");
    CLI::App& app = tool.app();
    std::string photo, out_dir, root;
    m3dither::DitherOptions options;
    app.add_option("photo", photo, "PNG or JPEG photo")->type_name("PHOTO")->required();
    app.add_option("outdir", out_dir, "folder for the planes and the preview")->type_name("OUTDIR")->required();
    app.add_option("--root", root, "root image holding R4ZDTH95.DLL and RFZJBIG2.DLL ($M3_ROOT, else the build's)")
        ->type_name("DIR");
    app.add_option("--band-rows", options.band_rows, "rows per band (default 128)")
        ->check(m3cli::int_range(1, 65535))
        ->type_name("N");
    app.add_option("--preview-scale", options.preview_scale, "average N x N dots into one preview pixel (default 1)")
        ->check(m3cli::int_range(1, 64))
        ->type_name("N");
    if (auto stop = tool.parse(argc, argv)) return stop->status;

    if (!root.empty()) host::set_root_directory(root);
    auto image = picture::read_picture(photo);
    if (!image) return fail(image.message());
    auto result = m3dither::dither_picture(*image, options);
    if (!result) return fail(result.message());

    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(out_dir, error);
    const std::string stem = fs::path(photo).stem().string();
    for (int ink = 0; ink < 4; ++ink) {
        const auto& stream = result->streams[static_cast<std::size_t>(ink)];
        if (stream.empty()) continue;
        const fs::path file = fs::path(out_dir) / (stem + "-" + m3dither::kPlaneNames[ink] + ".jbg");
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
        if (!out) return fail("cannot write " + file.string());
        std::printf("%s: %zu bytes\n", file.string().c_str(), stream.size());
    }
    const fs::path preview = fs::path(out_dir) / (stem + "-preview.png");
    if (auto status = picture::write_png(preview, result->preview); !status) return fail(status.message());
    std::printf("%s: %d x %d\n", preview.string().c_str(), result->preview.width, result->preview.height);
    return 0;
}
