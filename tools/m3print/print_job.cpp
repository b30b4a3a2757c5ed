/*
 * Runs one print job from the command line to the summary line. run parses the options, settles
 * where the stream goes, makes a working root the host's root directory, and applies the printer
 * settings before it opens the device context. Photos come page by page from a PhotoPipeline and
 * are drawn into that context. For a file or standard output a PortReader carries the stream from
 * the port pipe to the output, which is committed only once the reader has finished. The listing
 * and page size requests return before a document is started.
 */
#include "print_job.h"

#include "signal_cleanup.h"
#include "status_session.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sys/mman.h>
#include <unistd.h>

#include "cmdlib/preview/picture.h"
#include "cmdlib/preview/script.h"
#include "cmdlib/preview/show_preview.h"
#include "host/codepage.h"
#include "host/last_error.h"
#include "host/paths.h"
#include "host/window/backend.h"
#include "job_options.h"
#include "model_settings.h"
#include "output_target.h"
#include "page_image.h"
#include "photo_decode.h"
#include "photo_pipeline.h"
#include "photo_layout.h"
#include "photo_scale.h"
#include "picture_write.h"
#include "printed_look.h"
#include "standard_streams.h"
#include "printrun/device_context.h"
#include "stream_parser.h"
#include "test_page.h"
#include "working_root.h"

namespace fs = std::filesystem;

