// The driver's core linked directly: the output buffer, the abort check, the output
// modes and the records, with a stand-in spooler that captures every write.
#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "Core2k/Graphics/abort_check.h"
#include "Core2k/Graphics/device_instance.h"
#include "Core2k/Graphics/driver_entry.h"
#include "Core2k/Graphics/driver_state.h"
#include "Core2k/Graphics/geometry.h"
#include "Core2k/Graphics/job_records.h"
#include "Core2k/Graphics/metafile/metafile_output.h"
#include "Core2k/Graphics/spooler_output.h"
#include "Core2k/Graphics/spooler_port.h"
#include "driver_root.h"
#include "engine_harness.h"
#include "host/message_box.h"
#include "host/version.h"

namespace {

using m3::gdrv::DeviceInstance;
using m3test::CommandLibrary;
using m3test::DriverRoot;
using m3test::EngineHarness;

// Takes bytes up to a settable total and records each write, so tests can check both the content
// and how it was split. The job's user differs from the one current_user returns.
class FakeSpooler final : public m3::gdrv::SpoolerPort {
public:
    std::optional<JobDescription> job_description = JobDescription{u"alice", u"RAW"};
    std::size_t accept_bytes = SIZE_MAX;  // total the spooler takes before writes fall short
    std::vector<std::size_t> writes;
    std::string bytes;

    std::u16string name = u"M3 Photo";
    std::optional<std::u16string> printer_name(std::uintptr_t) override { return name; }
    std::optional<std::vector<std::uint8_t>> printer_data(std::uintptr_t, std::u16string_view) override {
        return std::nullopt;
    }
    std::optional<JobDescription> job(std::uintptr_t, std::uint32_t) override { return job_description; }
    std::optional<std::u16string> current_user() override { return u"bob"; }
    std::size_t write(std::uintptr_t, std::span<const std::uint8_t> data) override {
        // The inner minimum keeps the subtraction from wrapping once the total is reached. With
        // accept_bytes 5000 and 4096 bytes already taken, a second write of 4096 is cut to 904.
        const std::size_t n = std::min(data.size(), accept_bytes - std::min(accept_bytes, bytes.size()));
        // Records what was taken, not what was offered, so a short write shows up with its reduced
        // size.
        writes.push_back(n);
        bytes.append(reinterpret_cast<const char*>(data.data()), n);
        return n;
    }
};

// An instance made directly, for the output buffer alone.
class OutputBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        m3::gdrv::set_spooler_port(&spooler_);
        d_ = m3::gdrv::create_instance();
        ASSERT_NE(d_, nullptr);
        // No document is started in this fixture, so the signatures and the RAW flag are filled in
        // by hand.
        d_->signature_head = d_->signature_tail = m3::gdrv::kInstanceSignature;
        d_->datatype_is_raw = 1;
    }
    void TearDown() override {
        m3::gdrv::destroy_instance(d_);
        // The port points at a member of this fixture, so it is withdrawn before the fixture is
        // destroyed.
        m3::gdrv::set_spooler_port(nullptr);
    }
    // A new SpoolerOutput is made for each write, so bytes waiting between two writes have to be
    // kept in the instance, where the tests read output.fill.
    bool write(std::size_t n) { return write_to(m3::gdrv::SpoolerOutput(*d_), n); }
    // The rvalue reference lets a temporary sink of either kind be passed in directly.
    static bool write_to(m3::gdrv::OutputSink&& sink, std::size_t n) {
        std::vector<std::uint8_t> data(n, 0x5A);
        return sink.write(data);
    }

    FakeSpooler spooler_;
    DeviceInstance* d_ = nullptr;
};

