// The built M3KVGC2K.DLL driven through its exports and entry table the way the engine
// drives it, with the real specification library, the spooler and a command library.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "Core2k/Graphics/ddi.h"
#include "Core2k/Graphics/metafile/output_mode.h"
#include "driver_root.h"
#include "engine_harness.h"
#include "host/fault_injection.h"
#include "host/last_error.h"
#include "host/message_box.h"
#include "host/version.h"

namespace {

using m3test::CommandLibrary;
using m3test::DriverRoot;
using m3test::EngineHarness;

// The context pointer carries the printer handle itself, packed into pointer size by
// print_document, so it is cast back to an integer and never dereferenced. The result is narrowed
// to the 1 or 0 that the engine's callback expects.
int job_aborted_query(void* context) {
    return spooler::job_aborted(static_cast<spooler::PrinterHandle>(reinterpret_cast<std::uintptr_t>(context)))
               ? 1
               : 0;
}

// Prints `pages` pages of a document and returns what reached the printer's port.
struct PrintRun {
    // Stays false when the device or its surface could not be created. The other members then keep
    // their zero and empty defaults, so tests assert this one before they trust the rest.
    bool enabled = false;
    int start_doc = 0;
    // Counts the pages the driver accepted, which can be fewer than were asked for: a cancel in
    // the preview gives 1 out of 3.
    int pages_ok = 0;
    int end_doc = 0;
    std::string port;
};

// Takes a whole document through the engine's order: device, surface, abort callback, spooler job,
// document start, pages, document end, teardown. The devmode is taken by value because the driver
// corrects the record it is given, and those corrections must not leak into the caller's copy.
PrintRun print_document(DriverRoot& root, int pages, m3::DriverDevmode dm = m3test::postcard_devmode()) {
    PrintRun run;
    EngineHarness engine(root.enable_driver(), root.disable_driver());
    if (!engine.enable_pdev(dm, root.printer()) || !engine.enable_surface()) {
        return run;
    }
    run.enabled = true;
    engine.set_abort_query(job_aborted_query, reinterpret_cast<void*>(root.printer()));
    const std::uint32_t job = root.start_job();
    run.start_doc = engine.start_doc(u"photo", job);
    for (int i = 0; i < pages; ++i) {
        // A refused page does not end the loop. The remaining pages are still offered, so the
        // count also shows that the driver goes on refusing after a cancel.
        run.pages_ok += engine.print_page() ? 1 : 0;
    }
    run.end_doc = engine.end_doc();
    // The device is torn down before the job is finished, so the port text collected next also
    // includes whatever teardown might write.
    engine.disable();
    run.port = root.finish_job();
    return run;
}

// The fake library's output for three pages: one job header, then for each page its header, its
// image data and its page end with the page number in each, then one job end. A missing, repeated
// or reordered call therefore shows up as a plain string difference.
std::string three_page_stream() { return "JHPH1ID1:PE1PH2ID2:PE2PH3ID3:PE3JE"; }

// Counts matches of one string in another. The search resumes one character after each hit, so
// overlapping matches count too: "aa" is found twice in "aaa".
std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

TEST(DriverEnableTest, RefusesOldEnginesAndShortRecords) {
    DriverRoot root;
    auto enable = root.enable_driver();
    ASSERT_NE(enable, nullptr);
    struct Case {
        std::uint32_t version;
        std::uint32_t size;
    };
    // The first case fails on the version alone, one below 0x20000, and the second on the size
    // alone, so each check is proved separately. The third fails on both.
    for (const Case c : {Case{0x1FFFF, sizeof(DRVENABLEDATA)}, Case{0x20000, 11}, Case{0, 0}}) {
        DRVENABLEDATA data{};
        // Cleared before each call so that an error left by the previous case cannot satisfy the
        // check below.
        host::set_last_error(0);
        EXPECT_EQ(enable(c.version, c.size, &data), 0) << c.version << " " << c.size;
        EXPECT_EQ(host::last_error(), host::kErrorBadDriverLevel);
        // A refused call must leave the record untouched: the table pointer is still the null it
        // was initialised with.
        EXPECT_EQ(data.pdrvfn, nullptr);
    }
}

TEST(DriverEnableTest, HandsOutTheTwentySevenEntries) {
    DriverRoot root;
    DRVENABLEDATA data{};
    ASSERT_EQ(root.enable_driver()(0x20000, sizeof data, &data), 1);
    EXPECT_EQ(data.iDriverVersion, 0x20000u);
    ASSERT_EQ(data.c, 27u);
    std::set<std::uint32_t> indexes;
    for (std::uint32_t i = 0; i < data.c; ++i) {
        EXPECT_NE(data.pdrvfn[i].pfn, nullptr);
        // A set drops duplicates, so with the count already fixed at 27, equality with the 27
        // distinct indexes below also proves that no index is handed out twice.
        indexes.insert(data.pdrvfn[i].iFunc);
    }
    const std::set<std::uint32_t> expected = {0,  7,  1,  2,  3,  4,  18, 20, 19, 23, 32, 14, 15, 16,
                                              12, 33, 35, 24, 34, 37, 31, 68, 69, 43, 57, 58, 13};
    EXPECT_EQ(indexes, expected);
    // This test calls the enable export directly, without an EngineHarness, so it has to pair it
    // with the disable export itself.
    host::find_export_as<DrvDisableDriverFn>(root.driver(), "DrvDisableDriver")();
}

TEST(DriverEnableTest, QueryDriverInfoNeedsFourBytes) {
    DriverRoot root;
    auto query = host::find_export_as<DrvQueryDriverInfoFn>(root.driver(), "DrvQueryDriverInfo");
    ASSERT_NE(query, nullptr);
    std::uint32_t answer = 0;
    std::uint32_t needed = 0;
    // Three bytes are one too few for the 32-bit answer. The call has to report the size it needs
    // and leave the answer alone, which the two checks on needed and answer confirm.
    EXPECT_EQ(query(1, &answer, 3, &needed), 0);
    EXPECT_EQ(host::last_error(), host::kErrorInsufficientBuffer);
    EXPECT_EQ(needed, 4u);
    EXPECT_EQ(answer, 0u);
    EXPECT_EQ(query(1, &answer, 4, &needed), 1);
    EXPECT_EQ(answer, 1u);
    // The buffer is large enough here, so the failure comes from the unknown query number, and the
    // error code differs from the short-buffer one.
    EXPECT_EQ(query(2, &answer, 4, &needed), 0);
    EXPECT_EQ(host::last_error(), host::kErrorInvalidParameter);
}

// ---- device instance ---------------------------------------------------------------

TEST(DeviceInstanceTest, PaperOutsideTheSourceListBecomesTheModelDefault) {
    DriverRoot root;
    EngineHarness engine(root.enable_driver(), root.disable_driver());
    m3::DriverDevmode dm = m3test::postcard_devmode();
    dm.Public.dmPaperSize = 999;
    ASSERT_TRUE(engine.enable_pdev(dm, root.printer()));
    // The correction is written back into the caller's own devmode, not just into the instance, so
    // the engine and the driver go on with the same paper.
    EXPECT_EQ(dm.Public.dmPaperSize, 43);
    // The postcard's borderless image: 1218 x 1784 dots at 300 dpi.
    EXPECT_EQ(engine.caps().HorzRes, 1218);
    EXPECT_EQ(engine.caps().VertRes, 1784);
}

TEST(DeviceInstanceTest, QualityOutsideTheListBecomesDefaultDpiOnlyWhenTheFieldIsSet) {
    struct Case {
        bool field_set;
        std::int32_t instance_quality;
    };
    // 600 is not in the model's quality list. With the field bit set, the instance falls back to
    // 300 dpi. With the bit cleared, the instance keeps 600 although the caller's record still
    // reads 300 afterwards.
    for (const Case c : {Case{true, 300}, Case{false, 600}}) {
        DriverRoot root;
        EngineHarness engine(root.enable_driver(), root.disable_driver());
        m3::DriverDevmode dm = m3test::postcard_devmode();
        dm.Public.dmPrintQuality = 600;
        dm.Public.dmYResolution = 600;
        if (!c.field_set) {
            // Clears just the flag that marks the quality as set. The value 600 stays in the
            // record, which is what separates the two cases.
            dm.Public.dmFields &= ~m3::kDmPrintQuality;
        }
        ASSERT_TRUE(engine.enable_pdev(dm, root.printer()));
        EXPECT_EQ(dm.Public.dmPrintQuality, 300) << "the caller's record is corrected either way";
        EXPECT_EQ(engine.caps().AspectX, c.instance_quality) << c.field_set;
        EXPECT_EQ(engine.caps().LogPixelsY, c.instance_quality) << c.field_set;
    }
}

TEST(DeviceInstanceTest, ScaleZeroIsFullSizeAndFiftyHalvesTheRectangle) {
    struct Case {
        std::int16_t scale;
        std::int32_t log_pixels;
        std::int32_t horz_res;
    };
    // Scale is a percentage applied to both resolution and dot count: 50 gives 300 * 50 / 100 =
    // 150 dpi and 2000 * 50 / 100 = 1000 dots. Zero gives the same figures as 100 and not an empty
    // page.
    for (const Case c : {Case{0, 300, 2000}, Case{100, 300, 2000}, Case{50, 150, 1000}}) {
        DriverRoot root(CommandLibrary::Fake, m3test::model_file(m3test::kRoundPapers));
        EngineHarness engine(root.enable_driver(), root.disable_driver());
        m3::DriverDevmode dm = m3test::postcard_devmode();
        dm.Public.dmPaperSize = 1;
        dm.Public.dmScale = c.scale;
        ASSERT_TRUE(engine.enable_pdev(dm, root.printer()));
        EXPECT_EQ(engine.caps().LogPixelsX, c.log_pixels) << c.scale;
        EXPECT_EQ(engine.caps().HorzRes, c.horz_res) << c.scale;
        // The size in micrometres is given at full scale whatever the scale.
        EXPECT_NEAR(engine.caps().HorzSize, -169334, 2) << c.scale;
    }
}

TEST(DeviceInstanceTest, CapabilityRecordOfThe300DpiExample) {
    DriverRoot root(CommandLibrary::Fake, m3test::model_file(m3test::kRoundPapers));
    EngineHarness engine(root.enable_driver(), root.disable_driver());
    m3::DriverDevmode dm = m3test::postcard_devmode();
    dm.Public.dmPaperSize = 1;
    ASSERT_TRUE(engine.enable_pdev(dm, root.printer()));
    const m3::GDIDefault32& caps = engine.caps();
    EXPECT_EQ(caps.Version, 0x400u);
    EXPECT_EQ(caps.Technology, 2u);
    // Each edge is converted and truncated on its own before subtracting. The right edge at 2100
    // dots gives 177800 and the left margin of 100 dots gives 8466, so the width is 169334, one
    // more than converting the 2000 dots at once.
    EXPECT_EQ(caps.HorzSize, -(177800 - 8466));
    // The same rule vertically: 3050 dots give 258233 and the top margin of 50 dots gives 4233,
    // leaving 254000.
    EXPECT_EQ(caps.VertSize, -(258233 - 4233));
    EXPECT_EQ(caps.HorzRes, 2000);
    EXPECT_EQ(caps.VertRes, 3000);
    EXPECT_EQ(caps.BitsPixel, 24);
    EXPECT_EQ(caps.NumColors, 256);
    // The diagonal of the two aspects, truncated: the square root of 300 * 300 + 300 * 300 is
    // about 424.26.
    EXPECT_EQ(caps.AspectXY, 424);
    EXPECT_EQ(caps.denStyleStep, 12);
    EXPECT_EQ(caps.PhysOffset.x, 100);
    EXPECT_EQ(caps.PhysOffset.y, 50);  // the bottom margin: 3100 - 3050 dots
    EXPECT_EQ(caps.PhysSize.x, 2200);
    EXPECT_EQ(caps.PhysSize.y, 3100);
    EXPECT_EQ(caps.HTPatternSize, 7);
    EXPECT_EQ(caps.HTFlags, 2);
    EXPECT_EQ(engine.devinfo().graphics_caps, 0x11Fu);
    EXPECT_EQ(engine.devinfo().dither_format, 24u);
    EXPECT_EQ(EngPaletteMode(engine.devinfo().default_palette), static_cast<std::uint32_t>(PAL_RGB));
}

TEST(DeviceInstanceTest, ExtremePaperValuesAndScaleStayWithinRange) {
    const std::string huge = "2147483647";
    // A paper record is a name, five leading numbers of which the first is the paper number, and
    // then twenty dimensions. The loop sets every dimension to the largest signed 32-bit value, so
    // any sum or product of them would overflow 32-bit arithmetic.
    std::string line = "PaperInfo01=Huge,1,1,1,0,0";
    for (int i = 0; i < 20; ++i) {
        line += "," + huge;
    }
    DriverRoot root(CommandLibrary::Fake, m3test::model_file({line}));
    // Both ends of the signed 16-bit scale field, a negative scale among them, and the smallest
    // positive one, which shrinks the huge paper the most.
    for (const std::int16_t scale : {std::int16_t{32767}, std::int16_t{-32768}, std::int16_t{1}}) {
        EngineHarness engine(root.enable_driver(), root.disable_driver());
        m3::DriverDevmode dm = m3test::postcard_devmode();
        dm.Public.dmPaperSize = 1;
        dm.Public.dmScale = scale;
        // Creating the instance must succeed even with these values. It is the surface step that
        // may refuse the page.
        ASSERT_TRUE(engine.enable_pdev(dm, root.printer())) << scale;
        // No page this large can be banded; the surface is refused, not overrun.
        if (engine.enable_surface()) {
            // If a surface is granted after all, its width must not have wrapped to zero or below.
            EXPECT_GT(engine.surface()->size.cx, 0);
        }
    }
}

TEST(DeviceInstanceTest, OutOfMemoryFailsCreationAndDocumentStart) {
    DriverRoot root;
    {
        EngineHarness engine(root.enable_driver(), root.disable_driver());
        m3::DriverDevmode dm = m3test::postcard_devmode();
        // Armed just before creation, so the instance cannot get its heap and enable_pdev has to
        // report failure.
        host::inject_fault(host::Fault::HeapCreate);
        EXPECT_FALSE(engine.enable_pdev(dm, root.printer()));
        host::clear_faults();
    }
    // A second engine takes the place of the one whose creation failed. The block above has
    // already destroyed that one, so this one starts from a newly enabled driver.
    EngineHarness engine(root.enable_driver(), root.disable_driver());
    m3::DriverDevmode dm = m3test::postcard_devmode();
    ASSERT_TRUE(engine.enable_pdev(dm, root.printer()));
    ASSERT_TRUE(engine.enable_surface());
    host::inject_fault(host::Fault::HeapAlloc);  // the document name's copy
    EXPECT_EQ(engine.start_doc(u"photo", root.start_job()), 0);
    // Injected faults belong to the process and not to this test, so they are cleared before the
    // harness is torn down and before later tests run.
    host::clear_faults();
}

TEST(DeviceInstanceTest, PaperMissingFromTheTableFailsCreation) {
    // The output paper 262 has no paper record any more.
    DriverRoot root(CommandLibrary::Fake,
                    m3test::model_file({"PaperInfo10=Gone,999,1,1,0,0,1,1,1,1,0,0,1,1,0,0,1,1,1,1,0,0,1,1,0,0"}));
    EngineHarness engine(root.enable_driver(), root.disable_driver());
    m3::DriverDevmode dm = m3test::postcard_devmode();
    // The devmode's own paper is left as it was. It is the lookup of the separate output paper
    // that finds no record, and that alone must fail the creation.
    dm.Private.OutputPaperSize = 262;
    EXPECT_FALSE(engine.enable_pdev(dm, root.printer()));
}

TEST(DeviceInstanceTest, MissingSpecificationLibraryFailsWithItsMessage) {
    m3test::TempRoot root;
    // Installs the driver by itself, without the specification library beside it, which is why
    // this test does not use DriverRoot.
    root.install_module("M3KVGC2K.DLL");
    host::ModuleHandle driver =
        host::load_module(u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\M3KVGC2K.DLL");
    ASSERT_NE(driver, nullptr);
    // The list of shown boxes outlives single tests, so it is emptied to make sure that the ones
    // checked below come from this run.
    host::clear_shown_message_boxes();
    {
        EngineHarness engine(host::find_export_as<DrvEnableDriverFn>(driver, "DrvEnableDriver"),
                             host::find_export_as<DrvDisableDriverFn>(driver, "DrvDisableDriver"));
        m3::DriverDevmode dm = m3test::postcard_devmode();
        EXPECT_FALSE(engine.enable_pdev(dm, 0));
    }
    const auto boxes = host::shown_message_boxes();
    ASSERT_FALSE(boxes.empty());
    // The number of boxes is left open, but at least one must appear and each must carry this text
    // and a plain OK button.
    for (const auto& box : boxes) {
        EXPECT_EQ(box.text, u"hSpecDll is NULL");
        EXPECT_EQ(box.type, host::kMbOk);
    }
    // Freed after the inner block has ended, because the harness there holds function pointers
    // into this module and would otherwise be left with dangling ones.
    host::free_module(driver);
}

TEST(DeviceInstanceTest, EntriesRefuseAForeignInstance) {
    DriverRoot root;
    EngineHarness engine(root.enable_driver(), root.disable_driver());
    // Zeroed, readable memory that was never set up as an instance. The entries can inspect it
    // without faulting and have to recognise that it is not theirs.
    int not_an_instance[200] = {};
    host::set_last_error(0);
    // This entry returns nothing, so the last error is the only sign that it refused.
    engine.entry<DrvCompletePDEVFn>(m3::gdrv::kIndexCompletePDEV)(not_an_instance, nullptr);
    EXPECT_EQ(host::last_error(), host::kErrorInvalidParameter);
    EXPECT_EQ(engine.entry<DrvResetPDEVFn>(m3::gdrv::kIndexResetPDEV)(not_an_instance, nullptr), 0);
    EXPECT_EQ(engine.entry<DrvEnableSurfaceFn>(m3::gdrv::kIndexEnableSurface)(not_an_instance), nullptr);
    SURFOBJ surface{};
    // Entries that take a surface reach the instance through this field, so the foreign pointer is
    // planted here to test that path as well.
    surface.driver_device = not_an_instance;
    host::set_last_error(0);
    EXPECT_EQ(engine.entry<DrvStartDocFn>(m3::gdrv::kIndexStartDoc)(&surface, u"x", 1), 0);
    EXPECT_EQ(host::last_error(), host::kErrorInvalidParameter);
    EngPoint origin{};
    EXPECT_EQ(engine.entry<DrvStartBandingFn>(m3::gdrv::kIndexStartBanding)(&surface, &origin), 0);
}

// ---- band surface ------------------------------------------------------------------

struct BandCase {
    const char* name;
    std::int16_t paper;
    std::int16_t orientation;
    std::uint64_t byte_limit;  // 0: the engine grants any size
    EngSize band;
    std::vector<EngPoint> origins;
};

// The byte limit is process-wide. TearDown lifts it even when an assertion leaves the test between
// setting and clearing it, which would otherwise starve later tests of surfaces.
class BandWalkTest : public ::testing::TestWithParam<BandCase> {
protected:
    void TearDown() override { EngSetBitmapByteLimit(0); }
};

TEST_P(BandWalkTest, BandSizesAndOrigins) {
    const BandCase& c = GetParam();
    DriverRoot root(CommandLibrary::Fake, m3test::model_file(m3test::kRoundPapers));
    EngineHarness engine(root.enable_driver(), root.disable_driver());
    m3::DriverDevmode dm = m3test::postcard_devmode();
    dm.Public.dmPaperSize = c.paper;
    dm.Public.dmOrientation = c.orientation;
    ASSERT_TRUE(engine.enable_pdev(dm, root.printer()));
    // Set after the device exists and lifted right after the surface step, so it limits the band
    // bitmap and nothing else.
    EngSetBitmapByteLimit(c.byte_limit);
    ASSERT_TRUE(engine.enable_surface());
    EngSetBitmapByteLimit(0);
    EXPECT_EQ(engine.surface()->size.cx, c.band.cx);
    EXPECT_EQ(engine.surface()->size.cy, c.band.cy);
    EXPECT_EQ(engine.surface()->format, static_cast<std::uint32_t>(ENG_FORMAT_24BPP));
    EXPECT_EQ(engine.surface()->banding, 1u);
    ASSERT_EQ(engine.start_doc(u"bands", root.start_job()), 1);
    ASSERT_TRUE(engine.print_page());
    // print_page follows the origins the driver hands out until the page is done, and the harness
    // records them in that order. The comparison therefore checks the direction of the walk as
    // well as the positions.
    const auto& origins = engine.band_origins();
    ASSERT_EQ(origins.size(), c.origins.size());
    for (std::size_t i = 0; i < origins.size(); ++i) {
        EXPECT_EQ(origins[i].x, c.origins[i].x) << i;
        EXPECT_EQ(origins[i].y, c.origins[i].y) << i;
    }
    // Every band reached the command library, full size and whitened before drawing.
    const std::string log = root.fake_log();
    std::size_t bands = 0;
    for (std::size_t at = log.find("CacheBandData"); at != std::string::npos;
         at = log.find("CacheBandData", at + 1)) {
        ++bands;
    }
    EXPECT_EQ(bands, c.origins.size());
    // At 24 bits per pixel a row is three bytes per dot, for example 2000 * 3 = 6000. All the
    // widths used here give multiples of four, so no row padding enters the stride.
    EXPECT_NE(log.find("CacheBandData " + std::to_string(c.band.cx) + "x" + std::to_string(c.band.cy) +
                       " stride=" + std::to_string(c.band.cx * 3)),
              std::string::npos)
        << log;
    EXPECT_EQ(engine.end_doc(), 1);
}

// The page is 2000 x 3000 dots and sizes round up to multiples of 16: half of 3000 becomes 1504,
// half of 2000 becomes 1008. A 2000 x 1504 band needs 9,024,000 bytes, so a limit of 6,000,000
// forces a second halving to 752. Landscape starts at the right edge, 2000 - 1008 = 992, and steps
// left to -16, the last strip overhanging the page. Its limit is one byte below the first size,
// which halves 1008 to 504, rounded up to 512.
INSTANTIATE_TEST_SUITE_P(
    Pages, BandWalkTest,
    ::testing::Values(
        BandCase{"PortraitHalves", 11, m3::kPortrait, 0, {2000, 1504}, {{0, 0}, {0, 1504}}},
        BandCase{"PortraitRefusedFirstSize", 11, m3::kPortrait, 6'000'000, {2000, 752},
                 {{0, 0}, {0, 752}, {0, 1504}, {0, 2256}}},
        BandCase{"LandscapeStrips", 261, m3::kLandscape, 0, {1008, 3008}, {{992, 0}, {-16, 0}}},
        BandCase{"LandscapeRefusedFirstSize", 261, m3::kLandscape, 1008 * 3008 * 3 - 1, {512, 3008},
                 {{1488, 0}, {976, 0}, {464, 0}, {-48, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BandSurfaceTest, PriorModeChoosesTheHookSet) {
    struct Case {
        const char* printer_data;
        std::uint32_t hooks;
    };
    const std::uint32_t quality = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_STROKEPATH | HOOK_FILLPATH |
                                  HOOK_LINETO | HOOK_GRADIENTFILL;
    // A missing printer value behaves like 01. Only an explicit 00 reduces the hooks to the
    // gradient fill and leaves the other drawing calls to the engine.
    for (const Case c : {Case{"", quality}, Case{"PriorMode = binary:01", quality},
                         Case{"PriorMode = binary:00", HOOK_GRADIENTFILL}}) {
        DriverRoot root(CommandLibrary::Fake, {}, c.printer_data);
        EngineHarness engine(root.enable_driver(), root.disable_driver());
        m3::DriverDevmode dm = m3test::postcard_devmode();
        ASSERT_TRUE(engine.enable_pdev(dm, root.printer()));
        ASSERT_TRUE(engine.enable_surface());
        EXPECT_EQ(engine.surface()->hooks, c.hooks) << c.printer_data;
    }
}

TEST(BandSurfaceTest, NoSurfaceWhenNoBandFits) {
    DriverRoot root;
    EngineHarness engine(root.enable_driver(), root.disable_driver());
    m3::DriverDevmode dm = m3test::postcard_devmode();
    ASSERT_TRUE(engine.enable_pdev(dm, root.printer()));
    // A single byte refuses every size the driver can try, so its search for a smaller band must
    // end in failure and not go on without limit.
    EngSetBitmapByteLimit(1);
    EXPECT_FALSE(engine.enable_surface());
    EngSetBitmapByteLimit(0);
}

TEST(BandSurfaceTest, DitherPatternOfWhiteAndBlack) {
    DriverRoot root;
    EngineHarness engine(root.enable_driver(), root.disable_driver());
    m3::DriverDevmode dm = m3test::postcard_devmode();
    ASSERT_TRUE(engine.enable_pdev(dm, root.printer()));
    auto dither = engine.entry<EngDitherColorFn>(m3::gdrv::kIndexDitherColor);
    // One word per row: 32 rows of 32 one-bit pixels.
    std::uint32_t pattern[32];
    std::fill(std::begin(pattern), std::end(pattern), 0x12345678u);
    // In the default mode the driver answers 0 and must not touch the buffer, which the
    // recognisable fill value proves.
    EXPECT_EQ(dither(engine.instance(), DM_DEFAULT, 0xFFFFFF, pattern), 0u);
    EXPECT_EQ(pattern[0], 0x12345678u);

    ASSERT_EQ(dither(engine.instance(), DM_MONOCHROME, 0x000000, pattern), 1u);
    EXPECT_TRUE(std::all_of(std::begin(pattern), std::end(pattern), [](std::uint32_t r) { return r == 0; }));

    // White: every cell but the one with threshold 64 (row 0, column 0), each cell two
    // pixels wide and two rows high, tiled twice both ways.
    ASSERT_EQ(dither(engine.instance(), DM_MONOCHROME, 0xFFFFFF, pattern), 1u);
    for (int row = 0; row < 32; ++row) {
        // 0x3FFF is sixteen pixels with the top two bits clear, the one unlit cell, and it appears
        // twice for the two tiles across. The cell is two rows high and the tile sixteen, so rows
        // 0, 1, 16 and 17 have it and the others are all ones.
        const std::uint32_t expected = (row % 16) < 2 ? 0x3FFF3FFFu : 0xFFFFFFFFu;
        EXPECT_EQ(pattern[row], expected) << row;
    }
    // Through the engine's own request for a solid brush on a 1-bit target.
    std::uint32_t via_engine[32] = {};
    EXPECT_EQ(EngDitherColor(engine.device(), 0xFFFFFF, via_engine), 1);
    // Row 2 is the first row below the unlit cell, so it is completely white. The buffer started
    // as zeros, so the value must have come from the driver.
    EXPECT_EQ(via_engine[2], 0xFFFFFFFFu);
}

// ---- private escape ----------------------------------------------------------------

struct EscapeCase {
    const char* name;
    std::uint32_t escape;
    std::vector<std::uint8_t> input;
    // The size stated to the driver, which may be less than the eight bytes the test really
    // provides. A short output can thus be tested without risking an overrun.
    std::uint32_t output_size;
    std::uint32_t result;
    bool signature_written;
};

// Builds the private escape's input: length, output size and command as little-endian 16-bit
// words, then the data. The length counts the two command bytes plus the data, so 32 data bytes go
// with 34 and an empty command with 2. data_bytes is separate from length so that a test can state
// more than it supplies.
std::vector<std::uint8_t> private_input(std::uint16_t length, std::uint16_t output_size, std::uint16_t command,
                                        std::size_t data_bytes) {
    std::vector<std::uint8_t> in = {static_cast<std::uint8_t>(length),      static_cast<std::uint8_t>(length >> 8),
                                    static_cast<std::uint8_t>(output_size), static_cast<std::uint8_t>(output_size >> 8),
                                    static_cast<std::uint8_t>(command),     static_cast<std::uint8_t>(command >> 8)};
    for (std::size_t i = 0; i < data_bytes; ++i) {
        // The data counts up from 1, so its first four bytes read as 0x04030201, a value the shot
        // info test can look for.
        in.push_back(static_cast<std::uint8_t>(i + 1));
    }
    return in;
}

class EscapeTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeTest, Answers) {
    const EscapeCase& c = GetParam();
    DriverRoot root;
    EngineHarness engine(root.enable_driver(), root.disable_driver());
    m3::DriverDevmode dm = m3test::postcard_devmode();
    ASSERT_TRUE(engine.enable_pdev(dm, root.printer()));
    ASSERT_TRUE(engine.enable_surface());
    auto escape = host::find_export_as<DrvEscapeFn>(root.driver(), "DrvEscape");
    ASSERT_NE(escape, nullptr);
    // Zeroed, so the signature can be found afterwards only if this call wrote it.
    std::uint8_t output[8] = {};
    EXPECT_EQ(escape(engine.surface(), c.escape, static_cast<std::uint32_t>(c.input.size()), c.input.data(),
                     c.output_size, output),
              c.result);
    const std::uint8_t signature[4] = {'D', 'L', 'P', 'P'};
    // Compared with the expected flag and not just when true, so a refused call that still wrote
    // the signature fails the test. The signature is four bytes without a terminator.
    EXPECT_EQ(std::equal(signature, signature + 4, output), c.signature_written);
}

// The first three inputs name an escape as a little-endian word: 0x30, 0x75 is 0x7530, or 30000,
// which is supported, as is 8, while 4 is not. The signature needs a length of exactly 2 and room
// for four bytes. Shot info needs a length of 34 with all 32 data bytes present, so stating 34 and
// sending 20 is refused. A length of 1 cannot even cover the command word.
INSTANTIATE_TEST_SUITE_P(
    Escapes, EscapeTest,
    ::testing::Values(
        EscapeCase{"QueryPrivate", 8, {0x30, 0x75}, 0, 1, false},
        EscapeCase{"QueryQuery", 8, {8, 0}, 0, 1, false},
        EscapeCase{"QueryOther", 8, {4, 0}, 0, 0, false},
        EscapeCase{"OtherEscape", 4, {0, 0}, 0, 0, false},
        EscapeCase{"Signature", 30000, private_input(2, 4, 1, 0), 4, 1, true},
        EscapeCase{"SignatureOutputTooSmall", 30000, private_input(2, 3, 1, 0), 3, 0, false},
        EscapeCase{"SignatureWithData", 30000, private_input(3, 4, 1, 1), 4, 0, false},
        EscapeCase{"ShotInfo", 30000, private_input(34, 0, 2, 32), 0, 1, false},
        EscapeCase{"ShotInfoShort", 30000, private_input(33, 0, 2, 31), 0, 0, false},
        EscapeCase{"InputShorterThanStated", 30000, private_input(34, 0, 2, 20), 0, 0, false},
        EscapeCase{"LengthBelowTwo", 30000, private_input(1, 4, 1, 0), 4, 0, false},
        EscapeCase{"UnknownCommand", 30000, private_input(2, 4, 9, 0), 4, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- jobs ------------------------------------------------------------------------------

TEST(JobTest, ThreePagesReachThePortInStreamOrder) {
    DriverRoot root(CommandLibrary::Fake);
    const PrintRun run = print_document(root, 3);
    ASSERT_TRUE(run.enabled);
    EXPECT_EQ(run.start_doc, 1);
    EXPECT_EQ(run.pages_ok, 3);
    EXPECT_EQ(run.end_doc, 1);
    EXPECT_EQ(run.port, three_page_stream());
    const std::string log = root.fake_log();
    // The first and last match being the same means the header is fetched no more than once. The
    // next check fails if it is absent, because a failed search gives the largest possible
    // position.
    EXPECT_EQ(log.find("GetJobHeader"), log.rfind("GetJobHeader"));
    EXPECT_LT(log.find("GetJobHeader"), log.find("GetPageHeader"));
}

TEST(JobTest, NoPagesWritesNoBytes) {
    DriverRoot root(CommandLibrary::Fake);
    const PrintRun run = print_document(root, 0);
    EXPECT_EQ(run.end_doc, 1);
    // The job header is not written at document start but waits for the first page, so an empty
    // document ends successfully without a single call to the library.
    EXPECT_EQ(run.port, "");
    EXPECT_EQ(root.fake_log(), "");
}

TEST(JobTest, WithoutCommandLibraryEveryPageCompletesWithoutBytes) {
    DriverRoot root(CommandLibrary::Absent);
    const PrintRun run = print_document(root, 3);
    ASSERT_TRUE(run.enabled);
    EXPECT_EQ(run.start_doc, 1);
    EXPECT_EQ(run.pages_ok, 3);
    EXPECT_EQ(run.end_doc, 1);
    // Without the library there is nothing to turn the bands into printer data, yet the engine
    // must see an ordinary successful job, or the missing file would surface as a printing error.
    EXPECT_EQ(run.port, "");
}

TEST(JobTest, RealCommandLibraryCompletesEveryPage) {
    // Whatever part of the page path the library offers, the driver finishes the job:
    // either the library stops at its first missing or failing step and nothing is
    // written, or every page arrives whole with its page end.
    DriverRoot root(CommandLibrary::Real);
    const PrintRun run = print_document(root, 3);
    ASSERT_TRUE(run.enabled);
    EXPECT_EQ(run.pages_ok, 3);
    EXPECT_EQ(run.end_doc, 1);
    if (!run.port.empty()) {
        int page_ends = 0;
        for (std::size_t at = run.port.find("PAGE END"); at != std::string::npos;
             at = run.port.find("PAGE END", at + 1)) {
            ++page_ends;
        }
        // One or two page ends would mean a document cut off partway, the one outcome this test
        // rules out.
        EXPECT_EQ(page_ends, 3);
    }
}

TEST(JobTest, AFailingExportStopsTheLibraryForTheDocument) {
    DriverRoot root(CommandLibrary::Fake);
    // Makes the fake library's GetPageEnd fail while its other exports go on working, so the break
    // comes after the page's header and image have gone out.
    root.fake_control(3, 0, "GetPageEnd");
    const PrintRun run = print_document(root, 2);
    // The failure is kept from the engine: both pages and the document end report success although
    // the output stops early.
    EXPECT_EQ(run.pages_ok, 2);
    EXPECT_EQ(run.end_doc, 1);
    // The first page's end failed: nothing of it, and nothing after it, is written.
    EXPECT_EQ(run.port, "JHPH1ID1:");
}

TEST(JobTest, ShotInfoStoredBeforeTheDocumentTravelsWithEveryRecord) {
    DriverRoot root(CommandLibrary::Fake);
    EngineHarness engine(root.enable_driver(), root.disable_driver());
    m3::DriverDevmode dm = m3test::postcard_devmode();
    dm.Private.Image.IP_Brightness = 7;
    ASSERT_TRUE(engine.enable_pdev(dm, root.printer()));
    ASSERT_TRUE(engine.enable_surface());
    auto input = private_input(34, 0, 2, 32);
    // Offset 6 is the first data byte, just after the three header words.
    input[6] = 0x2A;  // Valid = 0x04030201 with its low byte replaced
    // Sent before the document starts, so the driver has to keep the data in the instance until
    // the job and page records are built.
    ASSERT_EQ(engine.entry<DrvEscapeFn>(m3::gdrv::kIndexEscape)(engine.surface(), 30000,
                                                                static_cast<std::uint32_t>(input.size()),
                                                                input.data(), 0, nullptr),
              1u);
    ASSERT_EQ(engine.start_doc(u"shot", root.start_job()), 1);
    ASSERT_TRUE(engine.print_page());
    ASSERT_TRUE(engine.print_page());
    engine.end_doc();
    const std::string log = root.fake_log();
    const std::string shot = "shot=" + std::to_string(0x0403022A);
    EXPECT_NE(log.find("SetJobInfo " + shot + " brightness=7"), std::string::npos) << log;
    // The page image of 1218 x 1784 dots rounded up to multiples of 16: 77 * 16 = 1232 and 112 *
    // 16 = 1792.
    EXPECT_NE(log.find("SetPageInfo " + shot + " extent=1232x1792 image16=1232x1792"), std::string::npos) << log;
    // Different first and last positions mean that at least two page records carry the shot info,
    // so it is not used up by the first page.
    EXPECT_NE(log.rfind("SetPageInfo " + shot), log.find("SetPageInfo " + shot));
}

TEST(JobTest, PreviewIsShownPerSettingAndItsCancelStopsTheJob) {
    struct Case {
        std::int16_t preview_page;
        std::uint32_t answer;
        int previews;
        int pages_ok;
        std::string port;
    };
    // With preview_page 0 the preview is shown once for the document, with 1 before each of the
    // three pages. Answer 1 goes on and 2 cancels, which leaves the port empty even though the
    // first page is reported as done. An answer of -1 counts as going on, so the later pages ask
    // again.
    const std::vector<Case> cases = {
        {0, 1, 1, 3, three_page_stream()},
        {1, 1, 3, 3, three_page_stream()},
        {0, 2, 1, 1, ""},
        {1, static_cast<std::uint32_t>(-1), 3, 3, three_page_stream()},  // the dialog cannot be shown
    };
    for (const Case& c : cases) {
        DriverRoot root(CommandLibrary::Fake);
        // Sets the answer the fake preview gives, and must come before the run because the preview
        // is asked for during it.
        root.fake_control(2, c.answer);
        m3::DriverDevmode dm = m3test::postcard_devmode();
        dm.Private.Preview = 1;
        dm.Private.PreviewPage = c.preview_page;
        const PrintRun run = print_document(root, 3, dm);
        const std::string log = root.fake_log();
        int previews = 0;
        for (std::size_t at = log.find("ShowPreview 43"); at != std::string::npos;
             at = log.find("ShowPreview 43", at + 1)) {
            ++previews;
        }
        EXPECT_EQ(previews, c.previews) << c.preview_page << " " << c.answer;
        // A cancel in the preview lets the first page finish and refuses the next.
        EXPECT_EQ(run.pages_ok, c.pages_ok);
        EXPECT_EQ(run.end_doc, 1);
        EXPECT_EQ(run.port, c.port);
    }
}

// The real command library cannot show its preview dialog here: it says so, and every
// page still prints, whether the preview was asked for the first page or for each.
TEST(JobTest, PreviewThatCannotBeShownStillPrintsEveryPage) {
    for (const std::int16_t preview_page : {std::int16_t{0}, std::int16_t{1}}) {
        DriverRoot root(CommandLibrary::Real);
        m3::DriverDevmode dm = m3test::postcard_devmode();
        dm.Private.Preview = 1;
        dm.Private.PreviewPage = preview_page;
        const PrintRun run = print_document(root, 2, dm);
        EXPECT_EQ(run.pages_ok, 2) << preview_page;
        EXPECT_EQ(run.end_doc, 1) << preview_page;
        // Both page ends are required here, so an empty port does not pass.
        EXPECT_EQ(count_of(run.port, "PAGE END"), 2u) << preview_page;
    }
}

// The metafile modes are not built: a document that selects one fails at its start, and
// nothing of it reaches the command library or the port.
TEST(JobTest, MetafileModesSendNothingThroughTheCommandLibrary) {
    struct Case {
        const char* name;
        const char16_t* datatype;
        std::uint32_t major;
        bool metafile;  // recorded (or copied) as metafiles, not sent to the port
    };
    // With UseEMF set, the job's datatype and the system version choose the path. An EMF datatype
    // is passed through on version 4 and 5 alike. RAW is recorded on 5 but falls back to ordinary
    // raster output on 4, the one case that reaches the port.
    const std::vector<Case> cases = {
        {"RecordMode", u"RAW", 5, true},
        {"PassthroughMode", u"NT EMF 1.008", 5, true},
        {"PassthroughModeBelowNt5", u"NT EMF 1.008", 4, true},
        {"RasterBelowNt5", u"RAW", 4, false},
    };
    for (const Case& c : cases) {
        DriverRoot root(CommandLibrary::Fake);
        host::VersionInfo version;
        version.major = c.major;
        version.minor = 0;
        // Set before the harness enables the driver, so that the device and the document both see
        // the chosen version.
        host::set_version_info(version);
        {
            EngineHarness engine(root.enable_driver(), root.disable_driver());
            m3::DriverDevmode dm = m3test::postcard_devmode();
            dm.Private.UseEMF = 1;
            ASSERT_TRUE(engine.enable_pdev(dm, root.printer())) << c.name;
            ASSERT_TRUE(engine.enable_surface()) << c.name;
            // The datatype belongs to the spooler job, so the driver can learn it only through the
            // job number passed to start_doc.
            const std::uint32_t job = root.start_job(u"photo", c.datatype);
            EXPECT_EQ(engine.start_doc(u"photo", job), 1) << c.name;
            EXPECT_TRUE(engine.print_page()) << c.name;
            EXPECT_EQ(engine.end_doc(), 1) << c.name;
        }
        const std::string port = root.finish_job();
        // The raster case yields the normal one-page stream, which shows that the empty results of
        // the others come from the mode and not from a broken setup.
        EXPECT_EQ(port, c.metafile ? "" : "JHPH1ID1:PE1JE") << c.name;
        if (c.metafile) {
            EXPECT_EQ(root.fake_log(), "") << c.name;
        }
    }
    // The version is process-wide, so the default is put back for the tests that follow.
    host::set_version_info(host::VersionInfo{});
}

TEST(JobTest, CancelledJobStopsOutputAndDeliversNothing) {
    DriverRoot root(CommandLibrary::Fake);
    EngineHarness engine(root.enable_driver(), root.disable_driver());
    m3::DriverDevmode dm = m3test::postcard_devmode();
    ASSERT_TRUE(engine.enable_pdev(dm, root.printer()));
    ASSERT_TRUE(engine.enable_surface());
    const std::uint32_t job = root.start_job();
    ASSERT_EQ(engine.start_doc(u"photo", job), 1);
    ASSERT_TRUE(engine.print_page());
    ASSERT_TRUE(spooler::set_job(static_cast<spooler::PrinterHandle>(root.printer()), job,
                                 spooler::JobCommand::Cancel));
    // The next page's output meets the cancelled job: the job is aborted there.
    engine.print_page();
    EXPECT_FALSE(engine.print_page());
    // Ending the document still succeeds after the abort, so the engine can close the job in the
    // usual way.
    EXPECT_EQ(engine.end_doc(), 1);
    engine.disable();
    root.finish_job();
    // Nothing is delivered, not even the first page, which was printed in full before the cancel.
    EXPECT_EQ(root.port_contents(), "");
}

TEST(JobTest, ResetInTheMiddleOfADocumentContinuesTheJob) {
    DriverRoot root(CommandLibrary::Fake);
    EngineHarness engine(root.enable_driver(), root.disable_driver());
    m3::DriverDevmode dm = m3test::postcard_devmode();
    ASSERT_TRUE(engine.enable_pdev(dm, root.printer()));
    ASSERT_TRUE(engine.enable_surface());
    ASSERT_EQ(engine.start_doc(u"photo", root.start_job()), 1);
    ASSERT_TRUE(engine.print_page());
    // Replaces the instance while the job is open. The job's state, such as the page count and the
    // header already sent, has to move to the new one.
    ASSERT_TRUE(engine.reset(dm, root.printer()));
    // The platform starts the document again on the new instance.
    ASSERT_EQ(engine.start_doc(u"photo", 0), 1);
    ASSERT_TRUE(engine.print_page());
    ASSERT_TRUE(engine.print_page());
    EXPECT_EQ(engine.end_doc(), 1);
    engine.disable();
    // Identical to an uninterrupted three-page job: the pages after the reset are numbered 2 and
    // 3, and there is one job header and one job end.
    EXPECT_EQ(root.finish_job(), three_page_stream());
    const std::string log = root.fake_log();
    // The second start_doc must not send the job settings to the library again.
    EXPECT_EQ(log.find("SetJobInfo"), log.rfind("SetJobInfo")) << log;
}

}  // namespace
