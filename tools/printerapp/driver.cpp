#include "driver.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "job_settings.h"
#include "package_print.h"
#include "picture_write.h"
#include "raster_page.h"

namespace fs = std::filesystem;

namespace printerapp {
namespace {

constexpr char kTestPageMagic[] = "M3-TEST-PAGE\n";

const ModelCaps* g_caps = nullptr;

// PAPPL 1.3 checks for a job to start without holding the printer's lock, so clients
// submitting at the same moment can start a second job thread on the printer, or the
// same job twice, both using the printer's one device, which the first to finish then
// closes. Every job's processing passes this gate: a job already in progress is not
// printed again, streams are written one at a time, and no job returns (letting PAPPL
// close the device) while another still holds the same device.
class JobGate {
public:
    JobGate(pappl_job_t* job, pappl_device_t* device) : job_(job), device_(device) {
        std::unique_lock lock(mutex());
        ++holders()[device_];
        duplicate_ = !active().insert(job_).second;
        if (duplicate_) {
            papplLogJob(job, PAPPL_LOGLEVEL_WARN, "%s", "Job started twice; the second start waits and prints nothing.");
            changed().wait(lock, [&] { return active().count(job_) == 0; });
        }
    }
    ~JobGate() {
        std::unique_lock lock(mutex());
        if (--holders()[device_] == 0) holders().erase(device_);
        if (!duplicate_) active().erase(job_);
        changed().notify_all();
        changed().wait(lock, [&] { return holders().count(device_) == 0; });
    }
    JobGate(const JobGate&) = delete;
    JobGate& operator=(const JobGate&) = delete;
    bool duplicate() const { return duplicate_; }
    // Held while a stream goes to the device.
    static std::mutex& writing() {
        static std::mutex m;
        return m;
    }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::condition_variable& changed() {
        static std::condition_variable c;
        return c;
    }
    static std::map<pappl_device_t*, int>& holders() {
        static std::map<pappl_device_t*, int> h;
        return h;
    }
    static std::set<pappl_job_t*>& active() {
        static std::set<pappl_job_t*> a;
        return a;
    }
    pappl_job_t* job_;
    pappl_device_t* device_;
    bool duplicate_ = false;
};

JobRequest request_from(const pappl_pr_options_t& o, bool raster) {
    JobRequest r;
    r.media_size = o.media.size_name;
    r.zero_margins = o.media.left_margin == 0 && o.media.right_margin == 0 && o.media.top_margin == 0 &&
                     o.media.bottom_margin == 0;
    r.media_type = o.media.type;
    r.copies = o.copies > 0 ? o.copies : 1;
    r.monochrome = o.print_color_mode == PAPPL_COLOR_MODE_MONOCHROME || o.print_color_mode == PAPPL_COLOR_MODE_BI_LEVEL ||
                   o.print_color_mode == PAPPL_COLOR_MODE_AUTO_MONOCHROME ||
                   o.print_color_mode == PAPPL_COLOR_MODE_PROCESS_MONOCHROME;
    r.orientation = static_cast<int>(o.orientation_requested);
    switch (o.print_scaling) {
        case PAPPL_SCALING_AUTO_FIT: r.scaling = Scaling::AutoFit; break;
        case PAPPL_SCALING_FILL: r.scaling = Scaling::Fill; break;
        case PAPPL_SCALING_FIT: r.scaling = Scaling::Fit; break;
        case PAPPL_SCALING_NONE: r.scaling = Scaling::None; break;
        default: r.scaling = Scaling::Auto; break;
    }
    r.resolution = o.printer_resolution[0];
    r.raster = raster;
    for (int i = 0; i < o.num_vendor; ++i) r.vendor[o.vendor[i].name] = o.vendor[i].value;
    return r;
}

// A vendor attribute the job does not give takes the printer's default (which the web
// interface may have changed from the model's).
void add_printer_defaults(pappl_job_t* job, JobRequest& request) {
    ipp_t* attrs = papplPrinterGetDriverAttributes(papplJobGetPrinter(job));
    for (const VendorAttribute& a : vendor_attributes(*g_caps)) {
        if (request.vendor.count(a.name) != 0) continue;
        const std::string name = std::string(a.name) + "-default";
        if (ipp_attribute_t* def = ippFindAttribute(attrs, name.c_str(), IPP_TAG_ZERO)) {
            char text[256];
            ippAttributeString(def, text, sizeof text);
            request.vendor[a.name] = text;
        }
    }
    ippDelete(attrs);
}

struct OptionsDeleter {
    void operator()(pappl_pr_options_t* o) const { papplJobDeletePrintOptions(o); }
};
using Options = std::unique_ptr<pappl_pr_options_t, OptionsDeleter>;

host::Result<PrintSettings> settings_of(pappl_job_t* job, const pappl_pr_options_t& options, bool raster) {
    JobRequest request = request_from(options, raster);
    // PAPPL fills in the printer's default orientation; a photo without one is turned
    // to suit its own shape.
    if (papplJobGetAttribute(job, "orientation-requested") == nullptr) request.orientation = 0;
    add_printer_defaults(job, request);
    auto settings = settings_for(*g_caps, request);
    if (!settings) {
        papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", settings.message().c_str());
        papplJobSetMessage(job, "%s", settings.message().c_str());
        // PAPPL takes vendor attributes and copies up to 999 without asking the driver,
        // so a value the model cannot print is found here and ends the job.
        papplJobSetReasons(job, PAPPL_JREASON_ERRORS_DETECTED, PAPPL_JREASON_NONE);
    }
    return settings;
}

void log_device_error(const char* message, void* job) {
    papplLogJob(static_cast<pappl_job_t*>(job), PAPPL_LOGLEVEL_ERROR, "%s", message);
}

// Hands the job's device to `write`, which sends the whole stream; false when the printer
// did not take it.
bool send_to_printer(pappl_job_t* job, pappl_device_t* device, int pages,
                     const std::function<std::optional<std::uintmax_t>(pappl_device_t*)>& write) {
    std::lock_guard writing(JobGate::writing());
    // PAPPL closes a file:// device when any job ends, also one another job is still
    // using; a file device of the job's own (the same file, by the job's name) is safe.
    pappl_printer_t* printer = papplJobGetPrinter(job);
    const char* uri = papplPrinterGetDeviceURI(printer);
    pappl_device_t* own = nullptr;
    if (uri != nullptr && std::strncmp(uri, "file:", 5) == 0) {
        own = papplDeviceOpen(uri, papplJobGetName(job), log_device_error, job);
        if (own == nullptr) return false;
    }
    pappl_device_t* target = own != nullptr ? own : device;
    const std::optional<std::uintmax_t> sent = write(target);
    papplDeviceFlush(target);
    if (own != nullptr) papplDeviceClose(own);
    if (!sent) {
        papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "The printer did not take the job's stream.");
        papplPrinterSetReasons(printer, PAPPL_PREASON_OTHER, PAPPL_PREASON_NONE);
        return false;
    }
    // The printer took a whole job again: an earlier device error is over.
    papplPrinterSetReasons(printer, PAPPL_PREASON_NONE, PAPPL_PREASON_OTHER);
    papplJobSetImpressionsCompleted(job, pages);
    // PAPPL's log formatting knows only the plain conversions: texts are made here.
    const std::string text = "Sent " + std::to_string(*sent) + " bytes to the printer.";
    papplLogJob(job, PAPPL_LOGLEVEL_INFO, "%s", text.c_str());
    return true;
}

// The whole stream to the device, unless the job was cancelled meanwhile.
bool deliver(pappl_job_t* job, pappl_device_t* device, const host::Result<std::vector<std::uint8_t>>& stream,
             int pages) {
    if (papplJobIsCanceled(job)) {
        papplLogJob(job, PAPPL_LOGLEVEL_INFO, "Cancelled; nothing sent to the printer.");
        return true;
    }
    if (!stream) {
        papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", stream.message().c_str());
        papplJobSetMessage(job, "%s", stream.message().c_str());
        // The settings were checked already: what the package refuses is the document.
        papplJobSetReasons(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR, PAPPL_JREASON_NONE);
        return false;
    }
    const auto& bytes = stream.value();
    return send_to_printer(job, device, pages, [&](pappl_device_t* target) -> std::optional<std::uintmax_t> {
        if (papplDeviceWrite(target, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            return std::nullopt;
        }
        return bytes.size();
    });
}

// The job's document file; a job whose document has gone (cancelled or purged while it
// waited) has none, and fails with a message instead of reading a null name.
const char* document_file(pappl_job_t* job) {
    const char* file = papplJobGetFilename(job);
    if (file == nullptr) {
        papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", "The job has no document file.");
    }
    return file;
}

// JPEG and PNG: the document file through m3print's photo path.
bool picture_filter(pappl_job_t* job, pappl_device_t* device, void*) {
    JobGate gate(job, device);
    if (gate.duplicate()) return true;
    Options options(papplJobCreatePrintOptions(job, 1, true));
    auto settings = settings_of(job, *options, false);
    if (!settings) return false;
    const char* file = document_file(job);
    if (file == nullptr) return false;
    papplJobSetImpressions(job, 1);
    const char* name = papplJobGetName(job);
    auto stream = print_pictures(*settings, {fs::path(file)}, name != nullptr ? name : "");
    return deliver(job, device, stream, 1);
}

bool test_page_filter(pappl_job_t* job, pappl_device_t* device, void*) {
    JobGate gate(job, device);
    if (gate.duplicate()) return true;
    Options options(papplJobCreatePrintOptions(job, 1, true));
    auto settings = settings_of(job, *options, false);
    if (!settings) return false;
    papplJobSetImpressions(job, 1);
    return deliver(job, device, print_test_page(*settings), 1);
}

// A stream made elsewhere for this printer goes as it is.
bool print_stream_file(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t* device) {
    JobGate gate(job, device);
    if (gate.duplicate()) return true;
    if (papplJobIsCanceled(job)) return true;
    const char* file = document_file(job);
    if (file == nullptr) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    // Copied through a small buffer: a client's stream may be of any size.
    return send_to_printer(job, device, 1, [&](pappl_device_t* target) -> std::optional<std::uintmax_t> {
        std::vector<char> buffer(std::size_t{64} << 10);
        std::uintmax_t sent = 0;
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
            const auto got = static_cast<std::size_t>(in.gcount());
            if (papplDeviceWrite(target, buffer.data(), got) != static_cast<ssize_t>(got)) return std::nullopt;
            sent += got;
        }
        if (in.bad()) return std::nullopt;
        return sent;
    });
}

// Raster jobs: each page gathered, kept as a PNG file, and the pages printed together
// once the client has sent them all.
struct RasterJob {
    host::Result<PrintSettings> settings{host::Error{}};
    fs::path folder;
    std::vector<fs::path> pages;
    std::unique_ptr<RasterPage> page;
    bool failed = false;

