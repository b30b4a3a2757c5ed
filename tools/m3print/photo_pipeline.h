#pragma once
// Photos made ready for their pages one ahead: while page k is rendered and streamed,
// photo k + 1 is decoded, turned and shrunk on a thread of its own. At most two photos
// are held at a time, the one being drawn and the next.
#include <cstddef>
#include <filesystem>
#include <future>
#include <optional>
#include <vector>

#include "host/result.h"
#include "photo_layout.h"
#include "printrun/document.h"

namespace m3print {

struct PhotoSetup {
    EngSize page{};
    Placement placement = Placement::Fill;
    bool reversed = false;
};

class PhotoPipeline {
public:
    // `first`, when given, is photo 0 already decoded (in full, for the orientation).
    PhotoPipeline(std::vector<std::filesystem::path> photos, PhotoSetup setup,
                  std::optional<printrun::Image24> first = std::nullopt);
    ~PhotoPipeline();
    PhotoPipeline(const PhotoPipeline&) = delete;
    PhotoPipeline& operator=(const PhotoPipeline&) = delete;

    // Photo `index` placed on the page and shrunk to its drawn size; photos are taken in
    // order. Taking one starts the next.
    [[nodiscard]] host::Result<PlacedPhoto> take(std::size_t index);

private:
    [[nodiscard]] host::Result<PlacedPhoto> prepare(std::size_t index, std::optional<printrun::Image24> decoded) const;
    void start(std::size_t index);

    std::vector<std::filesystem::path> photos_;
    PhotoSetup setup_;
    std::optional<printrun::Image24> first_;
    std::future<host::Result<PlacedPhoto>> ahead_;
    std::size_t ahead_index_ = 0;
};

}  // namespace m3print
