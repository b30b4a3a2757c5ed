#pragma once
// ImageProcParam: the parameter record of the image library's block operations, with
// the pixel-format codes and result codes all of them share. It holds pointers, so it
// takes the host's natural C layout.
#include "common/record_layout.h"

namespace m3 {

// Pixel formats (one byte code).
enum : std::uint8_t {
    kFormatGray8 = 0x01,    // one 8-bit sample (resizer only)
    kFormatGray8b = 0x02,   // one 8-bit sample (resizer only)
    kFormatRgb = 0x11,      // interleaved R, G, B
    kFormatBgr = 0x81,      // interleaved B, G, R
    kFormatRgbPlanar = 0x12,  // per row an R line, a G line, a B line
    kFormatBgrPlanar = 0x82,  // the same with the B line first
    kFormatYcc422 = 0x21,     // Y0, Cb, Y1, Cr pairs; a row holds the width rounded up to even
    kFormatYcc422Planar = 0x22,  // per row the Y line, then half-length Cb and Cr lines
    kFormatYcc422Yycc = 0x28,    // Y0, Y1, Cb, Cr
    kFormatBlend = 0x41,         // two-byte format accepted only by the resizer
};

// Result codes.
enum : std::uint32_t {
    IMGPROC_OK = 0,
    IMGPROC_CONTINUE = 0x20000000,
    IMGPROC_BAD_FORMAT = 0x10000010,
    IMGPROC_BAD_SIZE = 0x10000020,
    IMGPROC_BAD_DATA = 0x10000030,
};

// Block flags.
enum : std::uint8_t { kFirstBlock = 0x01, kLastBlock = 0x04 };

struct ImageProcParam {
    std::uint8_t* LineBufferA;  // one destination row; the edge filter keeps a row here
    std::uint8_t* LineBufferB;  // staging row; the edge filter keeps earlier rows here
    const std::uint8_t* Source;
    std::uint8_t* Destination;  // may equal Source
    std::uint32_t Reserved[2];
    std::uint32_t Capacity;     // bytes available at Destination
    std::uint32_t FirstRow;     // block's first row in the whole image
    std::int32_t RowLength;     // pixels from one source row to the next
    std::uint32_t Rows;         // rows in this block
    std::uint32_t Width;        // pixels to process in every row
    std::uint32_t TotalRows;    // rows of the whole image
    std::uint32_t OutputBytes;  // set by the operation
    std::int32_t RotateAngle;   // 90, 180 or 270; any other value copies
    std::int32_t OrientationAngle;  // 0, 90, 180 or 270
    std::uint32_t ReferenceWidth;   // 0 means Width
    std::int32_t RegionX;
    std::uint32_t RegionY;
    std::int32_t RegionWidth;
    std::int32_t RegionHeight;
    std::uint8_t SourceFormat;
    std::uint8_t DestinationFormat;
    std::uint8_t Flags;      // kFirstBlock, kLastBlock
    std::uint8_t ColorMode;  // 1: full automatic colour processing
    const void* ShotInfo;       // 32-byte photo information block
    void* ImageSettings;        // 140-byte image-processing settings block
};

// The part of the record before its two block pointers (84 bytes on a 32-bit host).
inline constexpr std::size_t kImageProcParamHeadSize = offsetof(ImageProcParam, ShotInfo);
static_assert(sizeof(void*) != 4 || kImageProcParamHeadSize == 84);
M3_ASSERT_OFFSET(ImageProcParam, Capacity, 4 * sizeof(void*) + 8);
M3_ASSERT_OFFSET(ImageProcParam, SourceFormat, 4 * sizeof(void*) + 8 + 14 * 4);

}  // namespace m3