    ~RasterJob() {
        std::error_code ec;
        if (!folder.empty()) fs::remove_all(folder, ec);
    }
};

RasterJob* raster_job(pappl_job_t* job) { return static_cast<RasterJob*>(papplJobGetData(job)); }

bool raster_start_job(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t*) {
    auto state = std::make_unique<RasterJob>();
    state->settings = settings_of(job, *options, true);
    if (!state->settings) return false;
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "m3-printer-app-raster-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "Cannot make a folder for the job's pages.");
        return false;
    }
    state->folder = pattern;
    papplJobSetData(job, state.release());
    return true;
}

bool raster_start_page(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t*, unsigned) {
    RasterJob* state = raster_job(job);
    if (state == nullptr) return false;
    const cups_page_header2_t& h = options->header;
    RasterFormat format{h.cupsWidth, h.cupsHeight, h.cupsBitsPerPixel, h.cupsBytesPerLine, RasterSpace::Rgb};
    switch (h.cupsColorSpace) {
        case CUPS_CSPACE_SRGB:
        case CUPS_CSPACE_RGB:
        case CUPS_CSPACE_ADOBERGB: format.space = RasterSpace::Rgb; break;
        case CUPS_CSPACE_SW:
        case CUPS_CSPACE_W: format.space = RasterSpace::Gray; break;
        case CUPS_CSPACE_K: format.space = RasterSpace::Black; break;
        default:
            const std::string text = "Raster colour space " + std::to_string(h.cupsColorSpace) + " is not taken.";
            papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", text.c_str());
            papplJobSetReasons(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR, PAPPL_JREASON_NONE);
            state->failed = true;
            return false;
    }
    if (auto error = RasterPage::check(format)) {
        papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", error->c_str());
        papplJobSetReasons(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR, PAPPL_JREASON_NONE);
        state->failed = true;
        return false;
    }
    state->page = std::make_unique<RasterPage>(format);
    return true;
}

