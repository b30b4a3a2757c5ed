#pragma once
// The TIFF tags of the printer's page header and their names: the vocabulary that the
// command library writes and that readers of the stream look up.
#include <cstdint>
#include <string_view>

namespace m3::cmd {

namespace tag {
inline constexpr std::uint16_t ImageWidth = 256;
inline constexpr std::uint16_t ImageLength = 257;
inline constexpr std::uint16_t BitsPerSample = 258;
inline constexpr std::uint16_t Compression = 259;
inline constexpr std::uint16_t PhotometricInterpretation = 262;
inline constexpr std::uint16_t ImageDescription = 270;
inline constexpr std::uint16_t StripOffsets = 273;
inline constexpr std::uint16_t Orientation = 274;
inline constexpr std::uint16_t SamplesPerPixel = 277;
inline constexpr std::uint16_t RowsPerStrip = 278;
inline constexpr std::uint16_t StripByteCounts = 279;
inline constexpr std::uint16_t XResolution = 282;
inline constexpr std::uint16_t YResolution = 283;
inline constexpr std::uint16_t PlanarConfiguration = 284;
inline constexpr std::uint16_t ResolutionUnit = 296;
inline constexpr std::uint16_t DateTime = 306;
inline constexpr std::uint16_t YCbCrSubSampling = 530;
inline constexpr std::uint16_t YCbCrPositioning = 531;
inline constexpr std::uint16_t SecondDirectory = 34665;
inline constexpr std::uint16_t PrivateDirectory = 65000;
// Private directory.
inline constexpr std::uint16_t Copies = 65001;
inline constexpr std::uint16_t OutputPaper = 65002;
inline constexpr std::uint16_t Private65003 = 65003;  // always 1
inline constexpr std::uint16_t Media = 65004;
inline constexpr std::uint16_t Quality = 65005;
inline constexpr std::uint16_t RenderMode = 65006;
inline constexpr std::uint16_t Reserved34 = 65007;
inline constexpr std::uint16_t Reserved33 = 65008;
inline constexpr std::uint16_t Reserved35 = 65009;
inline constexpr std::uint16_t Frame = 65010;
inline constexpr std::uint16_t CommentMode = 65011;
inline constexpr std::uint16_t Private65200 = 65200;  // always 0
inline constexpr std::uint16_t Private65201 = 65201;  // always 0
inline constexpr std::uint16_t PrintWidth = 65202;
inline constexpr std::uint16_t PrintHeight = 65203;
}  // namespace tag

// Known names for the tags above ("" for others); used by readers of the stream.
std::string_view tag_name(std::uint16_t tag) noexcept;

}  // namespace m3::cmd
