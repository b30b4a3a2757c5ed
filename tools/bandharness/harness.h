#pragma once
// One print job through the command library, driven the way the graphics driver drives
// it: job record, page record, the page rendered band by band, the conversion and the
// image data, every returned byte collected in order into the job stream.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "common/image_settings.h"
#include "host/result.h"
#include "page_geometry.h"

namespace bandharness {

struct HarnessRequest {
    std::filesystem::path photo;
    std::filesystem::path output;               // the job stream
    std::optional<std::filesystem::path> spec;  // a model specification library (host path)
    std::filesystem::path root;                 // the root image the other modules come from
    JobChoices job;
    m3::ImageSettings settings{};
    int band_halvings = 0;
    bool fit_photo = false;  // the whole photo inside the page rather than covering it
};

struct HarnessReport {
    m3::JobPageInfo page{};
    int bands = 0;
    std::uint32_t band_width = 0;
    std::uint32_t band_height = 0;
    std::uint64_t image_bytes = 0;
    std::uint64_t stream_bytes = 0;
};

// Writes the complete stream to request.output (through a temporary file, so a failed
// run leaves no partial stream behind), or says why it could not.
host::Result<HarnessReport> run_job(const HarnessRequest& request);

}  // namespace bandharness