bool raster_write_line(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*, unsigned y, const unsigned char* line) {
    RasterJob* state = raster_job(job);
    if (state == nullptr || !state->page) return false;
    state->page->write_line(y, line);
    return true;
}

bool raster_end_page(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*, unsigned page) {
    RasterJob* state = raster_job(job);
    if (state == nullptr || !state->page) return false;
    if (papplJobIsCanceled(job)) {
        state->page.reset();
        return true;
    }
    // PAPPL counts the lines it skips at the end of a short page as read; the page
    // knows which it was given.
    if (!state->page->complete()) {
        papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", "The raster page ends before its last line.");
        state->page.reset();
        state->failed = true;
        return false;
    }
    picture::RgbImage image{static_cast<std::int32_t>(state->page->width()), static_cast<std::int32_t>(state->page->height()),
                            std::move(state->page->pixels())};
    state->page.reset();
    const fs::path file = state->folder / ("page-" + std::to_string(page) + ".png");
    if (auto status = picture::write_png(file, image); !status) {
        const std::string text = "Cannot keep page " + std::to_string(page) + ": " + status.message();
        papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", text.c_str());
        state->failed = true;
        return false;
    }
    state->pages.push_back(file);
    return true;
}

bool raster_end_job(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t* device) {
    std::unique_ptr<RasterJob> state(raster_job(job));
    papplJobSetData(job, nullptr);
    if (!state) return false;
    // A page that broke off or a stream that ended early: the job is aborted already
    // and nothing of it is printed.
    if (state->failed || papplJobGetState(job) == IPP_JSTATE_ABORTED) {
        papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "The raster document is damaged; nothing sent to the printer.");
        papplJobSetReasons(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR, PAPPL_JREASON_NONE);
        return false;
    }
    if (papplJobIsCanceled(job)) return deliver(job, device, host::Error{"cancelled"}, 0);
    if (state->pages.empty()) return true;
    const char* name = papplJobGetName(job);
    auto stream = print_pictures(*state->settings, state->pages, name != nullptr ? name : "");
    return deliver(job, device, stream, 0);
}

