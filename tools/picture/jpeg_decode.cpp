// JPEG decoding with libjpeg. libjpeg reports errors by jumping out of its calls, so the
// decode runs in a function that owns nothing across the jump; the picture it fills lives
// in the caller.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <jerror.h>

#include "jpeg_errors.h"

#include "raw_picture.h"

namespace picture {
namespace {

constexpr std::size_t kMegabyte = 1u << 20;
constexpr unsigned kScaleSteps = 8;  // the decoder's reduced scales are n/8
constexpr std::size_t kBytesPerCoefficientBlock = DCTSIZE2 * sizeof(JCOEF);

// A progressive file may hold any number of scans, each a pass over the whole picture;
// real encoders write a dozen at most.
constexpr int kMaxScans = 1000;

void limit_scans(j_common_ptr common) {
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    if (info->input_scan_number > kMaxScans) {
        auto* errors = reinterpret_cast<JpegErrors*>(common->err);
        std::snprintf(errors->message, sizeof errors->message, "more than %d scans", kMaxScans);
        errors->manager.msg_code = 0;
        std::longjmp(errors->escape, 1);
    }
}

// Warnings are counted, not printed: a damaged file is refused with its own message.
void keep_quiet(j_common_ptr) {}

std::string megabytes(std::size_t bytes) {
    if (bytes < kMegabyte)
        return std::to_string(bytes) + " bytes";
    return std::to_string((bytes + kMegabyte - 1) / kMegabyte) + " MB";
}

// The whole-image coefficient buffer a progressive or multi-scan file needs: every
// component's blocks at full size, whatever the output scale.
std::size_t coefficient_bytes(const jpeg_decompress_struct& info) {
    int max_h = 1, max_v = 1;
    for (int c = 0; c < info.num_components; ++c) {
        max_h = std::max(max_h, info.comp_info[c].h_samp_factor);
        max_v = std::max(max_v, info.comp_info[c].v_samp_factor);
    }
    std::size_t total = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& comp = info.comp_info[c];
        const std::uint64_t blocks_wide = (std::uint64_t{info.image_width} * comp.h_samp_factor +
                                           std::uint64_t(max_h) * DCTSIZE - 1) /
                                          (std::uint64_t(max_h) * DCTSIZE);
        const std::uint64_t blocks_high = (std::uint64_t{info.image_height} * comp.v_samp_factor +
                                           std::uint64_t(max_v) * DCTSIZE - 1) /
                                          (std::uint64_t(max_v) * DCTSIZE);
        total += static_cast<std::size_t>(blocks_wide * blocks_high * kBytesPerCoefficientBlock);
    }
    return total;
}

// The smallest n/8 scale whose result covers the wanted size; 8 (full size) when none does.
unsigned covering_scale(JDIMENSION width, JDIMENSION height, const ReadOptions::Size& cover) {
    const std::int64_t want_long = std::max(cover.width, cover.height);
    const std::int64_t want_short = std::min(cover.width, cover.height);
    if (want_short <= 0)
        return kScaleSteps;
    for (unsigned n = 1; n < kScaleSteps; ++n) {
        const std::int64_t w = (std::int64_t{width} * n + kScaleSteps - 1) / kScaleSteps;
        const std::int64_t h = (std::int64_t{height} * n + kScaleSteps - 1) / kScaleSteps;
        if (std::max(w, h) >= want_long && std::min(w, h) >= want_short)
            return n;
    }
    return kScaleSteps;
}

void copy_marker_data(const jpeg_decompress_struct& info, RawPicture& picture) {
    static constexpr unsigned char kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
    for (jpeg_saved_marker_ptr m = info.marker_list; m != nullptr; m = m->next) {
        if (m->marker == JPEG_APP0 + 1 && picture.exif.empty() &&
            m->data_length >= sizeof kExifHeader &&
            std::memcmp(m->data, kExifHeader, sizeof kExifHeader) == 0) {
            picture.exif.assign(m->data, m->data + m->data_length);
        }
    }
}

enum class Outcome { Decoded, Refused, Failed };

// Everything that may jump out of libjpeg. `refusal` is set for a size or memory refusal.
Outcome run_decode(jpeg_decompress_struct& info, JpegErrors& errors, jpeg_progress_mgr& progress,
                   std::span<const std::uint8_t> bytes, const ReadOptions& options,
                   RawPicture& picture, std::string& refusal) {
    if (setjmp(errors.escape)) {
        return Outcome::Failed;
    }
    jpeg_create_decompress(&info);
    info.progress = &progress;  // creation clears every field but the error manager
    // The decoder's own allocations stay under the cap; past it libjpeg would need a
    // backing store, which this build refuses with an error instead of swapping.
    info.mem->max_memory_to_use = static_cast<long>(options.limits.max_decoder_bytes);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&info, TRUE);

    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    const unsigned scale = options.cover
                               ? covering_scale(info.image_width, info.image_height, *options.cover)
                               : kScaleSteps;
    info.scale_num = scale;
    info.scale_denom = kScaleSteps;
    jpeg_calc_output_dimensions(&info);

