// The metafile modes through the driver module and a stand-in engine: each page is
// recorded as an enhanced metafile in the job's spool file, with its bands at their
// places on the page, and the document ends with the hand-off (or a clear failure).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../driver_root.h"
#include "../engine_harness.h"
#include "common/emf_spool.h"
#include "emf_walk.h"
#include "host/last_error.h"
#include "host/message_box.h"
#include "host/version.h"

extern "C" {
#include <uemf.h>
}

namespace {

using m3test::CommandLibrary;
using m3test::DriverRoot;
using m3test::EngineHarness;

// Builds the name on its own, without the driver's path function, so the tests also check the
// driver's naming. Widening char by char is enough because the path is plain ASCII.
std::u16string job_file(std::uint32_t job, const char* extension) {
    char name[64];
    std::snprintf(name, sizeof name, "c:\\windows\\spool\\VQE%05u.%s", static_cast<unsigned>(job), extension);
    return std::u16string(name, name + std::strlen(name));
}

// Runs whole documents through the driver and keeps the job number and each page's result for the
// checks afterwards. The platform version is global to the host, so SetUp fixes it at 5.1 and
// TearDown puts the default back.
class MetafileModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::VersionInfo version;
        version.major = 5;
        version.minor = 1;
        host::set_version_info(version);
        host::clear_shown_message_boxes();
    }
    void TearDown() override { host::set_version_info(host::VersionInfo{}); }

    // Prints `pages` pages of the given paper in the record mode; the document's result.
    int print(DriverRoot& root, std::int16_t paper, std::int16_t orientation, int pages,
              const char16_t* datatype = u"RAW") {
        EngineHarness engine(root.enable_driver(), root.disable_driver());
        m3::DriverDevmode dm = m3test::postcard_devmode();
        dm.Public.dmPaperSize = paper;
        dm.Public.dmOrientation = orientation;
        // Selects the record mode that these tests are about.
        dm.Private.UseEMF = 1;
        EXPECT_TRUE(engine.enable_pdev(dm, root.printer()));
        EXPECT_TRUE(engine.enable_surface());
        job_ = root.start_job(u"photo", datatype);
        EXPECT_EQ(engine.start_doc(u"photo", job_), 1);
        for (int i = 0; i < pages; ++i) {
            page_results_.push_back(engine.print_page());
            origins_ = engine.band_origins();
        }
        return engine.end_doc();
    }

    // Uses the job number kept by print, so print has to run first.
    std::vector<m3test::SpoolRecord> records(DriverRoot& root) const {
        return m3test::spool_records(m3test::read_bytes(root.host_path(job_file(job_, "SPL"))));
    }

    std::uint32_t job_ = 0;
    std::vector<bool> page_results_;
    std::vector<EngPoint> origins_;
};

// One portrait page must give exactly two spool records, the metafile and its end mark. No
// device-mode record appears, because the mode did not change after the document began.
TEST_F(MetafileModeTest, PortraitBandsStackedOnePageRecord) {
    DriverRoot root(CommandLibrary::Fake, m3test::model_file(m3test::kRoundPapers));
    ASSERT_EQ(print(root, 11, m3::kPortrait, 1), 1);
    ASSERT_EQ(page_results_, std::vector<bool>{true});
    EXPECT_EQ(root.finish_job(), "");   // nothing at the port: the playback module prints
    EXPECT_EQ(root.fake_log(), "");     // no command library in this mode
    const auto recs = records(root);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].type, m3::kSpoolRecordPageMetafile);
    EXPECT_EQ(recs[1].type, m3::kSpoolRecordEndOfPage);
    const m3test::EmfSummary emf = m3test::summarise_emf(recs[0].data);
    EXPECT_TRUE(emf.valid);
    // Two bands of 1504 rows, at 0 and 1504, cover 3008 rows without a gap or overlap.
    ASSERT_EQ(emf.stretches.size(), 2u);
    EXPECT_EQ(emf.stretches[0].dest_y, 0);
    EXPECT_EQ(emf.stretches[1].dest_y, 1504);
    for (const auto& s : emf.stretches) {
        EXPECT_EQ(s.dest_x, 0);
        EXPECT_EQ(s.dest_width, 2000);
        EXPECT_EQ(s.dest_height, 1504);
        EXPECT_EQ(s.src_width, 2000);
        EXPECT_EQ(s.src_height, 1504);
    }
    EXPECT_TRUE(std::filesystem::exists(root.host_path(job_file(job_, "SHD"))));
}

TEST_F(MetafileModeTest, LandscapeStripsAtTheirPlaceAcross) {
    DriverRoot root(CommandLibrary::Fake, m3test::model_file(m3test::kRoundPapers));
    ASSERT_EQ(print(root, 261, m3::kLandscape, 1), 1);
    const auto recs = records(root);
    ASSERT_FALSE(recs.empty());
    const m3test::EmfSummary emf = m3test::summarise_emf(recs[0].data);
    EXPECT_TRUE(emf.valid);
    // Strips of 1008 from the right: x 992 to 2000, then the last 992 columns of the page
    // (the strip reaches 16 columns past the left edge).
    ASSERT_EQ(emf.stretches.size(), 2u);
    EXPECT_EQ(emf.stretches[0].dest_x, 992);
    EXPECT_EQ(emf.stretches[0].dest_width, 1008);
    EXPECT_EQ(emf.stretches[1].dest_x, 0);
    EXPECT_EQ(emf.stretches[1].dest_width, 992);
    for (const auto& s : emf.stretches) {
        EXPECT_EQ(s.dest_y, 0);
        EXPECT_EQ(s.dest_height, 3008);
        // Cutting the second strip to 992 columns must cut its source as well; a source still 1008
        // wide would squeeze the picture.
        EXPECT_EQ(s.src_width, s.dest_width);
    }
}