TEST_F(OutputBufferTest, SmallResultsWaitAndLargeOnesGoStraightThrough) {
    struct Case {
        std::size_t before;  // already buffered
        std::size_t n;
        std::vector<std::size_t> writes;
        std::uint32_t fill;
    };
    // The figures follow from a 4096-byte buffer: 9000 - 2 * 4096 leaves 808. For 10 + 4090 the
    // sum of 4100 does not fit, so the 10 waiting bytes go out first to keep the order.
    const std::vector<Case> cases = {
        {0, 4096, {}, 4096},                // fits exactly: stays buffered
        {0, 5000, {4096}, 904},             // straight through in pieces, the tail buffered
        {10, 4090, {10, 4090}, 0},          // flush first; the piece covers it all
        {0, 9000, {4096, 4096}, 808},
        {100, 1000, {}, 1100},
    };
    for (const Case& c : cases) {
        spooler_.writes.clear();
        // Drops the tail the previous case left in the buffer, for example 904 bytes, which would
        // otherwise add to this case's fill.
        m3::gdrv::SpoolerOutput(*d_).reset();
        if (c.before != 0) {
            // The bytes written here stay buffered, so a write they caused would appear in the
            // comparison below and fail it.
            ASSERT_TRUE(write(c.before));
        }
        ASSERT_TRUE(write(c.n)) << c.before << "+" << c.n;
        EXPECT_EQ(spooler_.writes, c.writes) << c.before << "+" << c.n;
        EXPECT_EQ(d_->output.fill, c.fill) << c.before << "+" << c.n;
    }
}

// Only the raster mode's sink writes to the spooler; the metafile modes' sink takes
// the bytes and sends nothing.
TEST_F(OutputBufferTest, NothingThroughTheMetafileSink) {
    EXPECT_TRUE(write_to(m3::gdrv::MetafileOutput(), 10));
    EXPECT_EQ(d_->output.fill, 0u);
    EXPECT_TRUE(spooler_.writes.empty());
}

TEST_F(OutputBufferTest, AShortWriteAbortsAndDropsTheRest) {
    // Of 9000 bytes the first piece of 4096 is taken whole and the second only up to 904, which
    // makes the total 5000 and the write short.
    spooler_.accept_bytes = 5000;
    EXPECT_FALSE(write(9000));
    EXPECT_NE(d_->flags & m3::gdrv::kAborted, 0u);
    // Ten bytes would fit the empty buffer, so the failure here comes from the abort flag and not
    // from the spooler.
    EXPECT_FALSE(write(10));
    EXPECT_TRUE(m3::gdrv::SpoolerOutput(*d_).flush()) << "a flush of an aborted job writes nothing and succeeds";
    EXPECT_EQ(spooler_.bytes.size(), 5000u);
}

int g_abort_queries = 0;
// Answers each query with a non-zero value, meaning cancelled, and counts the calls so the test
// can tell whether it was asked at all.
int always_cancelled(void*) {
    ++g_abort_queries;
    return 1;
}

TEST_F(OutputBufferTest, AbortQueryAtMostEveryFiveSeconds) {
    std::uint32_t now = 1000;
    // The lambda refers to the local now, so the test moves time by changing it. The source must
    // be reset before the function returns.
    m3::gdrv::set_tick_source_for_tests([&] { return now; });
    HDEV device = EngCreateDevice();
    EngSetAbortQuery(device, always_cancelled, nullptr);
    HSURF band = EngCreateBitmap(EngSize{16, 16}, 0, ENG_FORMAT_24BPP, ENG_BITMAP_TOPDOWN, nullptr);
    // The query belongs to the device. Tying the bitmap to that device, and then the surface to
    // the instance, gives the driver a way to reach it.
    ASSERT_TRUE(EngAssociateSurface(band, device, 0));
    SURFOBJ* surface = EngLockSurface(band);
    g_abort_queries = 0;

    m3::gdrv::set_current_surface(*d_, surface);
    // The clock goes from 1000 to 5999, one millisecond short of the interval, so the write
    // succeeds without a query. The next step reaches 6000, exactly 5000 later, and the query is
    // made.
    now += 4999;
    EXPECT_TRUE(write(10));
    EXPECT_EQ(g_abort_queries, 0);
    now += 1;
    EXPECT_FALSE(write(10));
    EXPECT_EQ(g_abort_queries, 1);
    EXPECT_NE(d_->flags & m3::gdrv::kAborted, 0u);
    // Once aborted, the platform is not asked again.
    now += 10000;
    // Ten more seconds have passed, so a query would be due again; the unchanged count shows that
    // the abort flag is tested first.
    EXPECT_FALSE(write(10));
    EXPECT_EQ(g_abort_queries, 1);

    // Released in reverse order of creation: the lock, then the bitmap, then the device it was
    // tied to.
    EngUnlockSurface(surface);
    EngDeleteSurface(band);
    EngDeleteDevice(device);
    m3::gdrv::set_tick_source_for_tests(nullptr);
}

// ---- records ---------------------------------------------------------------------------