// The printer has no panel, light or sound: the request is shown in the log and as
// the printer's message.
void identify(pappl_printer_t* printer, pappl_identify_actions_t, const char* message) {
    const std::string text = std::string("Identify-Printer: ") + (message != nullptr ? message : "");
    papplLogPrinter(printer, PAPPL_LOGLEVEL_INFO, "%s", text.c_str());
}

const char* test_page(pappl_printer_t*, char* buffer, size_t size) {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "m3-test-page-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return nullptr;
    const bool written = write(fd, kTestPageMagic, sizeof kTestPageMagic - 1) == static_cast<ssize_t>(sizeof kTestPageMagic - 1);
    close(fd);
    if (!written || pattern.size() + 1 > size) return nullptr;
    std::memcpy(buffer, pattern.c_str(), pattern.size() + 1);
    return buffer;
}

const char* detect_format(const unsigned char* header, size_t size, void*) {
    const size_t magic = sizeof kTestPageMagic - 1;
    if (size >= magic && std::memcmp(header, kTestPageMagic, magic) == 0) return kTestPageFormat;
    return nullptr;
}

void add_vendor_attributes(const ModelCaps& caps, pappl_pr_driver_data_t* data, ipp_t* attrs) {
    static std::vector<std::string> names;
    names.clear();
    for (const VendorAttribute& a : vendor_attributes(caps)) names.emplace_back(a.name);
    data->num_vendor = 0;
    for (const VendorAttribute& a : vendor_attributes(caps)) {
        if (data->num_vendor >= PAPPL_MAX_VENDOR) break;
        data->vendor[data->num_vendor] = names[static_cast<std::size_t>(data->num_vendor)].c_str();
        ++data->num_vendor;
        const std::string supported = std::string(a.name) + "-supported";
        const std::string def = std::string(a.name) + "-default";
        const std::string value = vendor_default(caps, a.name);
        if (a.kind == VendorKind::Boolean) {
            ippAddBoolean(attrs, IPP_TAG_PRINTER, supported.c_str(), 1);
            ippAddBoolean(attrs, IPP_TAG_PRINTER, def.c_str(), value == "true");
        } else {
            ippAddRange(attrs, IPP_TAG_PRINTER, supported.c_str(), a.low, a.high);
            ippAddInteger(attrs, IPP_TAG_PRINTER, IPP_TAG_INTEGER, def.c_str(), std::atoi(value.c_str()));
        }
    }
}

}  // namespace

