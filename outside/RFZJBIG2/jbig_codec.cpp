// RFZJBIG2.DLL: the bi-level codec behind the band conversion library, built on
// jbigkit's line-by-line T.85 encoder. Each record's output is one ITU-T T.82
// bi-level image entity: the standard 20-byte header, then the coded stripes.
//
// The coder's state lives here, one per record; the record's first work buffer marks
// that the record's image has been started (the caller hands in zero-filled buffers for
// each image), the other two hold the previous two rows (the coder's context reaches two
// rows up). So rows can be at most kCodecBufferBytes * 8 pixels wide.
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

extern "C" {
#include <jbig85.h>
}

#include "bandconv/codec_record.h"
#include "host/api.h"

namespace {

using bandconv::CodecRecord;

constexpr std::uint32_t kStartedMagic = 0x4A42475A;

struct CoderState {
    jbg85_enc_state encoder{};
};

// One coder per record; a record whose image starts again replaces its old coder (the
// image before may have been abandoned half way), and a finished image drops its coder.
std::mutex coders_lock;
std::map<const CodecRecord*, std::unique_ptr<CoderState>> coders;

void deliver(unsigned char* start, std::size_t length, void* file) {
    auto* record = static_cast<CodecRecord*>(file);
    while (length > 0) {
        const std::size_t room = record->output_size - record->output_count;
        const std::size_t take = length < room ? length : room;
        std::memcpy(record->output_buffer + record->output_count, start, take);
        record->output_count += static_cast<std::uint32_t>(take);
        start += take;
        length -= take;
        if (record->output_count == record->output_size) {
            record->flush(record);
            record->output_count = 0;
        }
    }
}

bool record_is_sound(const CodecRecord& r) {
    const std::size_t row_bytes = (static_cast<std::size_t>(r.image_width) + 7) / 8;
    return r.parameter_a == bandconv::kParameterA && r.parameter_b == bandconv::kParameterB &&
           r.parameter_c >= 1 && r.parameter_c <= 0xFFFF && r.output_buffer != nullptr &&
           r.output_size > 0 && r.output_count <= r.output_size && r.flush != nullptr &&
           r.work[0] && r.work[1] && r.work[2] && r.image_width >= 1 && r.image_width <= 0xFFFF &&
           r.image_height >= 1 && r.image_height <= 0xFFFF && row_bytes <= bandconv::kCodecBufferBytes &&
           r.input_width == r.image_width && (r.input_rows == 0 || r.input != nullptr);
}

std::int32_t encode(CodecRecord* record) {
    if (record == nullptr || !record_is_sound(*record)) return bandconv::kCodecParameterError;
    std::lock_guard<std::mutex> hold(coders_lock);
    std::uint32_t magic = 0;
    std::memcpy(&magic, record->work[0], sizeof magic);
    auto found = coders.find(record);
    if (magic != kStartedMagic) {
        auto fresh = std::make_unique<CoderState>();
        jbg85_enc_init(&fresh->encoder, record->image_width, record->image_height, deliver, record);
        jbg85_enc_options(&fresh->encoder, JBG_TPBON, record->parameter_c, 0);
        found = coders.insert_or_assign(record, std::move(fresh)).first;
        std::memcpy(record->work[0], &kStartedMagic, sizeof kStartedMagic);
    } else if (found == coders.end()) {
        return bandconv::kCodecStop;  // the image is already complete
    }
    jbg85_enc_state& encoder = found->second->encoder;
    if (encoder.x0 != record->image_width) return bandconv::kCodecParameterError;
    if (encoder.y + record->input_rows > encoder.y0) return bandconv::kCodecParameterError;

    const std::size_t row_bytes = (static_cast<std::size_t>(record->image_width) + 7) / 8;
    unsigned char* previous = record->work[1];
    unsigned char* before_previous = record->work[2];
    const std::uint8_t* row = record->input;
    // Rows before the first one of this call come from the work buffers, later ones
    // straight from the input.
    for (std::uint32_t i = 0; i < record->input_rows; ++i, row += row_bytes) {
        const unsigned char* p1 = i >= 1 ? row - row_bytes : previous;
        const unsigned char* p2 = i >= 2 ? row - 2 * row_bytes : (i == 1 ? previous : before_previous);
        jbg85_enc_lineout(&encoder, const_cast<unsigned char*>(row), const_cast<unsigned char*>(p1),
                          const_cast<unsigned char*>(p2));
    }
    if (record->input_rows >= 2) {
        std::memcpy(before_previous, record->input + (record->input_rows - 2) * row_bytes, row_bytes);
        std::memcpy(previous, record->input + (record->input_rows - 1) * row_bytes, row_bytes);
    } else if (record->input_rows == 1) {
        std::memcpy(before_previous, previous, row_bytes);
        std::memcpy(previous, record->input, row_bytes);
    }
    if (encoder.y >= encoder.y0) coders.erase(found);
    return bandconv::kCodecFinished;
}

}  // namespace

M3_EXPORT std::int32_t CMPJDLL(bandconv::CodecRecord* record) {
    try {
        return encode(record);
    } catch (...) {
        return bandconv::kCodecStop;
    }
}
