// A three-page document (a photo, the test page, a landscape page) printed twice: in the
// raster mode, and recorded as metafiles then printed by the playback module. The streams
// at the port agree byte for byte, so every page image does; every recorded metafile
// passes an independent EMF reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "Core2k/Graphics/metafile/emf_walk.h"
#include "common/emf_spool.h"
#include "host/modules.h"
#include "host/paths.h"
#include "host/version.h"
#include "platform/printrun/print_root.h"
#include "printrun/print_session.h"
#include "tools/m3print/test_page.h"

namespace {

using m3test::PrintRoot;

// A smooth picture with detail in every channel.
printrun::Image24 photo(int width, int height) {
    printrun::Image24 image{width, height, {}};
    image.pixels.resize(std::size_t(width) * height * 3);
    std::uint8_t* p = image.pixels.data();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            *p++ = static_cast<std::uint8_t>(x * 255 / width);
            *p++ = static_cast<std::uint8_t>(y * 255 / height);
            *p++ = static_cast<std::uint8_t>(128 + 100 * std::sin((x + y) / 40.0));
        }
    }
    return image;
}

printrun::Page photo_page(EngSize size) {
    printrun::Page page;
    page.ops.push_back(printrun::DrawImage{photo(640, 480), EngRect{40, 60, size.cx - 40, size.cy - 60}});
    return page;
}

printrun::Page landscape_page(EngSize size) {
    printrun::Page page;
    page.ops.push_back(printrun::FillGradient{EngRect{0, 0, size.cx, size.cy / 2}, printrun::rgb(255, 0, 0),
                                              printrun::rgb(0, 0, 255), false});
    page.ops.push_back(printrun::DrawImage{photo(300, 200), EngRect{100, size.cy / 2 + 50, 1300, size.cy - 50}});
    page.ops.push_back(printrun::DrawText{"DejaVu Sans", 120, printrun::rgb(0, 0, 0), {200, size.cy / 2 - 100},
                                          u"Landscape"});
    return page;
}

// Prints the three pages; the status of the document's end.
host::Status print_three_pages(bool as_metafiles) {
    m3::DriverDevmode portrait = m3test::round_devmode(m3test::kPortraitPaper, m3::kPortrait);
    m3::DriverDevmode landscape = m3test::round_devmode(m3test::kTurnedPaper, m3::kLandscape);
    portrait.Private.UseEMF = landscape.Private.UseEMF = as_metafiles ? 1 : 0;
    auto session = printrun::PrintSession::open(PrintRoot::kPrinter, host::Devmode(portrait));
    if (!session) return host::Error{session.message()};
    printrun::PrintSession& s = **session;
    const EngSize page{s.caps().HorzRes, s.caps().VertRes};
    if (auto started = s.start_doc(u"Round trip"); !started) return started;
    if (auto p = s.print_page(photo_page(page)); !p) return host::Error{p.message()};
    if (auto p = s.print_page(m3print::make_test_page(page)); !p) return host::Error{p.message()};
    if (auto r = s.reset(host::Devmode(landscape)); !r) return r;
    const EngSize turned{s.caps().HorzRes, s.caps().VertRes};
    if (auto p = s.print_page(landscape_page(turned)); !p) return host::Error{p.message()};
    return s.end_doc();
}

class RoundTripTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::VersionInfo version;
        version.major = 5;
        version.minor = 1;
        host::set_version_info(version);
    }
    void TearDown() override { host::set_version_info(host::VersionInfo{}); }
};

