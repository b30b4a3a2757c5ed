#pragma once
// The binding of the printer command library and the calls the job spine makes into
// it. Exports are looked up by name at every call; a missing export or a result of 0
// unloads the library for the rest of the document.
#include <cstdint>

#include "common/band_info.h"
#include "common/job_page_info.h"
#include "device_instance.h"

namespace m3::gdrv {

inline constexpr std::uint32_t kStreamPieceBufferSize = 1024;
inline constexpr std::int32_t kPreviewCancelled = 2;

// Releases any module still held, then loads the command library from the driver
// directory under the model's name. True when it loaded.
bool bind_command_library(DeviceInstance& d);
void unload_command_library(DeviceInstance& d);

bool call_set_job_info(DeviceInstance& d, const JobPageInfo& job);
bool call_set_page_info(DeviceInstance& d, const JobPageInfo& page);
bool call_cache_band_data(DeviceInstance& d, const BandInfo& band);
bool call_convert_page_data(DeviceInstance& d);
// The preview's answer, or nullopt when the call could not be made or failed.
std::optional<std::int32_t> call_show_preview(DeviceInstance& d);

// Asks for one piece of the stream ("GetJobHeader", "GetPageHeader", "GetImageData",
// "GetPageEnd", "GetJobEnd") into a zero-filled buffer of `capacity` bytes and writes
// what it returns to the output.
void emit_stream_piece(DeviceInstance& d, const char* export_name, std::size_t capacity);

}  // namespace m3::gdrv