bool driver_callback(pappl_system_t*, const char* driver_name, const char*, const char*, pappl_pr_driver_data_t* data,
                     ipp_t** attrs, void*) {
    if (g_caps == nullptr || std::strcmp(driver_name, kDriverName) != 0) return false;
    const ModelCaps& caps = *g_caps;
    data->printfile_cb = print_stream_file;
    data->rstartjob_cb = raster_start_job;
    data->rstartpage_cb = raster_start_page;
    data->rwriteline_cb = raster_write_line;
    data->rendpage_cb = raster_end_page;
    data->rendjob_cb = raster_end_job;
    data->testpage_cb = test_page;
    data->identify_cb = identify;
    data->identify_supported = PAPPL_IDENTIFY_ACTIONS_DISPLAY;
    data->identify_default = PAPPL_IDENTIFY_ACTIONS_DISPLAY;
    data->has_supplies = true;
    data->format = kStreamFormat;
    std::snprintf(data->make_and_model, sizeof data->make_and_model, "%s", caps.model_name.c_str());
    data->ppm = 1;
    data->ppm_color = caps.color ? 1 : 0;
    data->kind = static_cast<pappl_kind_t>(PAPPL_KIND_PHOTO | PAPPL_KIND_POSTCARD);
    const unsigned modes = caps.color ? PAPPL_COLOR_MODE_AUTO | PAPPL_COLOR_MODE_COLOR | PAPPL_COLOR_MODE_MONOCHROME
                                      : PAPPL_COLOR_MODE_MONOCHROME;
    data->color_supported = static_cast<pappl_color_mode_t>(modes);
    data->color_default = caps.default_color ? PAPPL_COLOR_MODE_COLOR : PAPPL_COLOR_MODE_MONOCHROME;
    data->raster_types = static_cast<pappl_raster_type_t>(PAPPL_PWG_RASTER_TYPE_BLACK_1 | PAPPL_PWG_RASTER_TYPE_SGRAY_8 |
                                                          (caps.color ? PAPPL_PWG_RASTER_TYPE_SRGB_8 : 0));
    data->content_default = PAPPL_CONTENT_AUTO;
    data->quality_default = IPP_QUALITY_NORMAL;
    data->scaling_default = PAPPL_SCALING_AUTO;
    data->orient_default = IPP_ORIENT_PORTRAIT;
    data->duplex = PAPPL_DUPLEX_NONE;
    data->sides_supported = PAPPL_SIDES_ONE_SIDED;
    data->sides_default = PAPPL_SIDES_ONE_SIDED;

    data->num_resolution = 0;
    for (int dpi : caps.resolutions) {
        if (data->num_resolution >= PAPPL_MAX_RESOLUTION) break;
        data->x_resolution[data->num_resolution] = dpi;
        data->y_resolution[data->num_resolution] = dpi;
        ++data->num_resolution;
    }
    data->x_default = data->y_default = caps.resolutions.front();

    data->borderless = true;
    data->left_right = 0;
    data->bottom_top = 0;
    data->num_media = 0;
    for (const OutputPaper& paper : caps.papers) {
        if (data->num_media >= PAPPL_MAX_MEDIA) break;
        data->media[data->num_media++] = paper.pwg.c_str();
        data->left_right = std::max(data->left_right, paper.margin_x);
        data->bottom_top = std::max(data->bottom_top, paper.margin_y);
    }
    data->num_type = 0;
    for (const MediaKind& kind : caps.media) {
        if (data->num_type >= PAPPL_MAX_TYPE) break;
        data->type[data->num_type++] = kind.keyword.c_str();
    }
    data->num_source = 1;
    data->source[0] = "main";

    const OutputPaper& paper = *caps.paper_by_code(caps.default_paper);
    pappl_media_col_t& media = data->media_default;
    std::memset(&media, 0, sizeof media);
    std::snprintf(media.size_name, sizeof media.size_name, "%s", paper.pwg.c_str());
    media.size_width = paper.width;
    media.size_length = paper.length;
    if (caps.default_border) {
        media.left_margin = media.right_margin = data->left_right;
        media.top_margin = media.bottom_margin = data->bottom_top;
    }
    std::snprintf(media.source, sizeof media.source, "main");
    if (const MediaKind* kind = caps.media_by_code(caps.default_media)) {
        std::snprintf(media.type, sizeof media.type, "%s", kind->keyword.c_str());
    }
    data->media_ready[0] = media;

    *attrs = ippNew();
    add_vendor_attributes(caps, data, *attrs);
    ippAddBoolean(*attrs, IPP_TAG_PRINTER, "preferred-attributes-supported", 0);
    ippAddString(*attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "print-rendering-intent-default", nullptr, "auto");
    ippAddString(*attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "print-rendering-intent-supported", nullptr, "auto");
    // One-sided only: the back side is never printed, so it is never turned.
    ippAddString(*attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "pwg-raster-document-sheet-back", nullptr, "normal");
    return true;
}

