// The page header's TIFF part, followed by its image bytes, read back by an
// independent TIFF reader (tiffdump from libtiff-tools).
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <tuple>

#include "cmdlib/command_library.h"
#include "cmdlib/page_stream.h"
#include "stream_fixtures.h"

namespace {

namespace fs = std::filesystem;

// All three fields stay text as tiffdump prints them, so a list such as "8 8 8" can be compared
// with one string comparison.
struct DumpedEntry {
    std::string type;
    std::string count;
    std::string values;
};

// tiffdump's lines "Name (256) LONG (4) 1<20>" or "65000 (0xfde8) LONG (4) 1<240>", by tag.
std::map<int, DumpedEntry> parse_dump(const std::string& dump) {
    std::map<int, DumpedEntry> entries;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        // Each search starts at the previous hit, and a search that starts at npos finds nothing.
        // A piece missing anywhere therefore ends as npos in values_close, and the single check
        // below covers all six searches. In "Name (256) LONG (4) 1<20>" the cuts give tag "256",
        // type "LONG", count "1" and values "20".
        const auto tag_open = line.find(" (");
        const auto tag_close = line.find(") ", tag_open);
        const auto type_end = line.find(" (", tag_close);
        const auto count_start = line.find(") ", type_end);
        const auto values_open = line.find('<', count_start);
        const auto values_close = line.find('>', values_open);
        if (values_close == std::string::npos) {
            continue;
        }
        const std::string tag = line.substr(tag_open + 2, tag_close - tag_open - 2);
        // Base 0 lets stoi read both spellings of a tag: "256" as decimal and "0xfde8" as
        // hexadecimal 65000. A tag that is listed twice keeps its last line.
        entries[std::stoi(tag, nullptr, 0)] = {line.substr(tag_close + 2, type_end - tag_close - 2),
                                                line.substr(count_start + 2, values_open - count_start - 2),
                                                line.substr(values_open + 1, values_close - values_open - 1)};
    }
    return entries;
}

// Returns what the command wrote to its standard output, or an empty string if the pipe cannot be
// opened. The exit status is dropped, so a failing command shows only through its text.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> chunk;
        while (std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe)) {
            out.append(chunk.data(), n);
        }
        ::pclose(pipe);
    }
    return out;
}

class TiffDumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp here, so file_ stays empty when the tool is absent.
        // TearDown still runs after a skip.
        if (std::system("command -v tiffdump >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "tiffdump (libtiff-tools) is not installed";
        }
        std::random_device rd;
        // The process id and a random number keep test processes that run side by side from
        // sharing a file.
        file_ = fs::temp_directory_path() / ("m3page-" + std::to_string(::getpid()) + "-" + std::to_string(rd()) + ".tif");
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload does not throw, which matters when the test was skipped or
        // failed before it wrote the file.
        fs::remove(file_, ec);
    }

    // The page's TIFF part and W x H x 2 image bytes, written to the temporary file.
    void write_page(const m3::JobPageInfo& job, const m3::JobPageInfo& page) {
        m3::cmd::CommandLibrary lib(nullptr);
        ASSERT_EQ(lib.set_job_info(&job, nullptr, nullptr), m3::cmd::Result::Ok);
        ASSERT_EQ(lib.set_page_info(&page, nullptr, nullptr), m3::cmd::Result::Ok);
        std::array<std::uint8_t, 1024> header{};
        std::uint32_t length = 0;
        ASSERT_EQ(lib.get_page_header(header.data(), &length), m3::cmd::Result::Ok);
        std::ofstream out(file_, std::ios::binary);
        // The TIFF part is the last kPageTiffSize bytes of the header, so it starts at length -
        // kPageTiffSize. It must open the file because TIFF offsets count from the first byte of
        // the file.
        out.write(reinterpret_cast<const char*>(header.data() + length - m3::cmd::kPageTiffSize),
                  m3::cmd::kPageTiffSize);
        const std::size_t width = static_cast<std::size_t>(lib.page().ImageSize.Width);
        // Rows are padded to an even width because two pixels share one chroma pair. For the
        // postcard, 1181 becomes 1182, and 1182 x 1748 x 2 = 4132272 bytes, the strip size
        // expected in tag 279.
        const std::string image((width + (width & 1)) * lib.page().ImageSize.Height * 2, '\x80');
        out.write(image.data(), static_cast<std::streamsize>(image.size()));
        ASSERT_TRUE(out.good());
    }

    // Standard error is merged in, so complaints from tiffdump appear in the failure messages that
    // print the dump.
    std::string dump(const std::string& options = "") { return run("tiffdump " + options + " '" + file_.string() + "' 2>&1"); }

    fs::path file_;
};

void expect_entries(const std::map<int, DumpedEntry>& dumped,
                    std::initializer_list<std::tuple<int, const char*, const char*, const char*>> expected,
                    const std::string& dump) {
    // The size check catches unexpected extra tags, which the loop over the expected ones would
    // not notice.
    EXPECT_EQ(dumped.size(), expected.size()) << dump;
    for (const auto& [tag, type, count, values] : expected) {
        const auto it = dumped.find(tag);
        // Must be fatal: the lines below dereference the iterator.
        ASSERT_NE(it, dumped.end()) << "tag " << tag << " missing in\n" << dump;
        EXPECT_EQ(it->second.type, type) << tag;
        EXPECT_EQ(it->second.count, count) << tag;
        EXPECT_EQ(it->second.values, values) << tag;
    }
}

TEST_F(TiffDumpTest, ReadsBothDirectoriesOfAPostcardPage) {
    auto job = m3test::postcard_record();
    auto page = m3test::postcard_page();
    // A value unlikely to appear by chance; it is expected back as tag 65001 in the private
    // directory.
    page.Copies = 1500;
    page.Frame = 1;
    write_page(job, page);

    const std::string first = dump();
    const auto entries = parse_dump(first);
    expect_entries(entries,
                   {{256, "LONG", "1", "1181"},       {257, "LONG", "1", "1748"},
                    {258, "SHORT", "3", "8 8 8"},     {259, "SHORT", "1", "1"},
                    {262, "SHORT", "1", "6"},         {274, "SHORT", "1", "1"},
                    {277, "SHORT", "1", "3"},         {284, "SHORT", "1", "65501"},
                    {530, "SHORT", "2", "2 1"},       {531, "SHORT", "1", "2"},
                    {282, "RATIONAL", "1", "300"},    {283, "RATIONAL", "1", "300"},
                    {296, "SHORT", "1", "2"},         {273, "SHORT", "1", "342"},
                    {278, "SHORT", "1", "1748"},      {279, "LONG", "1", "4132272"},
                    {65000, "LONG", "1", "240"}},
                   first);
    // A next offset of 0 ends the directory chain, so the private directory can be reached only
    // through the offset stored in tag 65000.
    EXPECT_NE(first.find("next 0"), std::string::npos) << first;

    // tiffdump does not follow the private pointer; it reads the directory when sent there.
    const std::string priv = dump("-o " + entries.at(65000).values);
    expect_entries(parse_dump(priv),
                   {{65001, "SHORT", "1", "1500"}, {65002, "SHORT", "1", "7"},  {65003, "SHORT", "1", "1"},
                    {65010, "SHORT", "1", "2"},    {65200, "SHORT", "1", "0"},  {65201, "SHORT", "1", "0"},
                    {65202, "SHORT", "1", "1181"}, {65203, "SHORT", "1", "1748"}},
                   priv);
}

}  // namespace
