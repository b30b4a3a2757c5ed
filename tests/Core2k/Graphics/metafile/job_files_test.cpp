// The metafile modes' job files: names, the spool file's header and page records, the
// shadow file's items, the completion at the document's end, and the file errors'
// messages, on a temporary host root with a stand-in spooler.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Core2k/Graphics/device_instance.h"
#include "Core2k/Graphics/metafile/error_message.h"
#include "Core2k/Graphics/metafile/job_file_format.h"
#include "Core2k/Graphics/metafile/job_files.h"
#include "Core2k/Graphics/metafile/page_metafile.h"
#include "Core2k/Graphics/metafile/spool_directory.h"
#include "Core2k/Graphics/spooler_port.h"
#include "common/emf_spool.h"
#include "host/last_error.h"
#include "host/message_box.h"
#include "support/temp_root.h"

namespace {

using m3::gdrv::DeviceInstance;
using Bytes = std::vector<std::uint8_t>;

// Builds a little-endian value from the highest byte down, so the bytes 10 00 00 00 (hex) give 16
// on any host. at() throws past the end, which fails the test instead of reading stray memory when
// a file is short or absent.
std::uint32_t u32_at(const Bytes& b, std::size_t offset) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | b.at(offset + i);
    }
    return v;
}

// Reads little-endian UTF-16 up to its zero, which is left out of the result. If the bytes run out
// first, the test fails but the text read so far is returned, so the caller's comparison still
// shows it.
std::u16string text_at(const Bytes& b, std::size_t offset) {
    std::u16string out;
    for (std::size_t i = offset; i + 1 < b.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(b[i] | (b[i + 1] << 8));
        if (c == 0) {
            return out;
        }
        out += c;
    }
    ADD_FAILURE() << "unterminated text at " << offset;
    return out;
}

// Answers the driver's spooler queries from three fields that a test may set before it calls the
// driver; the other answers are fixed. By default the printer is known, while the job's details
// and the spool folder are not, so the driver has to fall back on its other sources.
class StandInSpooler final : public m3::gdrv::SpoolerPort {
public:
    // Left empty, the job supplies no texts; JobTextsWinOverInstanceAndPrinter fills it in.
    std::optional<JobDetails> job_details_answer;
    std::optional<PrinterDetails> printer_answer =
        PrinterDetails{u"M3 Photo", u"LPT1:", u"M3 Photo Driver", u"WinPrint", u"RAW"};
    std::optional<std::u16string> spool_folder;

    std::optional<std::u16string> printer_name(std::uintptr_t) override { return u"M3 Photo"; }
    std::optional<std::vector<std::uint8_t>> printer_data(std::uintptr_t, std::u16string_view) override {
        return std::nullopt;
    }
    std::optional<JobDescription> job(std::uintptr_t, std::uint32_t) override { return std::nullopt; }
    std::optional<std::u16string> current_user() override { return u"bob"; }
    std::size_t write(std::uintptr_t, std::span<const std::uint8_t>) override { return 0; }
    std::optional<JobDetails> job_details(std::uintptr_t, std::uint32_t) override { return job_details_answer; }
    std::optional<PrinterDetails> printer_details(std::uintptr_t) override { return printer_answer; }
    std::optional<std::u16string> default_spool_directory() override { return spool_folder; }
};

class JobFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m3::gdrv::set_spooler_port(&spooler_);
        // The host's list of shown boxes outlives a test, and later tests count its entries.
        host::clear_shown_message_boxes();
        d_ = m3::gdrv::create_instance();
        ASSERT_NE(d_, nullptr);
        // The job id forms the file names, so the tests read VQE00007.SPL and VQE00007.SHD.
        d_->job_id = 7;
        d_->platform_version = 0x50001;
    }
    // The instance goes while the port is still installed. The port is then cleared because it
    // points at a member of this fixture, which is about to be destroyed.
    void TearDown() override {
        m3::gdrv::destroy_instance(d_);
        m3::gdrv::set_spooler_port(nullptr);
    }
    // A file that can't be opened yields empty bytes, so its absence shows up in the checks that
    // follow.
    Bytes read(const std::u16string& name) const {
        std::ifstream in(root_.host_path(u"c:\\windows\\spool\\" + name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    m3test::TempRoot root_;
    StandInSpooler spooler_;
    DeviceInstance* d_ = nullptr;
};

// Five digits is a minimum width, not a limit: 7 is padded to 00007, while 123456 keeps all six
// digits, so long job ids are not cut down to a shared name.
TEST(JobFileNamesTest, JobIdInAtLeastFiveDigits) {
    EXPECT_EQ(m3::gdrv::spool_file_path(u"c:\\windows\\spool\\", 7), u"c:\\windows\\spool\\VQE00007.SPL");
    EXPECT_EQ(m3::gdrv::shadow_file_path(u"c:\\windows\\spool\\", 7), u"c:\\windows\\spool\\VQE00007.SHD");
    EXPECT_EQ(m3::gdrv::spool_file_path(u"c:\\windows\\spool\\", 123456), u"c:\\windows\\spool\\VQE123456.SPL");
}

// The closing backslash is optional, and a directory that already exists counts as success. A bare
// drive, with or without its backslash, names no directory to make and is refused.
TEST(SpoolDirectoryTest, MissingParentsAreMadeAndShortPathsRefused) {
    m3test::TempRoot root;
    EXPECT_TRUE(m3::gdrv::create_directory_with_parents(u"C:\\a\\b\\c\\"));
    EXPECT_TRUE(std::filesystem::is_directory(root.path() / "C" / "a" / "b" / "c"));
    EXPECT_TRUE(m3::gdrv::create_directory_with_parents(u"C:\\a\\b\\c"));  // already there
    EXPECT_FALSE(m3::gdrv::create_directory_with_parents(u"C:\\"));
    EXPECT_FALSE(m3::gdrv::create_directory_with_parents(u"Q:"));
}

// The header is four 32-bit words followed by the texts. The second word is the header's whole
// size, which is where the page records begin; the third and fourth are the offsets of the
// document and port names.
TEST(SpoolFileFormatTest, HeaderCarriesDocumentAndPortNames) {
    const Bytes with_port = m3::gdrv::spool_file_header(u"Holiday", u"LPT1:");
    EXPECT_EQ(u32_at(with_port, 0), 0u);
    EXPECT_EQ(u32_at(with_port, 4), with_port.size());
    EXPECT_EQ(u32_at(with_port, 8), 16u);
    EXPECT_EQ(text_at(with_port, 16), u"Holiday");
    // "Holiday" takes 7 characters and a zero, 8 units of 2 bytes, so the port name starts at 16 +
    // 16 = 32.
    EXPECT_EQ(u32_at(with_port, 12), 16u + 2 * 8);
    EXPECT_EQ(text_at(with_port, u32_at(with_port, 12)), u"LPT1:");

    const Bytes without_port = m3::gdrv::spool_file_header(u"Holiday", std::nullopt);
    // A missing port name is marked by offset 0 and takes no room, not even for a terminator.
    EXPECT_EQ(u32_at(without_port, 12), 0u);
    EXPECT_EQ(without_port.size(), 16u + 2 * 8);
}

// Records are packed without padding. After the 8-byte head and 5 bytes of metafile, the next
// record starts at 13, an odd offset that readers must cope with.
TEST(SpoolFileFormatTest, PageRecordsWithAndWithoutDeviceMode) {
    const Bytes metafile = {1, 2, 3, 4, 5};
    const Bytes plain = m3::gdrv::page_records(metafile, nullptr);
    ASSERT_EQ(plain.size(), 8u + 5 + 8);
    EXPECT_EQ(u32_at(plain, 0), m3::kSpoolRecordPageMetafile);
    EXPECT_EQ(u32_at(plain, 4), 5u);
    EXPECT_EQ(u32_at(plain, 13), m3::kSpoolRecordEndOfPage);
    EXPECT_EQ(u32_at(plain, 17), 0u);

    m3::DriverDevmode devmode{};
    const Bytes changed = m3::gdrv::page_records(metafile, &devmode);
    // The device mode sits between the page and its end record: 8 + 5 + 8 + 476 + 8 = 505 bytes,
    // with the end-of-page record at 497.
    ASSERT_EQ(changed.size(), 8u + 5 + 8 + 476 + 8);
    EXPECT_EQ(u32_at(changed, 13), m3::kSpoolRecordDevmode);
    EXPECT_EQ(u32_at(changed, 17), 476u);
    EXPECT_EQ(u32_at(changed, 13 + 8 + 476), m3::kSpoolRecordEndOfPage);
}

// With no job details and no document name on the instance, the name falls back to "Untitled" in
// both files, and the printer's details fill the remaining texts.
TEST_F(JobFilesTest, UntitledDocumentAndItemsInTheirOrder) {
    ASSERT_TRUE(m3::gdrv::prepare_spool_directory(*d_));
    EXPECT_EQ(std::u16string(d_->spool_directory), u"c:\\windows\\spool\\");
    ASSERT_TRUE(m3::gdrv::create_job_files(*d_));

    const Bytes spool = read(u"VQE00007.SPL");
    EXPECT_EQ(text_at(spool, 16), u"Untitled");
    EXPECT_EQ(text_at(spool, u32_at(spool, 12)), u"LPT1:");

    const Bytes shadow = read(u"VQE00007.SHD");
    ASSERT_GE(shadow.size(), m3::kShadowHeaderSize + 476);
    EXPECT_EQ(text_at(shadow, u32_at(shadow, m3::kShadowDocumentName)), u"Untitled");
    EXPECT_EQ(u32_at(shadow, m3::kShadowDocumentName), m3::kShadowHeaderSize);  // first item
    EXPECT_EQ(text_at(shadow, u32_at(shadow, m3::kShadowPrinterName)), u"M3 Photo");
    EXPECT_EQ(text_at(shadow, u32_at(shadow, m3::kShadowDriverName)), u"M3 Photo Driver");
    EXPECT_EQ(text_at(shadow, u32_at(shadow, m3::kShadowOutputName)), u"LPT1:");
    EXPECT_EQ(text_at(shadow, u32_at(shadow, m3::kShadowDatatype)), u"RAW");
    // No job, no instance user: those items are absent.
    EXPECT_EQ(u32_at(shadow, m3::kShadowNotifyName), 0u);
    EXPECT_EQ(u32_at(shadow, m3::kShadowUserName), 0u);
    EXPECT_EQ(u32_at(shadow, m3::kShadowMachineName), 0u);
    // The device mode's offset plus its 476 bytes must land exactly on the file's end, so nothing
    // may be written after it.
    EXPECT_EQ(u32_at(shadow, m3::kShadowDevmode) + 476, shadow.size());  // the last item
    // The items follow the header in their order: port name is the last text.
    EXPECT_GT(u32_at(shadow, m3::kShadowOutputName), u32_at(shadow, m3::kShadowDatatype));
    EXPECT_GT(u32_at(shadow, m3::kShadowDatatype), u32_at(shadow, m3::kShadowPrinterName));
}

// Gives the job, the instance and the printer competing texts to pin down which source wins. No
// single order holds for all items: the job's document name, print processor and datatype win, but
// the printer's own name beats the one in the job.
TEST_F(JobFilesTest, JobTextsWinOverInstanceAndPrinter) {
    // The first two texts are the notify name and then the user name; they differ here so that a
    // swap would be caught.
    spooler_.job_details_answer =
        StandInSpooler::JobDetails{u"carol", u"alice", u"Beach", u"Job Printer", u"Job Driver", u"JobProc",
                                   u"NT EMF 1.008", u"HOST1"};
    // This name has to lose to the job's "Beach" in the shadow file and in the spool header.
    d_->document_name = m3::gdrv::heap_copy(*d_, u"instance doc");
    ASSERT_TRUE(m3::gdrv::prepare_spool_directory(*d_));
    ASSERT_TRUE(m3::gdrv::create_job_files(*d_));
    const Bytes shadow = read(u"VQE00007.SHD");
    EXPECT_EQ(text_at(shadow, u32_at(shadow, m3::kShadowDocumentName)), u"Beach");
    EXPECT_EQ(text_at(shadow, u32_at(shadow, m3::kShadowUserName)), u"alice");
    EXPECT_EQ(text_at(shadow, u32_at(shadow, m3::kShadowNotifyName)), u"carol");
    EXPECT_EQ(text_at(shadow, u32_at(shadow, m3::kShadowMachineName)), u"HOST1");
    EXPECT_EQ(text_at(shadow, u32_at(shadow, m3::kShadowPrinterName)), u"M3 Photo");  // the printer's first
    EXPECT_EQ(text_at(shadow, u32_at(shadow, m3::kShadowPrintProcessor)), u"JobProc");  // the job's first
    EXPECT_EQ(text_at(shadow, u32_at(shadow, m3::kShadowDatatype)), u"NT EMF 1.008");
    EXPECT_EQ(text_at(read(u"VQE00007.SPL"), 16), u"Beach");
}

// A device-mode record is written only when the mode differs from the one last in force, so a
// reader must carry the mode forward from page to page.
TEST_F(JobFilesTest, DeviceModeRecordOnlyAfterItChanged) {
    ASSERT_TRUE(m3::gdrv::prepare_spool_directory(*d_));
    ASSERT_TRUE(m3::gdrv::create_job_files(*d_));
    const Bytes page = {9, 9, 9, 9};
    const std::size_t header = read(u"VQE00007.SPL").size();
    ASSERT_TRUE(m3::gdrv::append_page(*d_, page));  // unchanged
    d_->devmode.Public.dmCopies = 3;
    ASSERT_TRUE(m3::gdrv::append_page(*d_, page));  // changed: one device-mode record
    ASSERT_TRUE(m3::gdrv::append_page(*d_, page));  // same as last written
    const Bytes spool = read(u"VQE00007.SPL");
    // A page without a device mode takes 8 + 4 + 8 = 20 bytes. Only the second page gains a record
    // of 8 + 476 = 484, which starts 12 bytes into that page, after its metafile; the three pages
    // total 544 bytes.
    const std::size_t plain = 8 + 4 + 8;
    ASSERT_EQ(spool.size(), header + 3 * plain + 8 + 476);
    EXPECT_EQ(u32_at(spool, header + plain + 12), m3::kSpoolRecordDevmode);
    EXPECT_EQ(u32_at(spool, header + plain + 12 + 8 + 476), m3::kSpoolRecordEndOfPage);
    EXPECT_EQ(u32_at(spool, header + 2 * plain + 8 + 476), m3::kSpoolRecordPageMetafile);
}

// The spool size can only be known once the last page is in, so completion writes it into the
// shadow file that already exists, together with the time.
TEST_F(JobFilesTest, CompletionStoresTimeAndSpoolSize) {
    ASSERT_TRUE(m3::gdrv::prepare_spool_directory(*d_));
    ASSERT_TRUE(m3::gdrv::create_job_files(*d_));
    ASSERT_TRUE(m3::gdrv::append_page(*d_, Bytes(1000, 7)));
    ASSERT_TRUE(m3::gdrv::complete_job_files(*d_));
    const Bytes shadow = read(u"VQE00007.SHD");
    EXPECT_EQ(u32_at(shadow, m3::kShadowSpoolSize), read(u"VQE00007.SPL").size());
    // The submission time begins with its year as a 16-bit little-endian value. Only a lower bound
    // is tested, because the time comes from the clock.
    const std::uint16_t year = static_cast<std::uint16_t>(shadow[m3::kShadowSubmitted] |
                                                          (shadow[m3::kShadowSubmitted + 1] << 8));
    EXPECT_GE(year, 2024);
}

// Skips create_job_files on purpose, so the folder exists but the files do not. Appending must
// then fail and not quietly start a spool file without a header.
TEST_F(JobFilesTest, AMissingSpoolFileFailsWithItsMessage) {
    ASSERT_TRUE(m3::gdrv::prepare_spool_directory(*d_));
    EXPECT_FALSE(m3::gdrv::append_page(*d_, Bytes(4, 0)));
    EXPECT_FALSE(m3::gdrv::complete_job_files(*d_));
    const auto boxes = host::shown_message_boxes();
    ASSERT_EQ(boxes.size(), 1u);  // the same kind twice: one box
    EXPECT_EQ(boxes[0].text, u"Failed to print a document.");
    EXPECT_EQ(boxes[0].caption, u"Error");
    // Masks the type so that only this flag is required; other style bits may vary.
    EXPECT_EQ(boxes[0].type & host::kMbServiceNotification, host::kMbServiceNotification);
}

// Feeds one instance a run of error codes. An empty text means that no new box may appear, so the
// expected count runs 1, 1, 2, 3, 3, 3. The order of the rows matters, because a kind that has
// been shown stays silent afterwards.
TEST_F(JobFilesTest, OneBoxPerKindPerInstance) {
    struct Case {
        std::uint32_t code;
        std::u16string_view starts;
    };
    const Case cases[] = {
        {host::kErrorDiskFull, u"There are not enough space in system drive."},
        {host::kErrorHandleDiskFull, u""},  // disk full again: no second box
        {host::kErrorNotEnoughMemory, u"Not enough memory."},
        {host::kErrorAccessDenied, u"Failed to print a document."},
        {host::kErrorFileNotFound, u""},
        {host::kErrorSuccess, u""},
    };
    std::size_t expected = 0;
    for (const Case& c : cases) {
        // The result is 0 for every code, whether or not a box appears.
        EXPECT_EQ(m3::gdrv::show_file_error(*d_, c.code), 0);
        if (!c.starts.empty()) {
            ++expected;
        }
        const auto boxes = host::shown_message_boxes();
        ASSERT_EQ(boxes.size(), expected) << "code " << c.code;
        if (!c.starts.empty()) {
            EXPECT_EQ(boxes.back().text.substr(0, c.starts.size()), c.starts);
        }
    }
}

// Sizes arrive in micrometres and leave in hundredths of a millimetre, rounded to whole
// millimetres. 148400 is 148.4 mm and gives 14800, 148500 rounds up to 14900, 99499 gives 9900,
// and 1 gives 0.
TEST_F(JobFilesTest, FrameIsTheImageableAreaInWholeMillimetres) {
    struct Case {
        std::int32_t width_um, height_um, right, bottom;
    };
    for (const Case c : {Case{100000, 148400, 10000, 14800}, Case{100000, 148500, 10000, 14900},
                         Case{99499, 1, 9900, 0}}) {
        // The origin is not zero, so a frame taken from the right edge alone would fail: 101000
        // would give 10100 where 10000 is expected.
        d_->left = 1000;
        d_->top = 2000;
        d_->right = d_->left + c.width_um;
        d_->bottom = d_->top + c.height_um;
        const m3::gdrv::Frame frame = m3::gdrv::metafile_frame(*d_);
        EXPECT_EQ(frame.right, c.right) << c.width_um;
        EXPECT_EQ(frame.bottom, c.bottom) << c.height_um;
    }
}

}  // namespace
