/*
 * Loads the command library and makes the job's calls into it through the device instance. Each
 * call finds its export through command_export and passes the result to settle, and either of them
 * unloads the module on failure. The null handle left behind makes later calls fail at once, until
 * bind_command_library loads a module again. Stream pieces go on to write_output.
 */
#include "command_library.h"

#include <memory>
#include <new>
#include <optional>

#include "common/command_library_exports.h"
#include "common/module_names.h"
#include "host/paths.h"
#include "job_output.h"

namespace m3::gdrv {
namespace {

using CacheBandDataFn = std::int32_t (*)(const BandInfo*);
using ConvertPageDataFn = std::int32_t (*)();
using ShowPreviewFn = std::int32_t (*)(const PaperInfo*);

template <typename Fn>
Fn command_export(DeviceInstance& d, const char* name) {
    if (d.command_library == nullptr) {
        return nullptr;
    }
    auto fn = host::find_export_as<Fn>(d.command_library, name);
    if (fn == nullptr) {
        unload_command_library(d);
    }
    return fn;
}

// A zero result makes the library unusable for the rest of the document.
bool settle(DeviceInstance& d, std::int32_t result) {
    if (result == 0) {
        unload_command_library(d);
        return false;
    }
    return true;
}

}  // namespace

bool bind_command_library(DeviceInstance& d) {
    // The name is looked up first, but the old module is released even when no name is found, so a
    // failed bind leaves nothing loaded.
    auto name = lookup_module_name(static_cast<int>(ModuleRole::CommandLibrary), d.spec_library);
    unload_command_library(d);
    if (!name || name->empty()) {
        return false;
    }
    // The two parts are joined as they are, so the path separator must come from one of them.
    d.command_library = host::load_module(host::driver_directory() + *name);
    return d.command_library != nullptr;
}

void unload_command_library(DeviceInstance& d) {
    if (d.command_library != nullptr) {
        host::free_module(d.command_library);
        // Clearing the handle makes a second unload harmless and is what later calls test.
        d.command_library = nullptr;
    }
}

bool call_set_job_info(DeviceInstance& d, const JobPageInfo& job) {
    auto fn = command_export<SetJobInfoFn>(d, "SetJobInfo");
    return fn != nullptr && settle(d, fn(&job, &d.shot_info, &d.devmode.Private.Image));
}

bool call_set_page_info(DeviceInstance& d, const JobPageInfo& page) {
    auto fn = command_export<SetPageInfoFn>(d, "SetPageInfo");
    return fn != nullptr && settle(d, fn(&page, &d.shot_info, &d.devmode.Private.Image));
}

bool call_cache_band_data(DeviceInstance& d, const BandInfo& band) {
    auto fn = command_export<CacheBandDataFn>(d, "CacheBandData");
    return fn != nullptr && settle(d, fn(&band));
}

bool call_convert_page_data(DeviceInstance& d) {
    auto fn = command_export<ConvertPageDataFn>(d, "ConvertPageData");
    return fn != nullptr && settle(d, fn());
}

std::optional<std::int32_t> call_show_preview(DeviceInstance& d) {
    auto fn = command_export<ShowPreviewFn>(d, "ShowPreview");
    if (fn == nullptr) {
        return std::nullopt;
    }
    const std::int32_t result = fn(&d.output_paper);
    if (!settle(d, result)) {
        return std::nullopt;
    }
    // This is never 0, since settle has turned that into nullopt. kPreviewCancelled is 2, so a
    // cancelled preview leaves the library loaded.
    return result;
}

void emit_stream_piece(DeviceInstance& d, const char* export_name, std::size_t capacity) {
    auto fn = command_export<GetStreamPieceFn>(d, export_name);
    if (fn == nullptr) {
        return;
    }
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[capacity]());
    if (!buffer) {
        return;
    }
    std::uint32_t length = 0;
    // A non-zero result with a length of 0 is a valid empty piece: nothing is written and the
    // library stays loaded.
    if (!settle(d, fn(buffer.get(), &length)) || length == 0) {
        return;
    }
    // The library promises never to exceed the buffer; a count beyond it is not trusted.
    if (length > capacity) {
        return;
    }
    // The mark is raised around this one write, so output from elsewhere is not covered by it.
    d.command_output_window = 1;
    write_output(d, buffer.get(), length);
    d.command_output_window = 0;
}

}  // namespace m3::gdrv
