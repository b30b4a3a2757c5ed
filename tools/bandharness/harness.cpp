/*
 * Runs one print job through the command library and writes the resulting stream to a file.
 * run_job reads the photo, stages the libraries and the model file in a temporary host root, takes
 * the page record from the specification library's paper table, and then calls the command library
 * in a fixed order: job, page, bands, conversion, image, ends. The pieces gather in one byte
 * vector, which goes to disk only after the last checked call has succeeded. Failures return as a
 * host::Error with a message, while destructors unload the modules and put the former root back.
 */
#include "harness.h"

#include <unistd.h>

#include <fstream>
#include <vector>

#include "band_renderer.h"
#include "common/command_library_exports.h"
#include "common/paper_info.h"
#include "host/ascii_case.h"
#include "host/modules.h"
#include "host/paths.h"
#include "picture_read.h"

namespace fs = std::filesystem;

namespace bandharness {
namespace {

constexpr const char* kDriverFolder = "C/WINDOWS/system32/spool/drivers/w32x86/3";
constexpr std::size_t kPieceBuffer = 1024;  // holds any header or end

using Bytes = std::vector<std::uint8_t>;

// A host root of its own holding the modules of one run, so the command library binds
// exactly the specification library the run was given. Removed afterwards.
class StagedRoot {
public:
    // The folder is named after the process alone, so only one StagedRoot may live at a time in a
    // process. Errors are not reported here; a folder that could not be made shows when the first
    // file is staged.
    StagedRoot() {
        std::error_code ec;
        path_ = fs::temp_directory_path(ec) / ("m3bandharness-" + std::to_string(::getpid()));
        fs::remove_all(path_, ec);
        fs::create_directories(path_ / kDriverFolder, ec);
    }
    ~StagedRoot() {
        // previous_ is empty until enter() has run, so a job that fails while staging leaves the
        // host root alone.
        if (!previous_.empty()) {
            host::set_root_directory(previous_);
        }
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    StagedRoot(const StagedRoot&) = delete;
    StagedRoot& operator=(const StagedRoot&) = delete;

    // "" or why the file could not be staged.
    std::string stage(const fs::path& file, const std::string& as_name) const {
        std::error_code ec;
        fs::copy_file(file, path_ / kDriverFolder / as_name, fs::copy_options::overwrite_existing, ec);
        return ec ? "cannot use " + file.string() + ": " + ec.message() : "";
    }
    // Call once: a second call would save the staged folder itself as the root to go back to.
    void enter() {
        previous_ = host::root_directory();
        host::set_root_directory(path_);
    }

private:
    fs::path path_;
    fs::path previous_;
};

// The model file beside a specification library: its stem with ".ini", any letter case.
std::optional<fs::path> model_file_beside(const fs::path& library) {
    std::error_code ec;
    const std::string wanted = library.stem().string() + ".ini";
    // A bare file name has an empty parent path, which cannot be listed.
    const fs::path folder = library.has_parent_path() ? library.parent_path() : fs::path(".");
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (host::equal_ignoring_ascii_case(entry.path().filename().string(), wanted)) {
            return entry.path();
        }
    }
    return std::nullopt;
}

// Owns one loaded module and frees it on destruction. After a failed load the handle is null and
// find() returns null for any name, so exports may be looked up before the handle is checked.
// Pointers from find() must not be used once the Module is gone.
class Module {
public:
    explicit Module(const std::u16string& name) : handle_(host::load_module(name)) {}
    ~Module() {
        if (handle_ != nullptr) host::free_module(handle_);
    }
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    host::ModuleHandle get() const { return handle_; }
    template <typename Fn>
    Fn find(const char* name) const {
        return handle_ == nullptr ? nullptr : host::find_export_as<Fn>(handle_, name);
    }

private:
    host::ModuleHandle handle_;
};

// Asks for the number of papers first, then has the library fill a vector of that size. The
// library is unloaded on return, and the caller keeps the vector.
host::Result<std::vector<m3::PaperInfo>> read_papers() {
    Module spec(u"M3KVSPEC.DLL");
    if (spec.get() == nullptr) {
        return host::Error{"cannot load the model specification library"};
    }
    auto count_fn = spec.find<m3::GetPaperSettingFn>("GetPaperSetting");
    auto enum_fn = spec.find<m3::EnumPaperInfoFn>("EnumPaperInfo");
    std::int16_t count = 0;
    // These two exports report success with 0, unlike those of the command library, which use 1. A
    // negative count must stop here, as the cast below would make it an enormous size.
    if (count_fn == nullptr || enum_fn == nullptr || count_fn(&count) != 0 || count <= 0) {
        return host::Error{"the model specification library reports no paper table"};
    }
    std::vector<m3::PaperInfo> papers(static_cast<std::size_t>(count));
    if (enum_fn(count, papers.data()) != 0) {
        return host::Error{"the model specification library cannot list its papers"};
    }
    return papers;
}

// Returns "" or the reason for the failure. The stream goes to a second file beside the output and
// is then renamed over it, so a failed write leaves an earlier output as it was. Both names are in
// one folder because a rename cannot cross file systems.
std::string write_atomically(const fs::path& output, const Bytes& stream) {
    std::error_code ec;
    if (output.has_parent_path()) {
        fs::create_directories(output.parent_path(), ec);
    }
    const fs::path partial = output.string() + ".partial-" + std::to_string(::getpid());
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
        // Flushing before the test brings out errors that would otherwise wait in the stream's
        // buffer until it closes.
        out.flush();
        if (!out) {
            out.close();
            fs::remove(partial, ec);
            return "cannot write " + output.string();
        }
    }
    fs::rename(partial, output, ec);
    if (ec) {
        fs::remove(partial, ec);
        return "cannot write " + output.string() + ": " + ec.message();
    }
    return "";
}

struct CommandExports {
    m3::SetJobInfoFn set_job = nullptr;
    m3::SetPageInfoFn set_page = nullptr;
    m3::GetStreamPieceFn job_header = nullptr, page_header = nullptr, page_end = nullptr, job_end = nullptr;
    m3::CacheBandDataFn cache_band = nullptr;
    m3::ConvertPageDataFn convert = nullptr;
    m3::GetImageDataFn image = nullptr;
    m3::FreeBufferFn free_buffer = nullptr;
};

}  // namespace

