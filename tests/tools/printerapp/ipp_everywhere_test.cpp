// The IPP Everywhere conformance file of Debian's cups-ipp-utils (ipp-everywhere.test,
// with the IPP 1.1 and 2.0 files it includes) run against the printer. The sample
// documents the files name are not shipped: raster samples are made here for the
// resolution and colour spaces the printer offers (the files skip the others by
// what they say it lacks), and placeholders stand for the rest.
#include <gtest/gtest.h>

#include <cups/cups.h>
#include <cups/raster.h>
#include <fcntl.h>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "picture_write.h"
#include "server_fixture.h"

namespace fs = std::filesystem;
using printerapp_test::Server;

namespace {

const fs::path kTests = "/usr/share/cups/ipptool";

// A one-page raster of a picture-like pattern for `media` in `type` at `dpi`.
bool write_sample(const fs::path& file, const char* media, const char* type, int dpi) {
    fs::create_directories(file.parent_path());
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    cups_raster_t* ras = cupsRasterOpen(fd, CUPS_RASTER_WRITE_PWG);
    cups_page_header2_t h;
    bool ok = cupsRasterInitPWGHeader(&h, pwgMediaForPWG(media), type, dpi, dpi, "one-sided", nullptr) &&
              cupsRasterWriteHeader2(ras, &h);
    std::vector<unsigned char> line(h.cupsBytesPerLine);
    for (unsigned y = 0; ok && y < h.cupsHeight; ++y) {
        for (std::size_t x = 0; x < line.size(); ++x) line[x] = static_cast<unsigned char>((x / 64 + y / 64) * 37);
        ok = cupsRasterWritePixels(ras, line.data(), h.cupsBytesPerLine) == h.cupsBytesPerLine;
    }
    cupsRasterClose(ras);
    close(fd);
    return ok;
}

// Every FILE the conformance files name, made in `folder` beside copies of the files.
void prepare_documents(const fs::path& folder) {
    std::set<std::string> files;
    const std::regex file_line(R"(^\s*FILE\s+(\S+))");
    for (const char* name : {"ipp-everywhere.test", "ipp-2.0.test", "ipp-1.1.test"}) {
        fs::copy_file(kTests / name, folder / name, fs::copy_options::overwrite_existing);
        std::ifstream in(kTests / name);
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            if (std::regex_search(line, m, file_line) && m[1].str()[0] != '$') files.insert(m[1].str());
        }
    }
    const std::regex sample(R"(pwg-raster-samples-300dpi/(black-1|sgray-8|srgb-8)/(\S+)-(black-1|sgray-8|srgb-8)-300dpi\.pwg)");
    picture::RgbImage photo{400, 600, std::vector<std::uint8_t>(400 * 600 * 3)};
    for (std::size_t i = 0; i < photo.pixels.size(); ++i) photo.pixels[i] = static_cast<std::uint8_t>((i / 3000) * 11);
    for (const std::string& name : files) {
        std::smatch m;
        const fs::path path = folder / name;
        if (std::regex_match(name, m, sample)) {
            const std::string what = m[2].str();
            const char* media = what.find("4x6") != std::string::npos  ? "na_index-4x6_4x6in"
                                : what.find("a4") != std::string::npos ? "iso_a4_210x297mm"
                                                                       : "na_letter_8.5x11in";
            std::string type = m[1].str();
            type[type.find('-')] = '_';
            ASSERT_TRUE(write_sample(path, media, type.c_str(), 300)) << name;
        } else if (path.extension() == ".jpg") {
            ASSERT_TRUE(picture::write_jpeg(path, photo, 90).ok()) << name;
        } else {
            // Samples at resolutions, colour spaces and formats (PDF, PostScript) the
            // printer does not list: the files skip them, but ipptool wants them there.
            fs::create_directories(path.parent_path());
            std::ofstream(path) << "placeholder\n";
        }
    }
}

