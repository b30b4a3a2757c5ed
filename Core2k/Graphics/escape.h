#pragma once
// DrvEscape: the query for supported escapes and the private escape 30000 (signature
// query and the photo-information block).
#include <cstdint>

#include "engine/engine_types.h"

namespace m3::gdrv {

inline constexpr std::uint32_t kEscapeQuerySupport = 8;
inline constexpr std::uint32_t kEscapePrivate = 30000;
inline constexpr std::uint16_t kSubSignature = 1;
inline constexpr std::uint16_t kSubShotInfo = 2;

std::uint32_t escape(SURFOBJ* surface, std::uint32_t number, std::uint32_t input_size, const void* input,
                     std::uint32_t output_size, void* output);

}  // namespace m3::gdrv
