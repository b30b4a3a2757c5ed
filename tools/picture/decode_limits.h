#pragma once
// What a decoder may be asked to do. A picture file is input from outside: its header can
// claim any size, so the claim and the decoder's memory needs are checked before a single
// row is decoded, and the decoder's own allocations are capped as well.
#include <cstddef>
#include <cstdint>

namespace picture {

struct DecodeLimits {
    std::int64_t max_pixels = 150'000'000;       // of the decoded picture
    std::int32_t max_side = 65'500;              // either side, as declared by the file
    std::size_t max_decoder_bytes = 512u << 20;  // the decoder's working memory
    std::size_t max_file_bytes = std::size_t{512} << 20;
};

}  // namespace picture