struct Outcome {
    std::string output;
    std::set<std::string> failed;   // test names
    std::set<std::string> missing;  // attributes a failed test expected
    int passed = 0;
};

Outcome run_conformance(const fs::path& folder, const std::string& uri, const std::string& file) {
    Outcome o;
    const std::string command =
        "cd '" + folder.string() + "' && ipptool -c -t -T 60 -f color.jpg '" + uri + "' " + file + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return o;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) o.output.append(buffer, n);
    pclose(pipe);
    const std::regex result(R"(^\s+(.*\S)\s+\[(PASS|FAIL|SKIP)\]\s*$)");
    const std::regex missing(R"(^\s+EXPECTED: ([a-z0-9-]+)$)");
    std::istringstream lines(o.output);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_match(line, m, result)) {
            if (m[2] == "FAIL") o.failed.insert(m[1].str());
            if (m[2] == "PASS") ++o.passed;
        } else if (std::regex_match(line, m, missing)) {
            o.missing.insert(m[1].str());
        }
    }
    return o;
}

// A server with the conformance files and their documents in a folder of its own.
class IppEverywhere : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kTests / "ipp-everywhere.test")) GTEST_SKIP() << "cups-ipp-utils' test files are not installed";
        std::string why;
        server = Server::start(why);
        ASSERT_NE(server, nullptr) << why;
        folder = server->folder() / "conformance";
        fs::create_directories(folder);
        prepare_documents(folder);
        // printer-up-time counts whole seconds and must be above 0.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    }
    void TearDown() override {
        if (server) {
            EXPECT_TRUE(server->running());
        }
    }
    std::unique_ptr<Server> server;
    fs::path folder;
};

TEST_F(IppEverywhere, ConformanceFilePassesButForWhatThisPrinterCannotDo) {
    const Outcome whole = run_conformance(folder, server->printer_uri(), "ipp-everywhere.test");
    EXPECT_EQ(whole.output.find("cannot be read"), std::string::npos) << whole.output;
    EXPECT_GT(whole.passed, 30) << whole.output;
    // What cannot pass: IPP Everywhere requires page overrides (overrides-supported),
    // which PAPPL 1.3 does not implement; and PAPPL 1.3 answers a Print-Job with
    // job-hold-until without the job's job-state-reasons.
    const std::set<std::string> expected = {"PWG 5100.14 section 5.1/5.2 - Required Operations and Attributes",
                                            "Print-Job with job-hold-until"};
    EXPECT_EQ(whole.failed, expected) << whole.output;
    EXPECT_EQ(whole.missing, (std::set<std::string>{"job-state-reasons", "overrides-supported"})) << whole.output;
}

// ipptool stops the file at that failure; the sample prints after it run in a copy
// without the two overrides expectations, and must all pass.
TEST_F(IppEverywhere, SamplePrintsAfterTheRequiredAttributesPass) {
    {
        std::ifstream in(folder / "ipp-everywhere.test");
        std::ofstream out(folder / "ipp-everywhere-prints.test");
        for (std::string line; std::getline(in, line);) {
            if (line.find("EXPECT overrides-supported") == std::string::npos) out << line << "\n";
        }
    }
    const Outcome prints = run_conformance(folder, server->printer_uri(), "ipp-everywhere-prints.test");
    EXPECT_EQ(prints.failed, std::set<std::string>{"Print-Job with job-hold-until"}) << prints.output;
    const std::regex sample(R"(Print (color\.jpg-4x6|gray\.jpg-4x6|document-a4|document-letter|onepage-a4|onepage-letter) @ 300dpi[^\n]*\[PASS\])");
    int samples = 0;
    for (std::sregex_iterator it(prints.output.begin(), prints.output.end(), sample), end; it != end; ++it) ++samples;
    EXPECT_GE(samples, 18) << "the raster samples at 300 dpi print\n" << prints.output;
}

}  // namespace
