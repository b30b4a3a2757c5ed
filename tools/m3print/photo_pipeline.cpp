/*
 * Hands out placed photos in page order while the next one is prepared on another thread. take
 * collects the finished result or prepares the photo itself, then starts the following one, so one
 * background task at most is running.
 */
#include "photo_pipeline.h"

#include <exception>
#include <system_error>
#include <utility>

#include "photo_decode.h"
#include "photo_scale.h"

namespace m3print {

PhotoPipeline::PhotoPipeline(std::vector<std::filesystem::path> photos, PhotoSetup setup,
                             std::optional<printrun::Image24> first)
    : photos_(std::move(photos)), setup_(setup), first_(std::move(first)) {}

// The task reads photos_ and setup_ through this, so it has to end before they are destroyed.
PhotoPipeline::~PhotoPipeline() {
    if (ahead_.valid()) ahead_.wait();
}

// Runs on either thread, so it uses only photos_ and setup_, which stay unchanged after
// construction, and leaves first_ to take.
host::Result<PlacedPhoto> PhotoPipeline::prepare(std::size_t index, std::optional<printrun::Image24> decoded) const {
    try {
        if (!decoded) {
            auto loaded = load_photo(photos_[index], setup_.page);
            if (!loaded) return host::Error{loaded.message()};
            decoded = std::move(*loaded);
        }
        PlacedPhoto placed = place_photo(std::move(*decoded), setup_.page, setup_.placement, setup_.reversed);
        placed.image = shrink_to(std::move(placed.image), placed.target.right - placed.target.left,
                                 placed.target.bottom - placed.target.top);
        return placed;
    } catch (const std::bad_alloc&) {
        return host::Error{photos_[index].string() + ": not enough memory for the photo"};
    }
}

void PhotoPipeline::start(std::size_t index) {
    if (index >= photos_.size()) return;
    try {
        ahead_ = std::async(std::launch::async, [this, index] { return prepare(index, std::nullopt); });
        ahead_index_ = index;
    } catch (const std::system_error&) {
        // No thread to spare: the photo is prepared when its page comes.
    }
}

host::Result<PlacedPhoto> PhotoPipeline::take(std::size_t index) {
    std::optional<host::Result<PlacedPhoto>> ready;
    if (ahead_.valid() && ahead_index_ == index) {
        // get() leaves ahead_ invalid, which frees it for the next start.
        ready.emplace(ahead_.get());
    } else {
        // A task for another index is waited for and its result dropped.
        if (ahead_.valid()) ahead_.wait();
        std::optional<printrun::Image24> decoded;
        if (index == 0) decoded = std::exchange(first_, std::nullopt);
        ready.emplace(prepare(index, std::move(decoded)));
    }
    // The next photo is made ready while this one is drawn; a failed photo ends the job.
    if (*ready) start(index + 1);
    return std::move(*ready);
}

}  // namespace m3print
