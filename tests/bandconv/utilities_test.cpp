// The utility exports through the built library, each in a temporary host root.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "band_fixture.h"
#include "spooler/spooler.h"

namespace bandtest {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so each one has its own library object and starts
// from that object's root. Tests reach the exports by name through library_.get and look at the
// results on the host side through host().
class Utilities : public testing::Test {
protected:
    Library library_;
    const m3test::TempRoot& root() const { return library_.root(); }
    fs::path host(const char16_t* drive_path) const { return root().host_path(drive_path); }
};

// The return value is 1 for success and 0 for failure, unlike the copy and move exports below,
// which answer 0 for success.
TEST_F(Utilities, CreateFullPathMakesMissingParents) {
    auto create = library_.get<CreateFullPath32Fn>("CreateFullPath32");
    EXPECT_EQ(create("C:\\Jobs\\2026\\December\\18"), 1);
    EXPECT_TRUE(fs::is_directory(host(u"C:\\Jobs\\2026\\December\\18")));
    EXPECT_EQ(create("C:\\Jobs\\2026"), 1) << "an existing directory";
    // A plain file takes the place of a directory, both as the last part of a path and as a
    // parent.
    root().write_file("C", "plain", "x");
    struct Case {
        const char* path;
        const char* why;
    };
    // None of these can end in a directory: a file blocks the first two, and the other three never
    // name a usable place below a drive.
    for (const Case& c : {Case{"C:\\plain\\sub", "a file in the way"}, Case{"C:\\plain", "a file of that name"},
                          Case{"Q:\\x\\y", "no such drive: the parent is too short to create"},
                          Case{"C:\\..\\..\\escape", "a path out of the root"}, Case{"relative\\dir", "not a drive path"}})
        EXPECT_EQ(create(c.path), 0) << c.why;
    EXPECT_EQ(create(nullptr), 0);
}

TEST_F(Utilities, CopyAndMoveFiles) {
    auto copy = library_.get<CopyFile32Fn>("CopyFile32");
    auto move = library_.get<MoveFile32Fn>("MoveFile32");
    root().write_file("C/in", "a.txt", "first");
    // The old content is longer than the new, so a copy that overwrote without truncating would
    // leave a tail behind and fail the comparison.
    root().write_file("C/out", "b.txt", "old and longer");
    EXPECT_EQ(copy("C:\\in\\a.txt", "C:\\out\\b.txt"), 0);
    std::ifstream copied(host(u"C:\\out\\b.txt"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "first") << "the destination is replaced";
    EXPECT_EQ(copy("C:\\in\\missing.txt", "C:\\out\\c.txt"), -1);
    EXPECT_EQ(copy("C:\\in\\a.txt", "C:\\nowhere\\c.txt"), -1);
    // Opening the destination for writing would empty the source when both are the same file, so
    // this has to be refused before anything is touched; the next line checks that the file is
    // still there.
    EXPECT_EQ(copy("C:\\in\\a.txt", "C:\\in\\a.txt"), -1) << "onto itself";
    EXPECT_TRUE(fs::exists(host(u"C:\\in\\a.txt")));
    EXPECT_EQ(move("C:\\in\\a.txt", "C:\\out\\moved.txt"), 0);
    EXPECT_FALSE(fs::exists(host(u"C:\\in\\a.txt")));
    EXPECT_TRUE(fs::exists(host(u"C:\\out\\moved.txt")));
    // Move differs from copy here: copy replaced b.txt above, while move refuses a destination
    // that exists.
    EXPECT_EQ(move("C:\\out\\moved.txt", "C:\\out\\b.txt"), -1) << "an existing destination stays";
}

// Needs root to mount a small file system; skipped otherwise.
TEST_F(Utilities, CopyToAFullDiskAnswersMinusTwo) {
    const fs::path small = host(u"C:\\full");
    fs::create_directories(small);
    if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=16k") != 0)
        GTEST_SKIP() << "cannot mount a 16 KB tmpfs here (" << std::strerror(errno) << "); needs root";
    // 256 KB cannot fit in the 16 KB file system, so the copy starts and then runs out of room
    // partway.
    root().write_file("C", "big.bin", std::string(256 * 1024, 'x'));
    auto copy = library_.get<CopyFile32Fn>("CopyFile32");
    const std::int32_t result = copy("C:\\big.bin", "C:\\full\\big.bin");
    // This has to be read before the unmount, since the mounted files vanish with it and the check
    // would then pass whatever the copy had left.
    const bool left_behind = fs::exists(small / "big.bin");
    umount(small.c_str());
    EXPECT_EQ(result, -2);
    EXPECT_FALSE(left_behind) << "a failed copy leaves no partial file";
}

// Adds two configured printers to the fixture, M3 Photo on the port FILE: and Desk on a file path.
// The spooler functions take no object, so their state is shared by the tests of one process and
// is reset on both sides of each test.
class SpoolerUtilities : public Utilities {
protected:
    // The printer list has to be on disk before the reset, so that the spooler starts over with
    // this root's printers.
    void SetUp() override {
        root().write_file("C/WINDOWS/system32/spool", "printers.ini",
                          "[Printer M3 Photo]\nPort = FILE:\nDriver = M3 Photo Driver\n"
                          "[Printer Desk]\nPort = C:\\out\\desk.prn\nDriver = A Driver With A Rather Long Name\n");
        spooler::reset_spooler();
    }
    // Handles are closed first, while the spooler state they belong to still exists.
    void TearDown() override {
        for (spooler::PrinterHandle h : handles_) spooler::close_printer(h);
        spooler::reset_spooler();
    }
    // Returns the job number, 0 being no job. The handle stays open in handles_ until TearDown,
    // because a test needs its jobs to remain listed after this call.
    std::uint32_t start_job(const char16_t* document) {
        const spooler::PrinterHandle h = spooler::open_printer(u"M3 Photo");
        handles_.push_back(h);
        return spooler::start_doc_printer(h, spooler::DocInfo{document, u"C:\\out\\job.prn", {}});
    }
    std::vector<spooler::PrinterHandle> handles_;
};

TEST_F(SpoolerUtilities, ListJobsAndTheirIds) {
    auto get_job = library_.get<GetJob32Fn>("GetJob32");
    auto get_id = library_.get<GetJobID32Fn>("GetJobID32");
    // Starts at a value no call would leave by chance, so the check for 0 shows that a failing
    // call clears the number.
    std::uint32_t id = 99;
    EXPECT_EQ(get_id("M3 Photo", &id), -1) << "no job yet";
    EXPECT_EQ(id, 0u);
    std::vector<std::uint32_t> ids;
    // Twelve jobs, Photo A to Photo L, are two more than one call returns.
    for (int i = 0; i < 12; ++i) ids.push_back(start_job((u"Photo " + std::u16string(1, static_cast<char16_t>(u'A' + i))).c_str()));
    ASSERT_NE(ids[0], 0u);
    // The name is matched without regard to case, and the oldest job is the one reported.
    EXPECT_EQ(get_id("m3 photo", &id), 0);
    EXPECT_EQ(id, ids[0]);

    const std::uint32_t level = 1;
    std::uint32_t size = 0, count = 5;
    // A call with no buffer fails but stores the size needed and sets count to 0; the caller then
    // allocates that much and calls again.
    EXPECT_EQ(get_job("M3 Photo", &level, nullptr, &size, &count), -1);
    // The size is more than ten records because the strings the records point to lie in the same
    // buffer.
    EXPECT_GT(size, 10 * sizeof(R4JobInfo1)) << "the size needed";
    EXPECT_EQ(count, 0u);
    std::vector<std::uint8_t> buffer(size);
    // One byte less than needed must be refused. A separate variable is used so that size keeps
    // the right value for the call that follows.
    std::uint32_t short_size = size - 1;
    EXPECT_EQ(get_job("M3 Photo", &level, buffer.data(), &short_size, &count), -1);
    ASSERT_EQ(get_job("M3 Photo", &level, buffer.data(), &size, &count), 0);
    ASSERT_EQ(count, 10u) << "the first ten jobs";
    for (std::uint32_t i = 0; i < count; ++i) {
        R4JobInfo1 job;
        // Copied out instead of cast, so the test does not depend on the alignment of a byte
        // buffer.
        std::memcpy(&job, buffer.data() + i * sizeof job, sizeof job);
        EXPECT_EQ(job.job_id, ids[i]);
        EXPECT_STREQ(job.printer_name, "M3 Photo");
        EXPECT_EQ(std::string(job.document), "Photo " + std::string(1, static_cast<char>('A' + i)));
        // The string pointers have to point into the caller's buffer, so they live as long as the
        // buffer does and need no freeing of their own.
        EXPECT_GE(reinterpret_cast<std::uint8_t*>(job.document), buffer.data());
        EXPECT_LT(reinterpret_cast<std::uint8_t*>(job.document), buffer.data() + buffer.size());
    }
    // Level 1 is the layout read above; another level fails even with a buffer that was large
    // enough.
    const std::uint32_t level2 = 2;
    EXPECT_EQ(get_job("M3 Photo", &level2, buffer.data(), &size, &count), -1);
    EXPECT_EQ(get_job("No Such Printer", &level, buffer.data(), &size, &count), -1);
}

TEST_F(SpoolerUtilities, PrinterHandlesPortsAndDriverName) {
    auto open = library_.get<MyGetPrinterHandle32Fn>("MyGetPrinterHandle32");
    auto close = library_.get<MyClosePrinterHandle32Fn>("MyClosePrinterHandle32");
    // A value other than null at the start shows that a failed open clears the handle.
    void* handle = reinterpret_cast<void*>(1);
    EXPECT_EQ(open(&handle, "Nobody"), -1);
    EXPECT_EQ(handle, nullptr);
    ASSERT_EQ(open(&handle, "Desk"), 0);
    EXPECT_NE(handle, nullptr);
    EXPECT_EQ(close(&handle), 0);
    // Closing also nulls the caller's handle, which is what makes the second close below fail
    // instead of closing twice.
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(close(&handle), -1);

    auto check_port = library_.get<CheckFilePort32Fn>("CheckFilePort32");
    auto comp_port = library_.get<CompFilePort32Fn>("CompFilePort32");
    // Two answers are kept apart in these calls: the return value says whether the question could
    // be answered, and result holds 0 for a match and 1 for none.
    std::uint32_t result = 7;
    EXPECT_EQ(check_port("file:", &result), 0);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(check_port("LPT7:", &result), 0);
    EXPECT_EQ(result, 1u);
    // M3 Photo is on the port FILE: while the caller asks for File, so the comparison ignores case
    // and accepts a name that lacks the colon.
    EXPECT_EQ(comp_port("M3 Photo", "File", &result), 0);
    EXPECT_EQ(result, 0u) << "the name followed by a colon";
    EXPECT_EQ(comp_port("M3 Photo", "FILE:", &result), 0);
    EXPECT_EQ(result, 0u);
    // Desk prints to C:\out\desk.prn, so the question is answered and the answer is no match.
    EXPECT_EQ(comp_port("Desk", "FILE", &result), 0);
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(comp_port("Nobody", "FILE", &result), -1);

    auto info = library_.get<MyGetPrinterInfo2Fn>("MyGetPrinterInfo2");
    char name[64];
    // Success is 1 here, not 0.
    EXPECT_EQ(info("Desk", name, sizeof name), 1);
    EXPECT_STREQ(name, "A Driver With A Rather Long Name");
    char small[12];
    std::memset(small, 0x5A, sizeof small);
    char guard[4] = {1, 2, 3, 4};
    // The driver name needs 33 bytes with its zero. Only 8 of the 12 bytes are offered, so
    // small[8] is the first one the call must leave at 0x5A.
    EXPECT_EQ(info("Desk", small, 8), -1) << "the name does not fit the given size";
    EXPECT_EQ(small[8], 0x5A);
    EXPECT_EQ(guard[0], 1);
    EXPECT_EQ(info("Nobody", name, sizeof name), -1);
}

// Puts hand-made spool files into the spooler's folder and looks for copies in the TEMP folder. A
// job is recognised by a four-byte signature at offset 164 and a tag at offset 208.
class SpoolRecovery : public Utilities {
protected:
    static constexpr const char* kSpool = "C/WINDOWS/system32/spool/PRINTERS";
    // Bytes not set here are zero. The tag is written low byte first and only as far as the file
    // reaches: with size 210 just two of its four bytes are there. The signature must hold at
    // least four characters.
    void write_job(const std::string& name, std::size_t size, const char* signature, std::uint32_t tag) const {
        std::string bytes(size, '\0');
        if (size >= 168) std::memcpy(bytes.data() + 164, signature, 4);
        for (int i = 0; i < 4 && 208 + static_cast<std::size_t>(i) < size; ++i)
            bytes[208 + static_cast<std::size_t>(i)] = static_cast<char>(tag >> (8 * i));
        root().write_file(kSpool, name, bytes);
    }
    // Returns 0 when a job was copied, 1 when none matched and -1 on failure; job receives the
    // number taken from the file name.
    std::int32_t recover(std::uint32_t tag, std::uint32_t& job) const {
        return library_.get<CheckAndCopySplFile32Fn>("CheckAndCopySplFile32")(&tag, &job);
    }
    // A copy keeps the name of its spool file with VQE in front.
    bool kept(const char16_t* name) const { return fs::exists(root().host_path(std::u16string(u"C:\\WINDOWS\\TEMP\\") + name)); }
};

// Each file but 00003.spl misses one condition: length, tag, signature or a numeric name.
// 00006.spl has the right signature but ends two bytes into the tag, so it must not count as a
// match.
TEST_F(SpoolRecovery, CopiesTheMatchingJobAndDropsTheOthers) {
    write_job("00001.SPL", 100, "DWZQ", 0);          // too short to hold a tag
    write_job("00002.spl", 1224, "DWZQ", 0x5678);    // another job's tag
    write_job("00003.spl", 1224, "DWZQ", 0x1234);
    write_job("00004.spl", 1224, "XXXX", 0x1234);    // not such a job at all
    write_job("notes.spl", 1224, "DWZQ", 0x1234);    // no job number
    write_job("00006.spl", 210, "DWZQ", 0x1234);     // the tag cut off
    std::uint32_t job = 0;
    EXPECT_EQ(recover(0x1234, job), 0);
    EXPECT_EQ(job, 3u);
    EXPECT_TRUE(kept(u"VQE00003.spl"));
    EXPECT_FALSE(kept(u"VQE00001.spl") || kept(u"VQE00002.spl"));
    EXPECT_EQ(recover(0x9999, job), 1) << "no job carries the tag";
    EXPECT_FALSE(kept(u"VQE00004.spl") || kept(u"VQE00006.spl"));
}

TEST_F(SpoolRecovery, AFailedCopyDoesNotEndTheSearch) {
    // A directory with a spool file's name gives a copy that fails even when the test runs as
    // root, which file permissions would not.
    fs::create_directories(root().path() / kSpool / "00001.spl");  // cannot be copied
    write_job("00002.spl", 1224, "DWZQ", 42);
    std::uint32_t job = 0;
    EXPECT_EQ(recover(42, job), 0);
    EXPECT_EQ(job, 2u);
    // With no match, an earlier failure turns the answer from 1 into -1, since the job sought
    // might have been the one that could not be copied.
    EXPECT_EQ(recover(43, job), -1) << "nothing matched and a copy failed";
}

TEST_F(SpoolRecovery, NoSpoolFilesAnswersOne) {
    std::uint32_t job = 0;
    EXPECT_EQ(recover(1, job), 1);
    auto check = library_.get<CheckAndCopySplFile32Fn>("CheckAndCopySplFile32");
    EXPECT_EQ(check(nullptr, &job), -1);
}

// limit is the size of the output buffer with its terminating zero, so Hello world needs 12. left
// and right are not compared when result is -1.
struct TrimCase {
    const char* text;
    std::int32_t limit;
    std::int32_t result;
    const char* left;
    const char* right;
};

class StringParts : public Utilities, public testing::WithParamInterface<TrimCase> {};

TEST_P(StringParts, KeepWhatFitsTheBuffer) {
    const TrimCase& c = GetParam();
    auto left = library_.get<StringLeft32Fn>("StringLeft32");
    auto right = library_.get<StringRight32Fn>("StringRight32");
    for (int side = 0; side < 2; ++side) {
        // Eight bytes of # follow the part the function is told about. With limit 6 the vector has
        // 14 bytes, and 6 to 13 must stay as they are. The max keeps a negative limit from turning
        // into a huge size.
        std::vector<char> out(static_cast<std::size_t>(std::max(c.limit, 0)) + 8, '#');
        EXPECT_EQ((side == 0 ? left : right)(c.text, out.data(), c.limit), c.result);
        // After a refusal there is no text to compare.
        if (c.result != 0) continue;
        EXPECT_STREQ(out.data(), side == 0 ? c.left : c.right);
        for (std::size_t i = static_cast<std::size_t>(c.limit); i < out.size(); ++i)
            ASSERT_EQ(out[i], '#') << "byte " << i << " is beyond the buffer";
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, StringParts,
                         testing::Values(TrimCase{"Hello world", 12, 0, "Hello world", "Hello world"},
                                         TrimCase{"Hello world", 11, 0, "Hello worl", "ello world"},
                                         TrimCase{"Hello world", 6, 0, "Hello", "world"},
                                         TrimCase{"Hello world", 1, 0, "", ""}, TrimCase{"", 1, 0, "", ""},
                                         TrimCase{"Hello", 0, -1, "", ""}, TrimCase{"Hello", -3, -1, "", ""}));

// The calls are repeated as files appear, so neither a missing plug-in nor a missing settings file
// may be remembered from an earlier call.
TEST_F(Utilities, SitePlugInsAnswerFromTheirFiles) {
    auto acct = library_.get<GetAcctCode32Fn>("GetAcctCode32");
    auto gate = library_.get<GetJobGate32Fn>("GetJobGate32");
    EXPECT_EQ(acct(7, 0, 0), 0) << "no plug-in";
    EXPECT_EQ(gate(1, 1, 1), 0) << "no plug-in";
    root().install_module("acctcode.dll", {}, m3test::TempRoot::kSystemFolder);
    root().install_module("jobgate.dll", {}, m3test::TempRoot::kSystemFolder);
    // A plug-in without its settings answers differently for the two: the account code stays 0,
    // while the gate changes from 0 to 1.
    EXPECT_EQ(acct(7, 0, 0), 0) << "no codes configured";
    EXPECT_EQ(gate(1, 100, 100), 1) << "no rule admits";
    root().write_file(m3test::TempRoot::kSystemFolder, "acctcode.ini", "; codes\nDefault = 1000\n7 = 4711\n");
    root().write_file(m3test::TempRoot::kSystemFolder, "jobgate.ini", "MaxSheets = 50\n");
    // Number 7 has its own line; 8 has none and takes the Default.
    EXPECT_EQ(acct(7, 0, 0), 4711);
    EXPECT_EQ(acct(8, 0, 0), 1000);
    // The limit itself is still allowed: 10 times 5 is exactly 50 and answers 1, 10 times 6 is 60
    // and answers 2.
    EXPECT_EQ(gate(1, 10, 5), 1);
    EXPECT_EQ(gate(1, 10, 6), 2);
}

TEST_F(Utilities, NumbersFollowTheUserFormat) {
    auto format = library_.get<MyGetNumberFormat32Fn>("MyGetNumberFormat32");
    struct Case {
        const char* in;
        const char* out;
    };
    // Rounding to two places can carry into a new group, as 999.995 becomes 1,000.00, and a value
    // that rounds to zero loses its minus sign.
    for (const Case& c : {Case{"1234.5", "1,234.50"}, Case{"-1234567", "-1,234,567.00"}, Case{"999.995", "1,000.00"},
                          Case{".5", "0.50"}, Case{"-0.001", "0.00"}, Case{"007", "7.00"}}) {
        char out[32];
        std::uint32_t size = sizeof out;
        ASSERT_EQ(format(out, c.in, &size), 0) << c.in;
        EXPECT_STREQ(out, c.out);
    }
    char out[4];
    std::uint32_t size = sizeof out;
    // The text 12.00 takes five characters and a zero, six bytes against the four offered.
    EXPECT_EQ(format(out, "12", &size), -1);
    EXPECT_EQ(size, 6u) << "the size needed";
    // The failed call replaced size with the size needed, so it has to be set again; otherwise the
    // next call would be told that out has six bytes.
    size = sizeof out;
    for (const char* bad : {"", "-", "1.2.3", "12a", "1e5"}) EXPECT_EQ(format(out, bad, &size), -1) << bad;
}

TEST_F(Utilities, HostIdentityAndFiles) {
    char name[256];
    ASSERT_EQ(library_.get<GetComputerName32Fn>("GetComputerName32")(sizeof name, name), 0);
    char host_name[256] = {};
    // The array starts zeroed and its last byte is held back, so the name is terminated even if it
    // is cut.
    gethostname(host_name, sizeof host_name - 1);
    EXPECT_STREQ(name, host_name);
    EXPECT_EQ(library_.get<GetComputerName32Fn>("GetComputerName32")(1, name), -1) << "too small a buffer";
    ASSERT_EQ(library_.get<GetUserName32Fn>("GetUserName32")(sizeof name, name), 0);
    EXPECT_GT(std::strlen(name), 0u);
    R4TimeRecord time{};
    ASSERT_EQ(library_.get<GetTime32Fn>("GetTime32")(&time), 0);
    EXPECT_GE(time.year, 2024);
    EXPECT_TRUE(time.month >= 1 && time.month <= 12);
    // The start value is not 0, so a call that fails without storing anything would break the
    // check below. Having no address is accepted, since that depends on the host.
    std::uint32_t address = 0xDEADBEEF;
    const std::int32_t ip = library_.get<GetPCIP32Fn>("GetPCIP32")(&address);
    EXPECT_EQ(ip == 0, address != 0) << "0 is stored unless an address is found";

    auto size_of = library_.get<MyGetFileSize32Fn>("MyGetFileSize32");
    root().write_file("C", "five.txt", "12345");
    root().write_file("C", "empty.txt", "");
    // The export takes a pointer to the file handle, here a POSIX descriptor, not the handle
    // itself.
    const int five = open(host(u"C:\\five.txt").c_str(), O_RDONLY);
    const int empty = open(host(u"C:\\empty.txt").c_str(), O_RDONLY);
    EXPECT_EQ(size_of(&five), 5);
    // An empty file gives the same -1 as a failure, so a caller cannot tell the two apart.
    EXPECT_EQ(size_of(&empty), -1);
    EXPECT_EQ(size_of(nullptr), -1);
    close(five);
    close(empty);
}

TEST_F(Utilities, DrawingHelpersDrawNothingYet) {
    std::uint8_t dc = 0;
    const R4Rect rect{0, 0, 100, 100};
    EXPECT_EQ(library_.get<PlayEmfBits32Fn>("PlayEmfBits32")(&dc, &rect, "C:\\missing.emf"), -1);
    EXPECT_EQ(library_.get<OutlineTextFn>("OutlineText")(&dc, 0, 0, "Text", 4), -1);
    char path[260] = "C:\\Photos";
    EXPECT_EQ(library_.get<BrowsAndGetFolderName32Fn>("BrowsAndGetFolderName32")(nullptr, path, "Folder"), -1);
    // A call that picks no folder must leave the caller's path as it was.
    EXPECT_STREQ(path, "C:\\Photos");
}

}  // namespace
}  // namespace bandtest
