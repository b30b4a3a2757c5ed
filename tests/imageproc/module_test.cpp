/*
 * Calls the image library as a client would, looking up exported names in a module loaded through
 * the host loader. Each test gets its own temporary root and load, and the handle is freed before
 * the root goes away. Besides the lookups, one two-pixel conversion shows that arguments and
 * results pass through the exported pointers.
 */
#include <gtest/gtest.h>

#include "common/image_proc_param.h"
#include "common/resize_records.h"
#include "host/modules.h"
#include "support/temp_root.h"

namespace {

using InitFn = std::uint32_t (*)(m3::ResizeSource*, m3::ResizeTarget*);
using BlockFn = std::uint32_t (*)(m3::ImageProcParam*);

class ImageModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_.install_module("M3KVCA.DLL");
        module_ = host::load_module(u"M3KVCA.DLL");
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override {
        // A failed assertion in SetUp skips the test body but still runs this, so the handle can
        // be null.
        if (module_) host::free_module(module_);
    }
    m3test::TempRoot root_;
    host::ModuleHandle module_ = nullptr;
};

TEST_F(ImageModuleTest, ExportsTheBlockOperationsByName) {
    for (const char* name : {"ImageProc_Init", "ImageProc_End", "ImageProc_FormatTrans", "ImageProc_Edge",
                             "ImageProc_Rot", "ImageProc_RLE", "ImageProc_RLE_Dec", "ImageProc_ConvSizeCal",
                             "ImageProc_ConvSize", "ImageProc_Processing"}) {
        EXPECT_NE(host::find_export(module_, name), nullptr) << name;
    }
    // Init and End are one function.
    EXPECT_EQ(host::find_export(module_, "ImageProc_Init"), host::find_export(module_, "ImageProc_End"));
    m3::ResizeSource s{};
    m3::ResizeTarget t{};
    EXPECT_EQ(host::find_export_as<InitFn>(module_, "ImageProc_Init")(&s, &t), 0u);
}

TEST_F(ImageModuleTest, ConvertsAPairThroughTheExport) {
    auto trans = host::find_export_as<BlockFn>(module_, "ImageProc_FormatTrans");
    ASSERT_NE(trans, nullptr);
    std::uint8_t pixels[6] = {255, 0, 0, 255, 0, 0};
    m3::ImageProcParam p{};
    p.Source = pixels;
    p.Destination = pixels;
    p.Capacity = 6;
    p.RowLength = 2;
    p.Rows = 1;
    p.Width = 2;
    p.TotalRows = 1;
    p.SourceFormat = m3::kFormatRgb;
    p.DestinationFormat = m3::kFormatYcc422;
    p.Flags = m3::kFirstBlock | m3::kLastBlock;
    EXPECT_EQ(trans(&p), m3::IMGPROC_OK);
    EXPECT_EQ(p.OutputBytes, 4u);
    // Pure red gives Y = 0.299 * 255 = 76.2 and Cb = 128 - 0.169 * 255 = 84.9, both cut to whole
    // numbers; Cr ends at 255.
    EXPECT_EQ(pixels[0], 76);
    EXPECT_EQ(pixels[1], 84);
    EXPECT_EQ(pixels[3], 255);
    EXPECT_EQ(trans(nullptr), m3::IMGPROC_BAD_SIZE);
}

}  // namespace
