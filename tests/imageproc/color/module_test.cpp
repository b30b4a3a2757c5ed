// ImageProc_ColorProcessing through the built module, found by name, and the edge level
// it hands to ImageProc_Edge.
#include <gtest/gtest.h>

#include <vector>

#include "common/image_proc_param.h"
#include "common/image_settings.h"
#include "common/shot_info.h"
#include "host/modules.h"
#include "support/temp_root.h"

namespace {

using BlockFn = std::uint32_t (*)(m3::ImageProcParam*);

// Installs the built module in a temporary root, loads it and calls ImageProc_ColorProcessing and
// ImageProc_Edge through pointers found by export name. The tests use a small page held by the
// fixture, and the parameter record only points into the fixture's buffers and settings. The edge
// level passes from one export to the other inside the module, so the colour call has to come
// before the edge call that uses it.
class ColorModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_.install_module("M3KVCA.DLL");
        module_ = host::load_module(u"M3KVCA.DLL");
        ASSERT_NE(module_, nullptr);
        color_ = host::find_export_as<BlockFn>(module_, "ImageProc_ColorProcessing");
        edge_ = host::find_export_as<BlockFn>(module_, "ImageProc_Edge");
        ASSERT_NE(color_, nullptr);
        ASSERT_NE(edge_, nullptr);
    }
    void TearDown() override {
        // TearDown runs even when an assertion in SetUp has failed, so the handle may still be
        // null here.
        if (module_) host::free_module(module_);
    }

    // A flat 8 x 5 picture of Y 100 with one pixel of 140 in the middle.
    m3::ImageProcParam spike_page(std::uint8_t color_mode) {
        // Two bytes a pixel: the fill leaves every chroma byte at the neutral 128, and the loop
        // below then sets the even bytes, which are luma.
        page_.assign(8 * 5 * 2, 128);
        for (std::size_t i = 0; i < page_.size(); i += 2) page_[i] = 100;
        // Row 2, column 3: byte (2 * 8 + 3) * 2 = 38.
        page_[(2 * 8 + 3) * 2] = 140;
        line_a_.assign(8 * 3, 0);
        line_b_.assign(8 * 3 * 4, 0);
        m3::ImageProcParam p{};
        p.LineBufferA = line_a_.data();
        p.LineBufferB = line_b_.data();
        // Source and destination are the same page, so each call rewrites page_; a further
        // spike_page restores the picture.
        p.Source = p.Destination = page_.data();
        p.Capacity = std::uint32_t(page_.size());
        p.RowLength = 8;
        p.Width = 8;
        p.Rows = p.TotalRows = 5;
        p.RegionWidth = 8;
        p.RegionHeight = 5;
        p.SourceFormat = p.DestinationFormat = m3::kFormatYcc422;
        p.Flags = m3::kFirstBlock | m3::kLastBlock;
        p.ColorMode = color_mode;
        p.ShotInfo = &shot_;
        p.ImageSettings = &settings_;
        return p;
    }
    int luma(int x, int y) const { return page_[std::size_t((y * 8 + x) * 2)]; }

    m3test::TempRoot root_;
    host::ModuleHandle module_ = nullptr;
    BlockFn color_ = nullptr, edge_ = nullptr;
    std::vector<std::uint8_t> page_, line_a_, line_b_;
    m3::ImageSettings settings_{};
    m3::ShotInfo shot_{};
};

TEST_F(ColorModuleTest, RefusesAMissingRecord) { EXPECT_EQ(color_(nullptr), m3::IMGPROC_BAD_SIZE); }

TEST_F(ColorModuleTest, LatchesTheEdgeLevelForTheEdgeFilter) {
    settings_.IP_Edge = 2;  // no colour setting: full mode leaves the pixels as they are
    auto p = spike_page(1);
    ASSERT_EQ(color_(&p), m3::IMGPROC_OK);
    EXPECT_EQ(luma(3, 2), 140);
    ASSERT_EQ(edge_(&p), m3::IMGPROC_OK);
    EXPECT_EQ(luma(3, 2), 172);  // 140 + T(40) with gain 256
    // The pixel above the spike is darkened by 8, from 100 to 92, while the spike gains 32.
    EXPECT_EQ(luma(3, 1), 92);

    // Level 0 must replace the latched 2; if the old level stayed, the spike would rise to 172
    // again.
    settings_.IP_Edge = 0;
    auto q = spike_page(1);
    ASSERT_EQ(color_(&q), m3::IMGPROC_OK);
    ASSERT_EQ(edge_(&q), m3::IMGPROC_OK);
    EXPECT_EQ(luma(3, 2), 140);
}

TEST_F(ColorModuleTest, BasicModeReportsByTheBlockRule) {
    auto p = spike_page(0);
    // The record still covers all five rows; dropping kLastBlock alone turns the result into
    // IMGPROC_BAD_SIZE.
    p.Flags = m3::kFirstBlock;
    EXPECT_EQ(color_(&p), m3::IMGPROC_BAD_SIZE);
    auto q = spike_page(0);
    EXPECT_EQ(color_(&q), m3::IMGPROC_OK);
}

}  // namespace
