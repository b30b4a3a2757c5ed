/* A plain C caller declares the pointer-holding records the obvious way; their layout
 * must then match the C++ declarations the modules use. */
#include <stddef.h>
#include <stdint.h>

struct CBandInfo {
    uint32_t BandTag;
    int32_t Width, Height, Stride;
    uint16_t Mark1, Mark2;
    const uint8_t* Bits;
    uint32_t Reserved[5];
    int32_t ClipLeft, ClipTop, ClipOffset, ClipRows;
};

struct CImageProcParam {
    uint8_t* LineBufferA;
    uint8_t* LineBufferB;
    const uint8_t* Source;
    uint8_t* Destination;
    uint32_t Reserved[2];
    uint32_t Capacity, FirstRow;
    int32_t RowLength;
    uint32_t Rows, Width, TotalRows, OutputBytes;
    int32_t RotateAngle, OrientationAngle;
    uint32_t ReferenceWidth;
    int32_t RegionX;
    uint32_t RegionY;
    int32_t RegionWidth, RegionHeight;
    uint8_t SourceFormat, DestinationFormat, Flags, ColorMode;
    const void* ShotInfo;
    void* ImageSettings;
};

/* Sizes and offsets a C caller sees, for the C++ side to compare with its own. */
void m3_records_c_layout(size_t out[7]);

void m3_records_c_layout(size_t out[7]) {
    out[0] = offsetof(struct CBandInfo, Bits);
    out[1] = offsetof(struct CBandInfo, ClipRows);
    out[2] = sizeof(struct CBandInfo);
    out[3] = offsetof(struct CImageProcParam, Capacity);
    out[4] = offsetof(struct CImageProcParam, SourceFormat);
    out[5] = offsetof(struct CImageProcParam, ShotInfo);
    out[6] = sizeof(struct CImageProcParam);
}
