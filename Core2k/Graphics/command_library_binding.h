#pragma once
// The driver's binding of the printer command library: the loaded module and every call
// the job spine makes into it. Exports are looked up by name at every call; a missing
// export or a result of 0 unloads the library, and every later call of the document
// then does nothing and counts as failed.
//
// The binding lives inside the zero-filled device instance, so a zero handle is its
// unbound state and it has no destructor: the job's end unloads it (not the instance's).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "common/band_info.h"
#include "common/image_settings.h"
#include "common/job_page_info.h"
#include "common/paper_info.h"
#include "common/shot_info.h"
#include "host/modules.h"

namespace m3::gdrv {

inline constexpr std::size_t kStreamPieceBufferSize = 1024;
inline constexpr std::int32_t kPreviewCancelled = 2;

// One piece of the stream as the library returned it, in a buffer of the caller's size.
class StreamPiece {
public:
    StreamPiece() = default;
    StreamPiece(std::unique_ptr<std::uint8_t[]> buffer, std::uint32_t length)
        : buffer_(std::move(buffer)), length_(length) {}
    std::span<const std::uint8_t> bytes() const { return {buffer_.get(), length_}; }

private:
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::uint32_t length_ = 0;
};

class CommandLibraryBinding {
public:
    // Releases any module still held, then loads the command library from the driver
    // directory under the model's name (asked of `spec_library`). True when it loaded.
    bool bind(host::ModuleHandle spec_library);
    void unload();
    bool bound() const { return module_ != nullptr; }
    // Takes over another instance's binding (a reset in the middle of a document),
    // releasing the one held; the other is left unbound.
    void take_over(CommandLibraryBinding& other);

    bool set_job_info(const JobPageInfo& job, const ShotInfo& shot, const ImageSettings& settings);
    bool set_page_info(const JobPageInfo& page, const ShotInfo& shot, const ImageSettings& settings);
    bool cache_band_data(const BandInfo& band);
    bool convert_page_data();
    // The preview's answer, or nullopt when the call could not be made or failed.
    std::optional<std::int32_t> show_preview(const PaperInfo& output_paper);

    // Asks for one piece of the stream ("GetJobHeader", "GetPageHeader", "GetImageData",
    // "GetPageEnd", "GetJobEnd") into a zero-filled buffer of `capacity` bytes. Empty when
    // the call failed, the buffer could not be had, or the count is beyond the buffer.
    StreamPiece stream_piece(const char* export_name, std::size_t capacity);

private:
    template <typename Fn>
    Fn find(const char* name);
    bool settle(std::int32_t result);

    host::ModuleHandle module_ = nullptr;
};

}  // namespace m3::gdrv