void prepare_printer(pappl_printer_t* printer) {
    // The cassette's level is not known until the printer reports its status.
    pappl_supply_t ink{};
    ink.color = PAPPL_SUPPLY_COLOR_MULTIPLE;
    std::snprintf(ink.description, sizeof ink.description, "Ink cassette");
    ink.is_consumed = true;
    ink.level = -1;
    ink.type = PAPPL_SUPPLY_TYPE_INK_RIBBON;
    papplPrinterSetSupplies(printer, 1, &ink);
}

pappl_pr_driver_t* driver_list() {
    static pappl_pr_driver_t drivers[] = {{kDriverName, "M3 photo printer", nullptr, nullptr}};
    return drivers;
}

void install_driver(pappl_system_t* system, const ModelCaps& caps, pappl_pr_create_cb_t on_create) {
    g_caps = &caps;
    static std::string description;
    description = caps.model_name;
    driver_list()[0].description = description.c_str();
    papplSystemSetPrinterDrivers(system, 1, driver_list(), nullptr, on_create, driver_callback, nullptr);
    papplSystemAddMIMEFilter(system, "image/jpeg", kStreamFormat, picture_filter, nullptr);
    papplSystemAddMIMEFilter(system, "image/png", kStreamFormat, picture_filter, nullptr);
    papplSystemAddMIMEFilter(system, kTestPageFormat, kStreamFormat, test_page_filter, nullptr);
    papplSystemSetMIMECallback(system, detect_format, nullptr);
}

}  // namespace printerapp
