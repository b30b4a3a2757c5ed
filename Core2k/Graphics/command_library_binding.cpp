/*
 * Owns the command library's module handle and wraps its exports as typed calls. Every call goes
 * through find and then settle; when either fails it unloads the module, and the null handle makes
 * the following calls fail without reaching the library. Job data comes in as arguments, and
 * stream pieces go back to the caller, who does the writing.
 */
#include "command_library_binding.h"

#include <new>

#include "common/command_library_exports.h"
#include "common/module_names.h"
#include "host/paths.h"

namespace m3::gdrv {
namespace {

using ShowPreviewFn = std::int32_t (*)(const PaperInfo*);

}  // namespace

// The template can stay in this source file because it is private and its callers are the members
// below.
template <typename Fn>
Fn CommandLibraryBinding::find(const char* name) {
    if (module_ == nullptr) {
        return nullptr;
    }
    auto fn = host::find_export_as<Fn>(module_, name);
    if (fn == nullptr) {
        unload();
    }
    return fn;
}

// A zero result makes the library unusable for the rest of the document.
bool CommandLibraryBinding::settle(std::int32_t result) {
    if (result == 0) {
        unload();
        return false;
    }
    return true;
}

bool CommandLibraryBinding::bind(host::ModuleHandle spec_library) {
    auto name = lookup_module_name(static_cast<int>(ModuleRole::CommandLibrary), spec_library);
    // Unloading comes before the name test, so a model without a library name ends up unbound and
    // does not keep the previous module.
    unload();
    if (!name || name->empty()) {
        return false;
    }
    module_ = host::load_module(host::driver_directory() + *name);
    return module_ != nullptr;
}

void CommandLibraryBinding::unload() {
    if (module_ != nullptr) {
        host::free_module(module_);
        module_ = nullptr;
    }
}

// The handle moves without a reload. The other binding must be a different object: given itself,
// it would free the module and end up unbound.
void CommandLibraryBinding::take_over(CommandLibraryBinding& other) {
    unload();
    module_ = other.module_;
    other.module_ = nullptr;
}

bool CommandLibraryBinding::set_job_info(const JobPageInfo& job, const ShotInfo& shot,
                                         const ImageSettings& settings) {
    auto fn = find<SetJobInfoFn>("SetJobInfo");
    // The null test comes first, so a missing export is neither called nor settled a second time.
    return fn != nullptr && settle(fn(&job, &shot, &settings));
}

bool CommandLibraryBinding::set_page_info(const JobPageInfo& page, const ShotInfo& shot,
                                          const ImageSettings& settings) {
    auto fn = find<SetPageInfoFn>("SetPageInfo");
    return fn != nullptr && settle(fn(&page, &shot, &settings));
}

bool CommandLibraryBinding::cache_band_data(const BandInfo& band) {
    auto fn = find<CacheBandDataFn>("CacheBandData");
    return fn != nullptr && settle(fn(&band));
}

bool CommandLibraryBinding::convert_page_data() {
    auto fn = find<ConvertPageDataFn>("ConvertPageData");
    return fn != nullptr && settle(fn());
}

std::optional<std::int32_t> CommandLibraryBinding::show_preview(const PaperInfo& output_paper) {
    auto fn = find<ShowPreviewFn>("ShowPreview");
    if (fn == nullptr) {
        return std::nullopt;
    }
    const std::int32_t result = fn(&output_paper);
    if (!settle(result)) {
        return std::nullopt;
    }
    // Any non-zero answer passes, including kPreviewCancelled, and the library stays bound.
    return result;
}

StreamPiece CommandLibraryBinding::stream_piece(const char* export_name, std::size_t capacity) {
    auto fn = find<GetStreamPieceFn>(export_name);
    if (fn == nullptr) {
        return {};
    }
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[capacity]());
    if (!buffer) {
        return {};
    }
    // Starting from 0 means a library that reports success without setting a count yields an empty
    // piece.
    std::uint32_t length = 0;
    if (!settle(fn(buffer.get(), &length))) {
        return {};
    }
    // The library promises never to exceed the buffer; a count beyond it is not trusted.
    if (length > capacity) {
        return {};
    }
    // The buffer's ownership passes to the piece, whose bytes() shows just the first length bytes,
    // not the whole capacity.
    return StreamPiece(std::move(buffer), length);
}

}  // namespace m3::gdrv