TEST(GeometryTest, MicrometresOfThe300DpiExample) {
    m3::PaperInfo paper{};
    // The arrays decay to pointers, so the assignments reach paper itself. Both groups get the
    // same sizes, so the expected values do not depend on which one is used.
    for (auto* group : {paper.Bordered, paper.Borderless}) {
        group[m3::kPaperPhysicalSize].x = 2200;
        group[m3::kPaperPhysicalSize].y = 3100;
        group[m3::kPaperImageSize].x = 2000;
        group[m3::kPaperImageSize].y = 3000;
        group[m3::kPaperImageOffset].x = 100;
        group[m3::kPaperImageOffset].y = 50;
    }
    struct Case {
        std::int32_t scale;
        m3::gdrv::PageGeometry expected;
    };
    // Expected values are pixels * 25400 / 300, cut to whole micrometres. The left edge is 100
    // pixels, 8466.67, so 8466; the right edge is 100 + 2000 = 2100 pixels, so 177800. At scale 50
    // the left edge is 4233.33, so 4233.
    for (const Case c : {Case{100, {8466, 4233, 177800, 258233, 186266, 262466}},
                         Case{50, {4233, 2116, 88900, 129116, 93133, 131233}}}) {
        const auto g = m3::gdrv::page_geometry(paper, 0, 300, c.scale);
        EXPECT_EQ(g.left, c.expected.left) << c.scale;
        EXPECT_EQ(g.top, c.expected.top) << c.scale;
        EXPECT_EQ(g.right, c.expected.right) << c.scale;
        EXPECT_EQ(g.bottom, c.expected.bottom) << c.scale;
        EXPECT_EQ(g.physical_width, c.expected.physical_width) << c.scale;
        EXPECT_EQ(g.physical_height, c.expected.physical_height) << c.scale;
    }
    // The way back must recover the image size despite the cut fractions: 169334 * 300 / 25400 is
    // just over 2000, and 254000 gives exactly 3000.
    EXPECT_EQ(m3::gdrv::micrometres_to_pixels(177800 - 8466, 300), 2000);
    EXPECT_EQ(m3::gdrv::micrometres_to_pixels(258233 - 4233, 300), 3000);
}

TEST(GeometryTest, FittedSizeKeepsTheAspectRatio) {
    struct Case {
        m3::SizePair source, image;
        std::int16_t frame;
        m3::SizePair fitted;
    };
    // Frame 1 takes the smaller of the two ratios and frame 0 the larger. For 1000x2000 in
    // 1000x1000 these are 0.5 and 1, giving 500x1000 and 1000x2000. A source with a zero side must
    // give 0x0 instead of dividing by zero.
    const std::vector<Case> cases = {
        {{1000, 2000}, {1000, 1000}, 1, {500, 1000}},   // fit inside: limited by height
        {{1000, 2000}, {1000, 1000}, 0, {1000, 2000}},  // cover: limited by width
        {{2000, 1000}, {1000, 1000}, 1, {1000, 500}},
        {{2000, 1000}, {1000, 1000}, 0, {2000, 1000}},
        {{1217, 1784}, {1217, 1784}, 0, {1217, 1784}},
        {{0, 100}, {100, 100}, 1, {0, 0}},
    };
    for (const Case& c : cases) {
        const m3::SizePair f = m3::gdrv::fitted_size(c.source, c.image, c.frame);
        // The unary plus passes a copy of the value, so the macro does not bind a reference to the
        // structure's field.
        EXPECT_EQ(+f.Width, +c.fitted.Width) << c.source.Width << "x" << c.source.Height << " frame " << c.frame;
        EXPECT_EQ(+f.Height, +c.fitted.Height) << c.source.Width << "x" << c.source.Height << " frame " << c.frame;
    }
}

TEST(JobRecordTest, DocumentNameIsCutTo127Units) {
    DeviceInstance* d = m3::gdrv::create_instance();
    ASSERT_NE(d, nullptr);
    const std::u16string name(200, u'n');
    d->document_name = m3::gdrv::heap_copy(*d, name.c_str());
    d->devmode.Public.dmCopies = 3;
    d->devmode.Private.Frame = 1;
    const m3::JobPageInfo job = m3::gdrv::job_record(*d);
    // The string is built up to the first zero, so the comparison also shows that a terminator
    // follows the 127 units.
    EXPECT_EQ(std::u16string(job.DocumentTitle), name.substr(0, 127));
    EXPECT_EQ(job.Copies, 3);
    EXPECT_EQ(job.Frame, 1);
    EXPECT_EQ(job.Reserved34, 2);
    EXPECT_EQ(job.Reserved35, 2);
    EXPECT_EQ(job.CommentMode, 2);
    EXPECT_EQ(+job.SourceArea.Width, 0) << "sizes belong to the page record only";
    m3::gdrv::destroy_instance(d);
}