// Three pages give six records, a metafile and an end mark in turn, which shows that a later page
// is appended and does not replace the earlier ones.
TEST_F(MetafileModeTest, PagesAppendAndTheShadowIsCompleted) {
    DriverRoot root(CommandLibrary::Fake, m3test::model_file(m3test::kRoundPapers));
    ASSERT_EQ(print(root, 11, m3::kPortrait, 3), 1);
    const auto recs = records(root);
    ASSERT_EQ(recs.size(), 6u);
    for (std::size_t i = 0; i < recs.size(); i += 2) {
        EXPECT_EQ(recs[i].type, m3::kSpoolRecordPageMetafile);
        EXPECT_EQ(recs[i + 1].type, m3::kSpoolRecordEndOfPage);
    }
    const auto shadow = m3test::read_bytes(root.host_path(job_file(job_, "SHD")));
    const auto spool = m3test::read_bytes(root.host_path(job_file(job_, "SPL")));
    ASSERT_GE(shadow.size(), m3::kShadowHeaderSize);
    std::uint32_t size;
    // The size stored in the shadow file has to count all three pages, so it must be taken after
    // the last one.
    std::memcpy(&size, shadow.data() + m3::kShadowSpoolSize, 4);
    EXPECT_EQ(size, spool.size());
}

// Even when the job's datatype is already a metafile type, version 5.1 records the page itself and
// gives the same two records as a RAW job.
TEST_F(MetafileModeTest, PassThroughRecordsItselfFromVersion5) {
    DriverRoot root(CommandLibrary::Fake, m3test::model_file(m3test::kRoundPapers));
    ASSERT_EQ(print(root, 11, m3::kPortrait, 1, u"NT EMF 1.008"), 1);
    EXPECT_EQ(records(root).size(), 2u);
    EXPECT_TRUE(host::shown_message_boxes().empty());
}

TEST_F(MetafileModeTest, PassThroughBelowVersion5CopiesTheSpoolersFiles) {
    // Replaces the 5.1 set by SetUp before the driver is loaded; TearDown restores the default.
    host::VersionInfo version;
    version.major = 4;
    host::set_version_info(version);
    DriverRoot root(CommandLibrary::Fake, m3test::model_file(m3test::kRoundPapers));
    // The older platforms leave the job as "%05d.spl" and "%05d.shd" in the spooler's
    // folder; this host's spooler keeps the job's data file there, but no shadow file.
    ASSERT_EQ(print(root, 11, m3::kPortrait, 1, u"NT EMF 1.008"), 1);
    EXPECT_TRUE(std::filesystem::exists(root.host_path(job_file(job_, "SPL"))));
    // A shadow file that is absent at the source is tolerated: the document still ends with 1 and
    // no message is shown.
    EXPECT_FALSE(std::filesystem::exists(root.host_path(job_file(job_, "SHD"))));
    EXPECT_TRUE(host::shown_message_boxes().empty());
    EXPECT_EQ(root.finish_job(), "");
}

// The document starts normally and the trouble first shows in the pages. Both pages are tried and
// both fail, and so does the end of the document, yet the user gets one box because a kind of
// error is shown once per instance.
TEST_F(MetafileModeTest, AnUnwritableSpoolFolderFailsThePageWithOneMessage) {
    DriverRoot root(CommandLibrary::Fake, m3test::model_file(m3test::kRoundPapers));
    // A file where the spool folder should be.
    root.write_file("C/WINDOWS", "spool", "not a folder");
    EXPECT_EQ(print(root, 11, m3::kPortrait, 2), 0);
    EXPECT_EQ(page_results_, (std::vector<bool>{false, false}));
    const auto boxes = host::shown_message_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Error");
    EXPECT_EQ(boxes[0].text, u"Failed to print a document.");
}

// Spells out the steps of print because the file has to vanish between the last page and the end
// of the document.
TEST_F(MetafileModeTest, AShadowFileGoneBeforeTheEndFailsTheDocument) {
    DriverRoot root(CommandLibrary::Fake, m3test::model_file(m3test::kRoundPapers));
    EngineHarness engine(root.enable_driver(), root.disable_driver());
    m3::DriverDevmode dm = m3test::postcard_devmode();
    dm.Public.dmPaperSize = 11;
    dm.Private.UseEMF = 1;
    ASSERT_TRUE(engine.enable_pdev(dm, root.printer()));
    ASSERT_TRUE(engine.enable_surface());
    const std::uint32_t job = root.start_job(u"photo", u"RAW");
    ASSERT_EQ(engine.start_doc(u"photo", job), 1);
    ASSERT_TRUE(engine.print_page());
    // The spool file stays in place, so the failure can only come from completing the shadow file.
    std::filesystem::remove(root.host_path(job_file(job, "SHD")));
    EXPECT_EQ(engine.end_doc(), 0);
    const auto boxes = host::shown_message_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Failed to print a document.");
}

// With the module installed, both caption and text come from it and replace the built-in "Error"
// and "Failed to print a document." The failure is provoked the same way as above, with a file in
// place of the spool folder.
TEST_F(MetafileModeTest, MessagesComeFromTheMessageModuleWhenPresent) {
    DriverRoot root(CommandLibrary::Fake, m3test::model_file(m3test::kRoundPapers));
    root.install_module("R4ZDUC2K.DLL");
    root.write_file("C/WINDOWS", "spool", "not a folder");
    print(root, 11, m3::kPortrait, 1);
    const auto boxes = host::shown_message_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Printer Driver");
    // Looks for a fragment only, so the rest of the module's wording may change.
    EXPECT_NE(boxes[0].text.find(u"spool file could not be written"), std::u16string::npos);
}

}  // namespace
