// The playback module's reading of a recorded job: sound files give their pages and
// device modes; every damaged size or offset is refused with an error, never read past.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Core2k/Graphics/metafile/job_file_format.h"
#include "common/emf_spool.h"
#include "outside/VQEMF/playback.h"
#include "outside/VQEMF/recorded_job.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the value low byte first. Using at() makes a wrong offset throw instead of writing
// outside the file's bytes.
void put_u32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
}

struct Files {
    Bytes spool, shadow;
};

// Two pages; the second changed the device mode.
Files sound_files() {
    Files f;
    f.spool = m3::gdrv::spool_file_header(u"Beach", u"LPT1:");
    // A null device mode means that the page keeps the one before it, so no device-mode record is
    // written.
    const Bytes page1 = m3::gdrv::page_records(Bytes(12, 1), nullptr);
    m3::DriverDevmode changed{};
    changed.Public.dmCopies = 3;
    const Bytes page2 = m3::gdrv::page_records(Bytes(20, 2), &changed);
    f.spool.insert(f.spool.end(), page1.begin(), page1.end());
    f.spool.insert(f.spool.end(), page2.begin(), page2.end());
    m3::gdrv::ShadowItems items{};
    items.document_name = u"Beach";
    items.printer_name = u"M3 Photo";
    f.shadow = m3::gdrv::shadow_file(items);
    return f;
}

TEST(RecordedJobTest, SoundFilesGiveTheirPages) {
    const Files f = sound_files();
    auto job = vqemf::read_recorded_job(f.spool, f.shadow);
    ASSERT_TRUE(job) << job.message();
    EXPECT_EQ(job->printer_name, u"M3 Photo");
    EXPECT_EQ(job->document_name, u"Beach");
    // The fixture fills in only the two names, yet the shadow file still carries a device mode for
    // the job.
    ASSERT_TRUE(job->devmode);
    ASSERT_EQ(job->pages.size(), 2u);
    EXPECT_EQ(job->pages[0].metafile, Bytes(12, 1));
    // Empty where the page changed nothing, so a reader can tell an unchanged page from one with
    // its own mode.
    EXPECT_FALSE(job->pages[0].devmode);
    EXPECT_EQ(job->pages[1].metafile, Bytes(20, 2));
    ASSERT_TRUE(job->pages[1].devmode);
    EXPECT_EQ(job->pages[1].devmode->Public.dmCopies, 3);
}

// One way to spoil a sound pair of files, with a piece of the error text that it must lead to.
struct Damage {
    const char* name;
    void (*apply)(Files&);
    const char* message;
};

class DamagedJobTest : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedJobTest, IsRefusedWithWhere) {
    Files f = sound_files();
    GetParam().apply(f);
    auto job = vqemf::read_recorded_job(f.spool, f.shadow);
    ASSERT_FALSE(job);
    // Checking the text and not only the refusal makes sure that the intended check fired and not
    // some other one.
    EXPECT_NE(job.message().find(GetParam().message), std::string::npos) << job.message();
}

// Each name takes five characters and a terminator at two bytes each, 12 bytes, so the first
// record starts at 16 + 12 + 12 = 40.
const std::size_t kFirstRecord = 16 + 2 * 6 + 2 * 6;  // header, "Beach", "LPT1:"

// A record starts with a 4-byte type and a 4-byte size, so kFirstRecord + 4 hits the size and
// cutting at kFirstRecord + 6 splits the header. The size 0xFFFFFFF0 is chosen to wrap: 48 +
// 0xFFFFFFF0 is 32 in 32-bit arithmetic, which would look like a position inside the file. The
// last 8 bytes of the spool file are the record that ends the last page, so removing them leaves
// that page open.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedJobTest,
    ::testing::Values(
        Damage{"ShortShadow", [](Files& f) { f.shadow.resize(100); }, "shorter than its 120-byte header"},
        Damage{"PrinterNameInsideHeader", [](Files& f) { put_u32(f.shadow, m3::kShadowPrinterName, 8); },
               "inside the header"},
        Damage{"UnterminatedPrinterName",
               [](Files& f) { put_u32(f.shadow, m3::kShadowPrinterName, static_cast<std::uint32_t>(f.shadow.size() - 1)); },
               "not terminated"},
        Damage{"DevmodePastTheEnd",
               [](Files& f) { put_u32(f.shadow, m3::kShadowDevmode, static_cast<std::uint32_t>(f.shadow.size() - 10)); },
               "runs past the file"},
        Damage{"NoPrinter", [](Files& f) { put_u32(f.shadow, m3::kShadowPrinterName, 0); }, "names no printer"},
        Damage{"WrongVersion", [](Files& f) { put_u32(f.spool, 0, 7); }, "version 7"},
        Damage{"HeaderSizePastTheEnd", [](Files& f) { put_u32(f.spool, 4, 1u << 30); }, "does not fit"},
        Damage{"RecordSizeLies", [](Files& f) { put_u32(f.spool, kFirstRecord + 4, 0xFFFFFFF0u); }, "says"},
        Damage{"CutInARecordHeader", [](Files& f) { f.spool.resize(kFirstRecord + 6); }, "cut short"},
        Damage{"LastPageNotEnded", [](Files& f) { f.spool.resize(f.spool.size() - 8); }, "has no end"},
        Damage{"UnknownRecord", [](Files& f) { put_u32(f.spool, kFirstRecord, 99); }, "unknown record type 99"},
        Damage{"DevmodeOfWrongSize",
               [](Files& f) {
                   // A record of type 3 with 4 bytes of data, then one of type 13 with none. Both
                   // are well formed and the page is closed again, so only the length of the
                   // device mode is wrong.
                   const Bytes bad = {3, 0, 0, 0, 4, 0, 0, 0, 1, 2, 3, 4, 13, 0, 0, 0, 0, 0, 0, 0};
                   f.spool.resize(f.spool.size() - 8);  // reopen the last page
                   f.spool.insert(f.spool.end(), bad.begin(), bad.end());
               },
               "device-mode record"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HandoffTest, FilesNamedFromTheBaseFolderAndJob) {
    m3::MetafileHandoff record{};
    // Six digits, to show that a long job number is kept whole in the file name.
    record.JobId = 123456;
    std::strcpy(record.SpoolBaseDirectory, "c:\\windows\\");
    auto files = vqemf::job_files_of(record);
    ASSERT_TRUE(files);
    EXPECT_EQ(files->spool, u"c:\\windows\\spool\\VQE123456.SPL");
    EXPECT_EQ(files->shadow, u"c:\\windows\\spool\\VQE123456.SHD");

    // With no zero anywhere in the field the folder has no end, and the call must give no names
    // instead of reading on into what follows.
    std::memset(record.SpoolBaseDirectory, 'x', sizeof record.SpoolBaseDirectory);  // no terminator
    EXPECT_FALSE(vqemf::job_files_of(record));
}

}  // namespace
