// Producing a planned block of the size conversion.
#include "imageproc/operations.h"
#include "imageproc/resize_geometry.h"
#include "imageproc/resize_source.h"

namespace m3::imageproc {

ResultCode resize(ResizeSource& source, ResizeTarget& target) {
    using namespace resize_detail;
    Job job{};
    const ResultCode checked = make_job(source, target, job);
    // A refused job returns before any conversion starts, with the target unchanged.
    if (checked != IMGPROC_OK) return checked;
    switch (source.Format) {
        case kFormatYcc422:
            return resize_ycc(source, target, job);
        case kFormatBlend:
            return resize_blend(source, target, job);
        // make_job has already turned away unknown formats, so only the gray, RGB and BGR ones,
        // interleaved or planar, arrive here.
        default:
            return resize_rgb_family(source, target, job);
    }
}

}  // namespace m3::imageproc
