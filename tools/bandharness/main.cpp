// m3bandharness: prints a photo through the command library the way the graphics driver
// would, and writes the complete job stream to a file.
//
//   m3bandharness [options] PHOTO STREAM      (m3bandharness --help lists the options)
//
// PHOTO is a PNG or JPEG file. The image settings are spelt as m3print spells them
// (default 0). Exit status: 0 done, 1 the job failed, 2 a usage error.
#include <cstdio>
#include <string>

#include "harness.h"
#include "host/paths.h"
#include "image_setting_options.h"
#include "tool_cli.h"

namespace {

// Prints to stderr and returns 1, so main can return the result directly. Usage errors do not pass
// through here; their status comes from the parser.
int fail(const std::string& message) {
    std::fprintf(stderr, "m3bandharness: %s\n", message.c_str());
    return 1;
}

// Registers the options; nothing is stored until parsing runs the callbacks, after this function
// has returned. They hold references to request and output_paper_given, so both must outlive the
// parse, as main's locals do.
void describe(m3cli::ToolApp& tool, bandharness::HarnessRequest& request, bool& output_paper_given) {
    CLI::App& app = tool.app();
    // Defaults apply only to options added afterwards, so this comes first. A repeated option then
    // takes its last value: --copies 2 --copies 3 asks for 3.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.footer(m3cli::kImageSettingsHelp);
    auto& s = request.settings;
    // Names without dashes are positional and fill in the order they are added, so photo must stay
    // ahead of stream.
    app.add_option_function<std::string>("photo", [&](const std::string& v) { request.photo = v; }, "PNG or JPEG photo")
        ->type_name("PHOTO")
        ->required();
    app.add_option_function<std::string>("stream", [&](const std::string& v) { request.output = v; },
                                         "the job stream file to write")
        ->type_name("STREAM")
        ->required();
    // emplace() creates an empty path for the string to be assigned to. Without the option, spec
    // stays disengaged, which is how the default library is asked for.
    app.add_option_function<std::string>("--spec", [&](const std::string& v) { request.spec.emplace() = v; },
                                         "model specification library (its .ini beside it); default the root image's "
                                         "M3KVSPEC.DLL")
        ->type_name("FILE");
    app.add_option_function<std::string>("--root", [&](const std::string& v) { request.root = v; },
                                         "root image holding M3KVCMD.dll and M3KVCA.DLL ($M3_ROOT, else the build's)")
        ->type_name("DIR");
    // The value is read as an int and checked before the callback narrows it, so 40000 is refused
    // rather than wrapped to -25536.
    app.add_option_function<int>("--paper", [&](int v) { request.job.paper = static_cast<std::int16_t>(v); },
                                 "paper code the page is printed for (default 43)")
        ->check(m3cli::int_range(-32768, 32767))
        ->type_name("CODE");
    app.add_option_function<int>("--output-paper",
                                 [&](int v) {
                                     // The flag records that the option was given. The value alone
                                     // could not show it: an explicit 43 equals the field's
                                     // default, yet must survive --paper 50.
                                     request.job.output_paper = static_cast<std::int16_t>(v);
                                     output_paper_given = true;
                                 },
                                 "paper code in the printer (default: the same)")
        ->check(m3cli::int_range(-32768, 32767))
        ->type_name("CODE");
    app.add_flag("--landscape", request.job.landscape, "landscape orientation");
    app.add_flag("--border", request.job.border, "print with a border (default borderless)");
    app.add_flag("--aspect", request.job.keep_aspect, "keep the proportions when the papers differ");
    app.add_flag("--fit", request.fit_photo, "the whole photo inside the page (default: covering it)");
    app.add_option("--band-halvings", request.band_halvings, "halve the band N more times, as with scarce memory")
        ->check(m3cli::int_range(0, 16))
        ->type_name("N");
    app.add_option_function<int>("--copies", [&](int v) { request.job.copies = static_cast<std::int16_t>(v); },
                                 "number of copies")
        ->check(m3cli::int_range(-32768, 32767))
        ->type_name("N");
    m3cli::add_image_setting_options(app, s);
}

}  // namespace

int main(int argc, char** argv) {
    bandharness::HarnessRequest request;
    // Set before parsing so that --root, when given, replaces it.
    request.root = host::root_directory();
    bool output_paper_given = false;
    m3cli::ToolApp tool("m3bandharness", "Prints a photo through the command library the way the graphics driver "
                                         "would, and writes the complete job stream to a file.");
    describe(tool, request, output_paper_given);
    // An engaged result means the program should end here, with the status it carries.
    if (auto stop = tool.parse(argc, argv)) return stop->status;
    // Decided only after the whole command line is read, so the order of the two paper options
    // does not matter. With --paper 50 alone the output paper becomes 50, not the field's default
    // 43.
    if (!output_paper_given) {
        request.job.output_paper = request.job.paper;
    }
    request.job.title = u"m3bandharness";

    auto result = bandharness::run_job(request);
    if (!result) {
        return fail(result.message());
    }
    const bandharness::HarnessReport& r = *result;
    // Paper codes and sizes come from the page record the job used; orientation and border are
    // read back from the request.
    std::printf("page: paper %d on %d, %s, %s; rendered %d x %d, image %d x %d, fitted %d x %d\n",
                r.page.PaperSize, r.page.OutputPaperSize, request.job.landscape ? "landscape" : "portrait",
                request.job.border ? "with border" : "borderless", r.page.SourceArea.Width, r.page.SourceArea.Height,
                r.page.ImageSize.Width, r.page.ImageSize.Height, r.page.FittedSize.Width, r.page.FittedSize.Height);
    std::printf("bands: %d of %u x %u\n", r.bands, r.band_width, r.band_height);
    // The casts match %llu on platforms where std::uint64_t is unsigned long.
    std::printf("stream: %s, %llu bytes (image %llu bytes)\n", request.output.string().c_str(),
                static_cast<unsigned long long>(r.stream_bytes), static_cast<unsigned long long>(r.image_bytes));
    return 0;
}
