// m3bandharness: prints a photo through the command library the way the graphics driver
// would, and writes the complete job stream to a file.
//
//   m3bandharness PHOTO STREAM [options]
//
// PHOTO is a PNG or JPEG file. Options:
//   --spec FILE            model specification library (its .ini beside it); default
//                          the root image's M3KVSPEC.DLL
//   --root DIR             root image holding M3KVCMD.dll and M3KVCA.DLL ($M3_ROOT, else
//                          the build's root image)
//   --paper CODE           paper the page is printed for (default 43)
//   --output-paper CODE    paper in the printer (default: the same)
//   --landscape            landscape orientation
//   --border               print with a border (default borderless)
//   --aspect               keep the proportions when the papers differ
//   --fit                  the whole photo inside the page (default: covering it)
//   --band-halvings N      halve the band N more times, as with scarce memory
//   --copies N
//   --vivid --effect --brightness --saturation --contrast --red --green --blue
//   --white --edge --noise N   image settings (default 0)
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "harness.h"
#include "host/paths.h"

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "m3bandharness: %s\n", message.c_str());
    return 1;
}

bool parse_int(std::string_view text, long lo, long hi, long& value) {
    const std::string s(text);
    char* end = nullptr;
    errno = 0;
    value = std::strtol(s.c_str(), &end, 10);
    return !s.empty() && end != nullptr && *end == '\0' && errno == 0 && value >= lo && value <= hi;
}

}  // namespace

int main(int argc, char** argv) {
    bandharness::HarnessRequest request;
    request.root = host::root_directory();
    bool output_paper_given = false;
    std::map<std::string_view, std::int8_t*> settings = {
        {"--vivid", &request.settings.IP_VividTone},  {"--effect", &request.settings.IP_EffectType},
        {"--brightness", &request.settings.IP_Brightness}, {"--saturation", &request.settings.IP_Saturation},
        {"--contrast", &request.settings.IP_Contrast}, {"--red", &request.settings.IP_Red},
        {"--green", &request.settings.IP_Green},       {"--blue", &request.settings.IP_Blue},
        {"--white", &request.settings.IP_White},       {"--edge", &request.settings.IP_Edge},
        {"--noise", &request.settings.IP_Noise},
    };
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](long lo, long hi, long& out) {
            if (i + 1 >= argc || !parse_int(argv[i + 1], lo, hi, out)) {
                return false;
            }
            ++i;
            return true;
        };
        long number = 0;
        if (arg == "--help" || arg == "-h") {
            std::printf("usage: m3bandharness PHOTO STREAM [--spec FILE] [--root DIR] [--paper CODE]\n"
                        "       [--output-paper CODE] [--landscape] [--border] [--aspect] [--fit]\n"
                        "       [--band-halvings N] [--copies N] [--vivid N ... --noise N]\n");
            return 0;
        } else if (arg == "--landscape") {
            request.job.landscape = true;
        } else if (arg == "--border") {
            request.job.border = true;
        } else if (arg == "--aspect") {
            request.job.keep_aspect = true;
        } else if (arg == "--fit") {
            request.fit_photo = true;
        } else if ((arg == "--spec" || arg == "--root") && i + 1 < argc) {
            (arg == "--spec" ? request.spec.emplace() : request.root) = argv[++i];
        } else if (arg == "--paper" || arg == "--output-paper") {
            if (!value(-32768, 32767, number)) return fail(std::string(arg) + " needs a paper code");
            (arg == "--paper" ? request.job.paper : request.job.output_paper) = static_cast<std::int16_t>(number);
            output_paper_given |= arg == "--output-paper";
        } else if (arg == "--band-halvings") {
            if (!value(0, 16, number)) return fail("--band-halvings needs a number from 0 to 16");
            request.band_halvings = static_cast<int>(number);
        } else if (arg == "--copies") {
            if (!value(-32768, 32767, number)) return fail("--copies needs a number");
            request.job.copies = static_cast<std::int16_t>(number);
        } else if (auto it = settings.find(arg); it != settings.end()) {
            if (!value(-128, 127, number)) return fail(std::string(arg) + " needs a number from -128 to 127");
            *it->second = static_cast<std::int8_t>(number);
        } else if (!arg.starts_with("--") && positional < 2) {
            (positional++ == 0 ? request.photo : request.output) = std::string(arg);
        } else {
            return fail("unknown or incomplete argument '" + std::string(arg) + "' (see --help)");
        }
    }
    if (positional < 2) {
        return fail("needs a photo and a stream file (see --help)");
    }
    if (!output_paper_given) {
        request.job.output_paper = request.job.paper;
    }
    request.job.title = u"m3bandharness";

    auto result = bandharness::run_job(request);
    if (!result) {
        return fail(result.message());
    }
    const bandharness::HarnessReport& r = *result;
    std::printf("page: paper %d on %d, %s, %s; rendered %d x %d, image %d x %d, fitted %d x %d\n",
                r.page.PaperSize, r.page.OutputPaperSize, request.job.landscape ? "landscape" : "portrait",
                request.job.border ? "with border" : "borderless", r.page.SourceArea.Width, r.page.SourceArea.Height,
                r.page.ImageSize.Width, r.page.ImageSize.Height, r.page.FittedSize.Width, r.page.FittedSize.Height);
    std::printf("bands: %d of %u x %u\n", r.bands, r.band_width, r.band_height);
    std::printf("stream: %s, %llu bytes (image %llu bytes)\n", request.output.string().c_str(),
                static_cast<unsigned long long>(r.stream_bytes), static_cast<unsigned long long>(r.image_bytes));
    return 0;
}