// ---- whole jobs through the core ------------------------------------------------------

class CoreJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These settings are global to the process and not part of an engine, so they are in place
        // before print makes one, and TearDown takes them back.
        m3::gdrv::set_spooler_port(&spooler_);
        m3::gdrv::record_driver_module(root_.driver());
        m3::gdrv::set_driver_module_path_for_tests(
            u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\M3KVGC2K.DLL");
    }
    void TearDown() override {
        m3::gdrv::set_spooler_port(nullptr);
        m3::gdrv::set_driver_module_path_for_tests(std::nullopt);
        m3::gdrv::record_driver_module(nullptr);
        // The output mode test changes the platform version; putting the default back keeps it
        // from affecting later tests.
        host::set_version_info(host::VersionInfo{});
    }

    // Prints and returns whether every page succeeded.
    bool print(int pages, m3::DriverDevmode dm = m3test::postcard_devmode()) {
        EngineHarness engine(&m3::gdrv::enable_driver, &m3::gdrv::disable_driver);
        if (!engine.enable_pdev(dm, 1) || !engine.enable_surface()) {
            return false;
        }
        bool ok = engine.start_doc(u"core", 7) == 1;
        for (int i = 0; i < pages; ++i) {
            // print_page stands on the left so that it still runs after an earlier page has
            // failed; with ok first, the && would skip it.
            ok = engine.print_page() && ok;
        }
        // end_doc is called first for the same reason: the document is ended even when a page or
        // start_doc failed.
        return engine.end_doc() == 1 && ok;
    }

    DriverRoot root_{CommandLibrary::Fake};
    FakeSpooler spooler_;
};

TEST_F(CoreJobTest, LargeImageDataReachesTheSpoolerInPieces) {
    // The page's image data is 5000 bytes. The 5 header bytes go out first, then 4096 straight
    // through; the remaining 904 wait and leave together with the 3 bytes of PE1 as 907. JE
    // follows as the last 2.
    root_.fake_control(1, 5000);
    ASSERT_TRUE(print(1));
    // Header bytes, then 4096 bytes straight through, then the rest with the page end.
    EXPECT_EQ(spooler_.writes, (std::vector<std::size_t>{5, 4096, 907, 2}));
    EXPECT_EQ(spooler_.bytes.substr(0, 5), "JHPH1");
    EXPECT_EQ(spooler_.bytes.substr(spooler_.bytes.size() - 5), "PE1JE");
}

TEST_F(CoreJobTest, AFailedWriteAbortsTheJob) {
    // The header is 5 bytes, so the very first write to the spooler falls short.
    spooler_.accept_bytes = 3;
    EXPECT_FALSE(print(2));
    EXPECT_EQ(spooler_.bytes, "JHP");
}