TEST_F(RoundTripTest, RecordedAndPlayedMatchesRaster) {
    std::string raster;
    {
        PrintRoot root;
        ASSERT_TRUE(print_three_pages(false));
        raster = root.port_contents().value_or("");
    }
    ASSERT_FALSE(raster.empty());

    PrintRoot root;
    root.install_module("VQEMF.DLL");
    auto printed = print_three_pages(true);
    ASSERT_TRUE(printed) << printed.message();
    const std::string played = root.port_contents().value_or("");
    ASSERT_EQ(played.size(), raster.size());
    EXPECT_TRUE(played == raster) << "the played stream differs from the raster one";
    // The playback module owns the files from the hand-off on and removes them once printed.
    EXPECT_TRUE(root.spool_files().empty());
    EXPECT_FALSE(std::filesystem::exists(root.host_path(u"c:\\windows\\spool\\VQE00001.SPL")));
}

TEST_F(RoundTripTest, EveryRecordedMetafileIsValidAndTheFilesPlayLater) {
    PrintRoot root;
    // No playback module: the document cannot print and its files stay.
    auto printed = print_three_pages(true);
    ASSERT_FALSE(printed);
    EXPECT_NE(printed.message().find("no playback module printed"), std::string::npos) << printed.message();
    const auto spool = m3test::read_bytes(root.host_path(u"c:\\windows\\spool\\VQE00001.SPL"));
    const auto records = m3test::spool_records(spool);
    // Three pages; the device mode changed for the third (landscape) only.
    std::vector<std::uint32_t> types;
    for (const auto& r : records) {
        types.push_back(r.type);
        if (r.type == m3::kSpoolRecordPageMetafile) {
            const m3test::EmfSummary emf = m3test::summarise_emf(r.data);
            EXPECT_TRUE(emf.valid);
            EXPECT_FALSE(emf.stretches.empty());
        }
    }
    EXPECT_EQ(types, (std::vector<std::uint32_t>{12, 13, 12, 13, 12, 3, 13}));

    // The files play later as they are.
    root.install_module("VQEMF.DLL");
    const host::ModuleHandle playback = host::load_module(host::driver_directory() + u"VQEMF.DLL");
    ASSERT_NE(playback, nullptr);
    auto play = host::find_export_as<m3::QZWPrintEMFFn>(playback, "QZWPrintEMF");
    ASSERT_NE(play, nullptr);
    m3::MetafileHandoff handoff{};
    handoff.JobId = 1;
    handoff.Flags = m3::kHandoffFlagDefault;
    std::strcpy(handoff.SpoolBaseDirectory, "c:\\windows\\");
    EXPECT_EQ(play(&handoff, 0), 1);
    host::free_module(playback);
    EXPECT_FALSE(root.port_contents().value_or("").empty());
}

TEST_F(RoundTripTest, AGradientAcrossBandsIsRecordedOnceInPageCoordinates) {
    PrintRoot root;
    m3::DriverDevmode dm = m3test::round_devmode(m3test::kPortraitPaper, m3::kPortrait);
    dm.Private.UseEMF = 1;
    printrun::Document doc;
    printrun::Page page;
    // Bands of 1504 rows: the gradient crosses from the first into the second.
    page.ops.push_back(printrun::FillGradient{EngRect{100, 1000, 1900, 2000}, printrun::rgb(255, 0, 0),
                                              printrun::rgb(0, 0, 255), false});
    doc.pages = {page};
    ASSERT_FALSE(printrun::print_document(PrintRoot::kPrinter, host::Devmode(dm), doc));  // no playback module
    const auto records = m3test::spool_records(m3test::read_bytes(root.host_path(u"c:\\windows\\spool\\VQE00001.SPL")));
    ASSERT_FALSE(records.empty());
    const m3test::EmfSummary emf = m3test::summarise_emf(records[0].data);
    EXPECT_TRUE(emf.valid);
    ASSERT_EQ(emf.gradients.size(), 1u);
    ASSERT_EQ(emf.gradients[0].vertices.size(), 2u);
    EXPECT_EQ(emf.gradients[0].vertices[0], (std::pair<int, int>{100, 1000}));
    EXPECT_EQ(emf.gradients[0].vertices[1], (std::pair<int, int>{1900, 2000}));
    EXPECT_EQ(emf.stretches.size(), 2u);
}

}  // namespace