    // The declared size at the chosen scale: what the picture will take once decoded.
    if (auto status = check_declared_size(info.output_width, info.output_height, options.limits);
        !status) {
        refusal = "JPEG " + status.message();
        return Outcome::Refused;
    }
    const std::size_t working = jpeg_has_multiple_scans(&info) ? coefficient_bytes(info) : 0;
    if (working > options.limits.max_decoder_bytes) {
        refusal = "JPEG declares " + std::to_string(info.image_width) + " x " +
                  std::to_string(info.image_height) +
                  " pixels in several scans; decoding it would need " + megabytes(working) +
                  ", more than the " + megabytes(options.limits.max_decoder_bytes) + " allowed";
        return Outcome::Refused;
    }

    jpeg_start_decompress(&info);
    const int channels = cmyk ? 4 : 3;
    if (info.output_components != channels) {
        refusal = "broken JPEG: unusable colour layout";
        return Outcome::Refused;
    }
    picture.width = static_cast<std::int32_t>(info.output_width);
    picture.height = static_cast<std::int32_t>(info.output_height);
    picture.channels = channels;
    picture.inverted_cmyk = cmyk && info.saw_Adobe_marker;
    const std::size_t stride = std::size_t{info.output_width} * static_cast<std::size_t>(channels);
    picture.samples.resize(stride * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = picture.samples.data() + std::size_t{info.output_scanline} * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    copy_marker_data(info, picture);
    JOCTET* icc = nullptr;
    unsigned int icc_length = 0;
    if (jpeg_read_icc_profile(&info, &icc, &icc_length) && icc != nullptr) {
        picture.icc.assign(icc, icc + icc_length);
    }
    std::free(icc);
    // A file cut short is reported by libjpeg as a warning; it is refused here.
    if (errors.manager.num_warnings > 0) {
        refusal = "broken JPEG: JPEG data is damaged or cut short";
        return Outcome::Refused;
    }
    jpeg_finish_decompress(&info);
    return Outcome::Decoded;
}

}  // namespace

host::Result<RawPicture> decode_jpeg(std::span<const std::uint8_t> bytes,
                                     const ReadOptions& options) {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    jumping_errors(info.err, errors).output_message = keep_quiet;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = limit_scans;
    RawPicture picture;
    std::string refusal;
    const Outcome outcome = run_decode(info, errors, progress, bytes, options, picture, refusal);
    const int code = errors.manager.msg_code;
    jpeg_destroy_decompress(&info);
    switch (outcome) {
        case Outcome::Decoded:
            return picture;
        case Outcome::Refused:
            return host::Error{refusal};
        case Outcome::Failed:
            break;
    }
    if (code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY) {
        return host::Error{"JPEG refused: decoding it would need more than the " +
                           megabytes(options.limits.max_decoder_bytes) + " of memory allowed"};
    }
    return host::Error{std::string("broken JPEG: ") + errors.message};
}

}  // namespace picture