namespace m3print {
namespace {

// Exit statuses: 1 when the job or its preparation fails, 2 when the options themselves are wrong
// or do not go together.
constexpr int kJobFailed = 1;
constexpr int kUsage = 2;

int fail(int status, const std::string& message) {
    std::fprintf(stderr, "m3print: %s\n", message.c_str());
    return status;
}

// Writes one picture a page, numbered from 1: the prefix "out" gives out-1.png, out-2.png. A
// stream with faults is refused before the first picture, but a failure at page 3 leaves those of
// pages 1 and 2 in place.
host::Status write_previews(const std::string& prefix, std::span<const std::uint8_t> bytes) {
    const m3::stream::Stream stream = m3::stream::parse_stream(bytes);
    if (!stream.ok()) {
        return host::Error{"the printer's stream has " + std::to_string(stream.fault_count()) +
                           " faults; no preview written"};
    }
    for (std::size_t i = 0; i < stream.pages.size(); ++i) {
        auto decoded = m3::stream::decode_page_image(stream.pages[i], bytes);
        if (!decoded) {
            return host::Error{"page " + std::to_string(i + 1) + " cannot be decoded: " + decoded.message()};
        }
        m3::stream::show_as_printed(stream.pages[i], *decoded);
        const fs::path file = prefix + "-" + std::to_string(i + 1) + ".png";
        if (auto status = picture::write_png(file, *decoded); !status) {
            return status;
        }
    }
    return {};
}

// The preview before each page: played from a script (checked here, so that a wrong line
// is reported before anything prints) or shown on the desktop.
host::Status prepare_preview(const JobOptions& options) {
    // A script wins over the desktop when both are asked for, and then no display is needed.
    if (options.preview_script) {
        std::ifstream in(*options.preview_script, std::ios::binary);
        if (!in) {
            return host::Error{"--preview-script: cannot read " + options.preview_script->string()};
        }
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The parsed steps are dropped; only the script's path is passed on, through the
        // environment.
        if (auto steps = m3::cmd::preview::parse_script(text); !steps) {
            return host::Error{options.preview_script->string() + ": " + steps.message()};
        }
        std::error_code ec;
        const fs::path absolute = fs::absolute(*options.preview_script, ec);
        // An absolute path stays right if the current directory changes; if it cannot be formed,
        // the path is used as given.
        const fs::path script = ec ? *options.preview_script : absolute;
        ::setenv(m3::cmd::preview::kPreviewScriptVariable, script.c_str(), 1);
        // Each dialog the script shows is left beside it as a picture.
        const fs::path stem = script.parent_path() / script.stem();
        ::setenv(m3::cmd::preview::kPreviewPicturesVariable, stem.c_str(), 1);
        return {};
    }
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY counts as none.
    if (display == nullptr || *display == '\0') {
        return host::Error{"--preview shows the preview on a desktop, and there is none (DISPLAY is not set); "
                           "--preview-script FILE plays the preview without one"};
    }
    if (auto started = host::win::start_display(host::win::Backend::desktop); !started) {
        return host::Error{"--preview: " + started.message()};
    }
    return {};
}

}  // namespace

// Returns the process's exit status. The order of the steps matters: whatever can be checked
// without the printer is checked before the document starts.
int run(const std::vector<std::string>& args) {
    const auto started = std::chrono::steady_clock::now();
    ParseResult parsed = parse_options(args);
    if (!parsed) {
        std::fprintf(stderr, "m3print: %s\nRun m3print --help for the options.\n", parsed.message().c_str());
        return kUsage;
    }
    // A request for text, not an error: it goes to standard output with status 0.
    if (auto* request = std::get_if<UsageRequest>(&*parsed)) {
        std::fputs(request->text.c_str(), stdout);
        return 0;
    }
    JobOptions& options = std::get<JobOptions>(*parsed);
    const bool with_preview = options.preview || options.preview_script;
    if (with_preview) {
        // Done before standard input is read, so a wrong script line is reported without waiting
        // for the photo.
        if (auto status = prepare_preview(options); !status) return fail(kJobFailed, status.message());
    }
    // Kept until run returns, because the photo's entry in the list is replaced by the path of
    // this spooled file and is read again when its page comes.
    std::optional<SpooledInput> stdin_photo;
    std::string stdin_title;
    for (fs::path& photo : options.photos) {
        if (photo != "-") continue;
        auto spooled = SpooledInput::from_stdin();
        if (!spooled) return fail(kJobFailed, spooled.message());
        stdin_photo.emplace(std::move(*spooled));
        // The title would otherwise be taken from the spooled file's name; it matters only for the
        // first photo, which names the job.
        if (&photo == &options.photos.front()) stdin_title = "standard input";
        photo = stdin_photo->file();
    }
    if (options.device && options.preview_prefix) {
        return fail(kUsage, "--preview-prefix needs the stream in a file: it cannot be combined with --device");
    }
    // Every photo is checked now, so that a wrong name in fifth place does not show up after four
    // printed pages.
    for (const fs::path& photo : options.photos) {
        std::error_code ec;
        if (!fs::exists(photo, ec)) {
            return fail(kJobFailed, photo.string() + ": no such file");
        }
        if (!fs::is_regular_file(photo, ec)) {
            return fail(kJobFailed, photo.string() + ": not a file that can be read");
        }
    }

    // Where the stream goes is settled before anything is printed.
    std::optional<OutputPlan> plan;
    // plan stays empty only for the page size request, which returns before plan is dereferenced.
    if (!options.show_page) {
        const bool device_option = options.device.has_value();
        // The second argument tells whether the output still has its default value; naming that
        // same value on the command line looks no different.
        auto planned = plan_output(device_option ? *options.device : options.output,
                                   options.output == JobOptions{}.output, device_option, options.photos);
        if (!planned) return fail(kJobFailed, planned.message());
        plan = *planned;
        if (options.preview_prefix) {
            // Checked again on the plan, since an output given without --device can still turn out
            // to be something other than a file.
            if (plan->kind != OutputPlan::Kind::File) {
                return fail(kUsage, "--preview-prefix needs the stream in a file: " + plan->name +
                                        " is not one");
            }
            if (auto status = check_preview_prefix(*options.preview_prefix); !status) {
                return fail(kJobFailed, status.message());
            }
        }
    }
    const bool to_device = plan && plan->kind == OutputPlan::Kind::Device;

    const fs::path source_root = options.root ? *options.root : host::root_directory();
    // Read from the source root by its path, before the host's root is switched to the working
    // root.
    const auto saved = saved_printer_settings(source_root, kPrinterName);
    auto made = WorkingRoot::create(source_root,
                                    to_device ? std::optional<fs::path>(plan->path) : std::nullopt,
                                    options.write_timeout);
    if (!made) {
        return fail(kJobFailed, made.message());
    }
    const std::unique_ptr<WorkingRoot>& root = *made;
    // Must come before the model settings are loaded and the printer is opened: neither call is
    // given a path.
    host::set_root_directory(root->path());

    auto model = load_model_settings();
    if (!model) {
        return fail(kJobFailed, model.message());
    }
    // Saved settings go into the model first, so the listing and apply_settings both work from
    // them.
    if (saved) use_saved_settings(*model, *saved);
    if (options.list) {
        std::fputs(model_listing(*model).c_str(), stdout);
        return 0;
    }
    auto applied = apply_settings(options, *model);
    if (!applied) {
        return fail(kUsage, applied.message());
    }
    m3::DriverDevmode devmode = *applied;
    // Set after the options are applied, so the preview is on whatever the settings say.
    if (with_preview) {
        devmode.Private.Preview = 1;
        devmode.Private.PreviewPage = 1;  // every page, not only the first
    }

    // The first photo decides the page's orientation for "auto"; it is kept for page 1.
    std::optional<printrun::Image24> first;
    if (!options.photos.empty() && options.orientation == Orientation::Auto) {
        // Decoded without a page size, because the page is not known until the orientation is
        // chosen.
        auto photo = load_photo(options.photos.front());
        if (!photo) return fail(kJobFailed, photo.message());
        first = std::move(*photo);
        // 3000 x 2000 gives landscape; a square photo gives portrait. The field bit below marks
        // dmOrientation as set.
        devmode.Public.dmOrientation = first->width > first->height ? m3::kLandscape : m3::kPortrait;
        devmode.Public.dmFields |= m3::kDmOrientation;
    }

    auto dc_made = printrun::PrinterDC::create(kPrinterName, devmode);
    if (!dc_made) {
        return fail(kJobFailed, "the printer cannot be opened: " + dc_made.message());
    }
    printrun::PrinterDC& dc = *dc_made.value();
    // In the final orientation, as the devmode was complete when the context was created.
    const EngSize page = dc.page_size();
    if (options.show_page) {
        std::printf("%d x %d\n", page.cx, page.cy);
        return 0;
    }
    const m3::DriverDevmode used = dc.session().devmode().as<m3::DriverDevmode>();
    // Chosen from the devmode the session holds, not the one asked for. An explicit scaling option
    // comes first; otherwise AspectRatio 0 stretches, Frame 0 fills the page, and the rest fit
    // inside it.
    const Placement placement = options.scaling                 ? *options.scaling
                                : used.Private.AspectRatio == 0 ? Placement::Stretch
                                : used.Private.Frame == 0       ? Placement::Fill
                                                                : Placement::Fit;

    // A file gets its stream through the port pipe as the job runs; a device takes it
    // from the spooler directly.
    std::unique_ptr<OutputFile> output;
    // Declared after output, which it is given to write to: locals are destroyed in reverse order,
    // so the reader goes first.
    std::unique_ptr<PortReader> reader;
    if (!to_device) {
        if (plan->kind == OutputPlan::Kind::StandardOutput) {
            output = OutputFile::standard_output();
        } else {
            auto created = OutputFile::create(plan->path);
            if (!created) return fail(kJobFailed, created.message());
            output = std::move(*created);
        }
        auto started_reader = PortReader::start(root->port_pipe(), *output);
        if (!started_reader) return fail(kJobFailed, started_reader.message());
        reader = std::move(*started_reader);
    }
    // Whatever way the run ends, the job lets go of the port before the reader waits for
    // the pipe's end.
    struct EndJob {
        printrun::PrinterDC& dc;
        // Declared last of the three, so it runs before reader and output are destroyed. It also
        // runs after a successful end_doc, so abort_doc has to accept a job that is already over.
        ~EndJob() { dc.abort_doc(); }
    } end_job{dc};
    const std::string destination = plan->name;
    // The output's own failure (a full disk, say) explains a failed delivery best.
    StatusSession* session = nullptr;  // set once the job started
    // For failures of the document or its delivery. The last error is recorded before abort_doc
    // can replace it, and the job is aborted before finish, which waits for the pipe's end.
    auto delivery_failure = [&](const std::string& message) {
        if (session != nullptr) session->failed(host::last_error());
        dc.abort_doc();
        // A cancel is known only by these words in the message, so they must stay the same where
        // the message is made.
        if (with_preview && message.find("was cancelled") != std::string::npos) {
            if (reader) (void)reader->finish();
            return fail(kJobFailed, "the job was cancelled in the preview; nothing was printed");
        }
        if (reader) {
            if (auto status = reader->finish(); !status) return fail(kJobFailed, status.message());
        }
        std::string text = (to_device ? "cannot deliver the job to " + destination + ": " : std::string()) + message;
        // Also matched by its wording; the limit in force is added so that the user sees which
        // option to raise.
        if (to_device && message.find("time-out") != std::string::npos) {
            text += " (" + std::to_string(options.write_timeout.count()) + " s, see --write-timeout)";
        }
        return fail(kJobFailed, text);
    };

    // The given title comes first, then standard input, then the test page when there are no
    // photos, else the first photo's file name: pictures/cat.jpg gives cat.jpg.
    const std::string title =
        !options.title.empty()   ? options.title
        : !stdin_title.empty()   ? stdin_title
        : options.photos.empty() ? std::string("Test page")
                                 : options.photos.front().filename().string();
    // session is still null here, so a failure to start reports nothing to a status session.
    if (auto status = dc.start_doc(std::u16string(title.begin(), title.end())); !status) {
        return delivery_failure("the job cannot start: " + status.message());
    }
    const bool photo_from_stdin = std::count(options.photos.begin(), options.photos.end(), fs::path("-")) > 0;
    // Its objects are files in the working root: made under the signal cleanup's lock, so an
    // interruption never races their making and leaves them behind.
    std::optional<StatusSession> started_session;
    make_removed_on_signal([&]() -> std::optional<fs::path> {
        started_session.emplace(host::utf8_to_utf16(title), options.status_monitor, options.status_script,
                                !photo_from_stdin);
        // The path handed back is what an interruption has to remove.
        return root->path() / ".ipc";
    });
    StatusSession& status_session = *started_session;
    session = &status_session;
    // Progress lines are for someone watching; a redirected standard error does not get them.
    const bool progress = isatty(fileno(stderr)) != 0;
    const std::size_t page_count = options.photos.size() + (options.test_page ? 1 : 0);
    // For a photo that cannot be prepared or drawn. Unlike delivery_failure it leaves the status
    // session alone and does not mention the destination, but a failure of the output still takes
    // precedence.
    auto abandon = [&](const std::string& message) {
        dc.abort_doc();
        if (reader) {
            if (auto status = reader->finish(); !status) return fail(kJobFailed, status.message());
        }
        return fail(kJobFailed, message);
    };
    // first is moved in, so page 1 does not decode its photo a second time.
    PhotoPipeline photos_ahead(options.photos, PhotoSetup{page, placement, is_reversed(options.orientation)},
                               std::move(first));
    for (std::size_t i = 0; i < page_count; ++i) {
        // The test page comes after the photos: with two photos there are three pages and i = 2 is
        // the test page, so photos[i] must not be read for it.
        const bool is_test_page = i == options.photos.size();
        const std::string name = is_test_page ? "test page" : options.photos[i].string();
        if (progress) std::fprintf(stderr, "m3print: page %zu of %zu: %s\n", i + 1, page_count, name.c_str());
        status_session.page(i + 1, page_count);
        if (auto status = dc.start_page(); !status) {
            return delivery_failure("page " + std::to_string(i + 1) + ": " + status.message());
        }
        if (is_test_page) {
            // The final else below takes whatever kind of operation is left, the gradient. A new
            // kind needs a branch of its own before it.
            for (const printrun::DrawOp& op : make_test_page(page).ops) {
                std::visit(
                    [&](const auto& item) {
                        using T = std::decay_t<decltype(item)>;
                        if constexpr (std::is_same_v<T, printrun::DrawImage>) dc.draw_image(item.image, item.target);
                        else if constexpr (std::is_same_v<T, printrun::FillRect>) dc.fill_rect(item.rect, item.brush);
                        else if constexpr (std::is_same_v<T, printrun::FillPolygon>)
                            dc.fill_polygon(item.points, item.brush, item.winding);
                        else if constexpr (std::is_same_v<T, printrun::DrawLine>)
                            dc.draw_line(item.from, item.to, item.color, item.width);
                        else if constexpr (std::is_same_v<T, printrun::DrawText>)
                            dc.draw_text(item.text, item.origin, item.face, item.size, item.color);
                        else dc.fill_gradient(item.rect, item.from, item.to, item.vertical);
                    },
                    op);
            }
        } else {
            // i runs upwards from 0, the order in which the pipeline prepares ahead. The reference
            // below stays good until this page's drawing is done.
            auto prepared = photos_ahead.take(i);
            if (!prepared) return abandon(prepared.message());
            PlacedPhoto& placed = *prepared;
            if (auto status = dc.draw_image(placed.image, placed.target); !status) {
                return abandon(name + ": " + status.message());
            }
        }
        if (auto status = dc.end_page(); !status) {
            return delivery_failure("page " + std::to_string(i + 1) + ": " + status.message());
        }
    }
    if (auto status = dc.end_doc(); !status) {
        // For a device delivery_failure puts its own words in front, so the bare message is
        // passed.
        return delivery_failure(to_device ? status.message() : "the job was not delivered: " + status.message());
    }

    std::optional<std::uintmax_t> bytes_delivered;
    if (output) {
        // The size is final and the file complete only after the reader has seen the end of the
        // stream.
        if (auto status = reader->finish(); !status) return fail(kJobFailed, status.message());
        // An empty result is not committed, and mmap below, which refuses a length of zero, never
        // gets one.
        if (output->size() == 0) return fail(kJobFailed, "the printer's port received nothing");
        if (auto status = output->commit(); !status) return fail(kJobFailed, status.message());
        bytes_delivered = output->size();
        if (options.preview_prefix) {
            // Our own bytes, even if another job replaced the file meanwhile.
            void* mapped = ::mmap(nullptr, output->size(), PROT_READ, MAP_SHARED, output->fd(), 0);
            if (mapped == MAP_FAILED) return fail(kJobFailed, "cannot read back " + destination + " for the previews");
            // The result is kept in a variable so that the mapping is released before a failure
            // returns. The output is already committed by then, so it stays even when a preview
            // fails.
            const host::Status previews = write_previews(
                *options.preview_prefix, std::span(static_cast<const std::uint8_t*>(mapped), output->size()));
            ::munmap(mapped, output->size());
            if (!previews) return fail(kJobFailed, previews.message());
        }
    }
    // A device node does not tell how much it took.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // For a device the count is left empty and the summary says "the job" instead of a number of
    // bytes.
    const std::string bytes_text = bytes_delivered ? std::to_string(*bytes_delivered) + " bytes" : "the job";
    // With the stream on standard output the summary goes to standard error.
    const bool stream_on_stdout = options.output == kStandardOutputName && !options.device;
    std::fprintf(stream_on_stdout ? stderr : stdout, "m3print: %zu page%s, %s to %s in %.2f s\n", page_count,
                 page_count == 1 ? "" : "s", bytes_text.c_str(), destination.c_str(), seconds);
    return 0;
}

}  // namespace m3print