TEST_F(CoreJobTest, OutputModeFollowsDatatypeUseEmfAndPlatformVersion) {
    struct Case {
        const char* name;
        const char16_t* datatype;  // nullptr: the spooler describes no job
        std::uint16_t use_emf;
        std::uint32_t major;
        bool raster;
    };
    // With use_emf 0 the output is raster even for an EMF datatype. With use_emf 1, an EMF
    // datatype is not raster on major version 4 or 5, while RAW is raster on 4 but not on 5. The
    // last row expects the same as RAW on 4.
    const std::vector<Case> cases = {
        {"RawWithoutEmf", u"RAW", 0, 5, true},
        {"EmfDatatypeWithoutUseEmf", u"NT EMF 1.008", 0, 5, true},
        {"EmfPassthroughOnNt4", u"NT EMF 1.008", 1, 4, false},
        {"EmfPassthroughOnNt5", u"NT EMF 1.008", 1, 5, false},
        {"RecordModeOnNt5", u"RAW", 1, 5, false},
        {"RasterBelowNt5", u"RAW", 1, 4, true},
        {"UndescribedJobCountsAsRaw", nullptr, 1, 4, true},
    };
    for (const Case& c : cases) {
        // The spooler object is shared by the cases, so bytes from the previous one must go before
        // this one is compared.
        spooler_.bytes.clear();
        root_.fake_control(0, 0);
        spooler_.job_description = c.datatype == nullptr
                                       ? std::nullopt
                                       : std::optional(FakeSpooler::JobDescription{u"alice", c.datatype});
        host::VersionInfo version;
        version.major = c.major;
        version.minor = 0;
        host::set_version_info(version);
        m3::DriverDevmode dm = m3test::postcard_devmode();
        dm.Private.UseEMF = c.use_emf;
        // A metafile mode's result depends on its job files (this spooler describes no
        // printer, so none are made); what matters here is that nothing is sent.
        const bool printed = print(2, dm);
        if (c.raster) {
            EXPECT_TRUE(printed) << c.name;
        }
        const std::string log = root_.fake_log();
        if (c.raster) {
            // With no image bytes the stream shows just the order of records: the job start, then
            // a header, data mark and end for each of the two pages, then the job end.
            EXPECT_EQ(spooler_.bytes, "JHPH1ID1:PE1PH2ID2:PE2JE") << c.name;
        } else {
            // No command library, no band delivery, no spooler bytes.
            EXPECT_EQ(spooler_.bytes, "") << c.name;
            EXPECT_EQ(log, "") << c.name;
        }
    }
}

TEST_F(CoreJobTest, DeviceNameIsThePrinterUntilTheDocumentEnds) {
    spooler_.name = u"A printer name longer than thirty-one units";
    EngineHarness engine(&m3::gdrv::enable_driver, &m3::gdrv::disable_driver);
    m3::DriverDevmode dm = m3test::postcard_devmode();
    ASSERT_TRUE(engine.enable_pdev(dm, 1));
    ASSERT_TRUE(engine.enable_surface());
    // The pointer is read again after end_doc, so the instance must outlive the document; the
    // engine declared above keeps it until the test ends.
    const auto* d = m3::gdrv::valid_instance(engine.instance());
    ASSERT_NE(d, nullptr);
    // The device name field holds 32 units, so 31 remain beside the terminating zero.
    EXPECT_EQ(std::u16string(d->devmode.Public.dmDeviceName), spooler_.name.substr(0, 31));
    EXPECT_EQ(d->devmode.Public.dmSize, 220);
    EXPECT_EQ(d->devmode.Public.dmDriverExtra, 256);
    EXPECT_EQ(d->devmode.Public.dmDriverVersion, 0x400);
    ASSERT_EQ(engine.start_doc(u"doc", 1), 1);
    ASSERT_EQ(engine.end_doc(), 1);
    // The model's DeviceName.
    EXPECT_EQ(std::u16string(d->devmode.Public.dmDeviceName), u"M3 Photo");
}

TEST(CoreDriverPathTest, ADriverPathWithoutBackslashFindsNoSpecificationLibrary) {
    DriverRoot root(CommandLibrary::Fake);
    m3::gdrv::record_driver_module(root.driver());
    m3::gdrv::set_driver_module_path_for_tests(u"M3KVGC2K.DLL");
    // The list of shown boxes outlives a single test, so it is emptied first; otherwise an older
    // box could satisfy the check below.
    host::clear_shown_message_boxes();
    {
        // The block ends the engine's life before the module and path it was made with are
        // changed.
        EngineHarness engine(&m3::gdrv::enable_driver, &m3::gdrv::disable_driver);
        m3::DriverDevmode dm = m3test::postcard_devmode();
        EXPECT_FALSE(engine.enable_pdev(dm, 0));
    }
    EXPECT_FALSE(host::shown_message_boxes().empty());
    // There is no fixture here, so the test undoes its own settings. The null module set below is
    // both the second condition and the clean-up.
    m3::gdrv::set_driver_module_path_for_tests(std::nullopt);
    {
        // Without its own module recorded the driver makes no instance at all.
        m3::gdrv::record_driver_module(nullptr);
        EngineHarness engine(&m3::gdrv::enable_driver, &m3::gdrv::disable_driver);
        m3::DriverDevmode dm = m3test::postcard_devmode();
        EXPECT_FALSE(engine.enable_pdev(dm, 0));
    }
}

}  // namespace