host::Result<HarnessReport> run_job(const HarnessRequest& request) {
    auto read = picture::read_picture(request.photo);
    if (!read) {
        return host::Error{"photo " + read.message()};
    }
    const picture::RgbImage photo = std::move(*read);

    // Declared before the modules so that it is destroyed after them: the command library is
    // unloaded before its folder is deleted.
    StagedRoot staged;
    const fs::path modules = request.root / kDriverFolder;
    const fs::path spec = request.spec.value_or(modules / "M3KVSPEC.DLL");
    // The copies get fixed names whatever the given files are called, since the modules are loaded
    // by these names.
    for (auto [file, name] : {std::pair{modules / "M3KVCMD.dll", "M3KVCMD.dll"},
                              std::pair{modules / "M3KVCA.DLL", "M3KVCA.DLL"}, std::pair{spec, "M3KVSPEC.DLL"}}) {
        if (std::string error = staged.stage(file, name); !error.empty()) {
            return host::Error{error};
        }
    }
    const auto model_file = model_file_beside(spec);
    if (!model_file) {
        return host::Error{"no model file " + spec.stem().string() + ".ini beside " + spec.string()};
    }
    if (std::string error = staged.stage(*model_file, "M3KVSPEC.ini"); !error.empty()) {
        return host::Error{error};
    }
    // Must come before the first module is loaded, or the names would be looked up under the
    // former root.
    staged.enter();

    auto papers = read_papers();
    if (!papers) {
        return host::Error{papers.message()};
    }
    auto record = page_record(*papers, request.job);
    if (!record) {
        return host::Error{record.message()};
    }
    HarnessReport report;
    report.page = *record;
    const m3::JobPageInfo job = job_record(request.job);

    Module library(u"M3KVCMD.dll");
    // The values follow the order of the members in CommandExports. The four stream pieces share
    // one type, so two of them swapped would still compile and put the stream in the wrong order.
    CommandExports x{library.find<m3::SetJobInfoFn>("SetJobInfo"),
                     library.find<m3::SetPageInfoFn>("SetPageInfo"),
                     library.find<m3::GetStreamPieceFn>("GetJobHeader"),
                     library.find<m3::GetStreamPieceFn>("GetPageHeader"),
                     library.find<m3::GetStreamPieceFn>("GetPageEnd"),
                     library.find<m3::GetStreamPieceFn>("GetJobEnd"),
                     library.find<m3::CacheBandDataFn>("CacheBandData"),
                     library.find<m3::ConvertPageDataFn>("ConvertPageData"),
                     library.find<m3::GetImageDataFn>("GetImageData"),
                     library.find<m3::FreeBufferFn>("FreeBuffer")};
    if (library.get() == nullptr) {
        return host::Error{"cannot load M3KVCMD.dll from " + modules.string()};
    }
    if (!x.set_job || !x.set_page || !x.job_header || !x.page_header || !x.page_end || !x.job_end ||
        !x.cache_band || !x.convert || !x.image || !x.free_buffer) {
        return host::Error{"M3KVCMD.dll lacks an export of the print path"};
    }

    Bytes stream;
    // Appends one header or end to the stream. A reported length above the buffer's size is
    // refused, because the copy would read past its end.
    auto piece = [&](m3::GetStreamPieceFn fn, const char* name) -> std::string {
        std::uint8_t buffer[kPieceBuffer] = {};
        std::uint32_t length = 0;
        if (fn(buffer, &length) != 1 || length > kPieceBuffer) {
            return std::string(name) + " failed";
        }
        stream.insert(stream.end(), buffer, buffer + length);
        return "";
    };
    m3::ShotInfo shot{};
    // The library takes a pointer it may write through, and the request is const, so it gets a
    // copy.
    m3::ImageSettings settings = request.settings;
    if (x.set_job(&job, &shot, &settings) != 1) {
        return host::Error{"SetJobInfo failed"};
    }
    if (auto e = piece(x.job_header, "GetJobHeader"); !e.empty()) return host::Error{e};
    if (x.set_page(&report.page, &shot, &settings) != 1) {
        return host::Error{"SetPageInfo failed (the page buffers cannot be had)"};
    }
    if (auto e = piece(x.page_header, "GetPageHeader"); !e.empty()) return host::Error{e};

    // The bands, as the driver's band surface delivers them.
    const m3::SizePair source = report.page.SourceArea;
    const m3::SizePair surface = report.page.DeviceExtent;
    // The photo is laid out on the source area while the bands run over the device extent; what
    // lies outside the photo's area comes out white.
    const PageRenderer renderer(photo, source.Width, source.Height, request.fit_photo);
    std::vector<std::uint8_t> pixels;
    // The bands share one pixel buffer, so Bits points at this band's pixels only until the next
    // call. The count goes up before the library is called, which makes the number in an error
    // message that of the failing band, counted from 1.
    auto deliver = [&](std::int32_t x0, std::int32_t y0, std::int32_t w, std::int32_t h) {
        renderer.render(x0, y0, w, h, pixels);
        m3::BandInfo band{};
        band.Width = w;
        band.Height = h;
        band.Stride = w * 3;
        band.Bits = pixels.data();
        ++report.bands;
        report.band_width = static_cast<std::uint32_t>(w);
        report.band_height = static_cast<std::uint32_t>(h);
        return x.cache_band(&band) == 1;
    };
    if (request.job.landscape) {
        const std::int32_t strip = landscape_strip_width(surface.Width, request.band_halvings);
        // Strips go from the right edge to the left at full width, so the last may start left of
        // the page, where the renderer gives white. A width of 2400 without halvings has strips of
        // 1216 at 1184 and -32. Testing after the delivery sends the strip that reaches column 0
        // before stopping.
        for (std::int32_t left = surface.Width - strip;; left -= strip) {
            if (!deliver(left, 0, strip, surface.Height)) {
                return host::Error{"CacheBandData failed on band " + std::to_string(report.bands)};
            }
            if (left <= 0) break;
        }
    } else {
        const std::int32_t rows = portrait_band_rows(surface.Height, request.band_halvings);
        // The last band keeps its full height too: 4816 rows in bands of 75 make 65 bands, the
        // last starting at 4800 with 59 white rows below the surface.
        for (std::int32_t top = 0; top < surface.Height; top += rows) {
            if (!deliver(0, top, surface.Width, rows)) {
                return host::Error{"CacheBandData failed on band " + std::to_string(report.bands)};
            }
        }
    }
    if (x.convert() != 1) {
        return host::Error{"ConvertPageData failed"};
    }
    const m3::SizePair image16 = report.page.ImageSize16;
    Bytes image(std::size_t(image16.Width) * image16.Height * 2 + 1);
    std::uint32_t image_length = 0;
    // The spare byte makes this test exact: a 16 × 16 image has a buffer of 513 bytes, so lengths
    // up to 512 pass and 513 is refused.
    if (x.image(image.data(), &image_length) != 1 || image_length >= image.size()) {
        return host::Error{"GetImageData failed"};
    }
    stream.insert(stream.end(), image.begin(), image.begin() + image_length);
    report.image_bytes = image_length;
    if (auto e = piece(x.page_end, "GetPageEnd"); !e.empty()) return host::Error{e};
    if (auto e = piece(x.job_end, "GetJobEnd"); !e.empty()) return host::Error{e};
    x.free_buffer();

    report.stream_bytes = stream.size();
    if (std::string error = write_atomically(request.output, stream); !error.empty()) {
        return host::Error{error};
    }
    return report;
}

}  // namespace bandharness
