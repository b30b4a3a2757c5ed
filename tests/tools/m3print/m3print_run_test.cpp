// m3print run as a program on the build's root image: the delivered image matches an own
// conversion of the source, every output paper prints a clean stream, bad input fails
// with a message naming the file or option and leaves no output behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "cmdlib/page_fixtures.h"
#include "engine/engine_types.h"
#include "page_image.h"
#include "picture_write.h"
#include "stream_parser.h"
#include "support/temp_root.h"
#include "neutral_image.h"
#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

using m3test::read_text;
using m3test::kNeutralImage;
using m3test::RunResult;

// Runs m3print against the build's root and checks what it leaves behind: the job file, the
// previews, the data sent to a device, or the absence of any output after a failure.
class M3PrintRun : public m3test::ToolRunTest {
protected:
    M3PrintRun() : ToolRunTest("m3print-test") {}

    RunResult run(const std::vector<std::string>& args) const {
        std::vector<std::string> command = {M3PRINT_PROGRAM, "--root", M3PRINT_ROOT};
        command.insert(command.end(), args.begin(), args.end());
        return run_program(command);
    }

    // The printable page for the settings, as the driver reports it.
    EngSize page_size(std::vector<std::string> settings) const {
        // The list is a copy, so the caller's settings stay as they were and can be reused for the
        // real job.
        settings.push_back("--show-page");
        const RunResult r = run(settings);
        // Zeroed first, so a failed run or unreadable text yields 0 x 0, which the caller's size
        // check catches.
        EngSize size{};
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(std::sscanf(r.out.c_str(), "%d x %d", &size.cx, &size.cy), 2) << r.out;
        return size;
    }

    fs::path write_picture(const std::string& name, const picture::RgbImage& image) const {
        const fs::path file = dir / name;
        EXPECT_TRUE(picture::write_png(file, image).ok());
        return file;
    }
};

// Pixels that vary in every channel and between neighbours, so a swapped channel,
// a shifted row or a lost chroma pair shows.
picture::RgbImage busy_picture(std::uint32_t width, std::uint32_t height) {
    picture::RgbImage image = picture::blank_image(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    // The fixed seed makes the noise the same in each run, so a differing byte can be reproduced.
    std::uint32_t state = 12345;
    for (std::uint8_t& byte : image.pixels) {
        // A linear congruential step that relies on unsigned arithmetic wrapping at 32 bits. The
        // byte is taken from bits 16 to 23 because the lowest bits of such a generator repeat
        // after short cycles.
        state = state * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(state >> 16);
    }
    return image;
}

// RGB to YCbCr 4:2:2 as the printer takes it.
std::vector<std::uint8_t> ycc422_of(const picture::RgbImage& image) {
    return m3test::ycc422(image.pixels.data(), image.width, image.height);
}

// Makes a photo of exactly the page's size and prints it with neutral settings, so no scaling or
// colour change is due. The bytes in the stream must then equal the test's own 4:2:2 conversion of
// the source.
TEST_F(M3PrintRun, PageSizedPhotoArrivesAsItsOwnConversion) {
    // The size is asked for with the same --borderless as the job below; a page with borders would
    // differ in size and force a rescale.
    const EngSize page = page_size({"--borderless"});
    ASSERT_GT(page.cx, 0);
    const auto source = busy_picture(static_cast<std::uint32_t>(page.cx), static_cast<std::uint32_t>(page.cy));
    std::vector<std::string> args = kNeutralImage;
    const fs::path output = dir / "job.prn";
    for (const std::string& a : {std::string("--borderless"), std::string("--output"), output.string(),
                                 write_picture("page.png", source).string()}) {
        args.push_back(a);
    }
    const RunResult r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("1 page"), std::string::npos) << r.out;

    const std::string bytes = read_text(output);
    // The offsets in the parsed page index into this view, so `bytes` must stay alive and
    // unchanged until the image has been copied out.
    const std::span<const std::uint8_t> view(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    const m3::stream::Stream stream = m3::stream::parse_stream(view);
    ASSERT_TRUE(stream.ok());
    ASSERT_EQ(stream.pages.size(), 1u);
    const m3::stream::Page& sent = stream.pages[0];
    // The offset is optional and is dereferenced below, so a page without an image has to end the
    // test here.
    ASSERT_TRUE(sent.image_offset);
    const std::vector<std::uint8_t> expected = ycc422_of(source);
    // Equal lengths are required before the loop, which indexes both buffers up to the size of the
    // expected one.
    ASSERT_EQ(sent.image_length, expected.size());
    const std::vector<std::uint8_t> delivered(view.begin() + static_cast<std::ptrdiff_t>(*sent.image_offset),
                                              view.begin() + static_cast<std::ptrdiff_t>(*sent.image_offset + sent.image_length));
    // Looks for the first mismatch instead of comparing the vectors whole, so a failure reports
    // one byte position and not a dump of the page. Reaching the full size means that all bytes
    // agree.
    std::size_t first_difference = 0;
    while (first_difference < expected.size() && delivered[first_difference] == expected[first_difference]) {
        ++first_difference;
    }
    EXPECT_EQ(first_difference, expected.size()) << "the first differing byte";
}

// Prints a small photo on each output paper the model file lists, in both orientations and with
// and without borders, and requires a stream of one decodable page without faults.
TEST_F(M3PrintRun, EveryOutputPaperPrintsACleanStream) {
    // The output papers of the model file, by code.
    std::vector<std::string> codes;
    std::istringstream model(read_text(fs::path(M3PRINT_ROOT) / m3test::TempRoot::kDriverFolder / "M3KVSPEC.ini"));
    for (std::string line; std::getline(model, line);) {
        // Keeps the paper entries and skips OutputPaperInfoNum, which starts with the same letters
        // but holds their count.
        if (line.rfind("OutputPaperInfo", 0) == 0 && line.rfind("OutputPaperInfoNum", 0) != 0) {
            const auto comma = line.rfind(',');
            ASSERT_NE(comma, std::string::npos) << line;
            // The code is the last field, so it starts after the last comma. getline splits at the
            // line feed only, so a line ending in CR LF leaves "259\r" here, which the next loop
            // trims to "259".
            std::string code = line.substr(comma + 1);
            while (!code.empty() && (code.back() == '\r' || code.back() == ' ')) code.pop_back();
            codes.push_back(code);
        }
    }
    // An empty list would let the loops below pass without printing anything.
    ASSERT_FALSE(codes.empty());
    const fs::path photo = write_picture("photo.png", busy_picture(90, 60));
    for (const std::string& code : codes) {
        for (const char* orientation : {"portrait", "landscape"}) {
            for (const char* border : {"--border", "--borderless"}) {
                SCOPED_TRACE(code + " " + orientation + " " + border);
                // All combinations write to the same file. The fatal status check below ends the
                // test before the stream of an earlier run could be mistaken for the new one.
                const fs::path output = dir / "paper.prn";
                // Page and printer paper get the same code, so the photo is laid out for the paper
                // it is printed on.
                const RunResult r = run({"--paper", code, "--output-paper", code, "--orientation", orientation, border,
                                         "--output", output.string(), photo.string()});
                ASSERT_EQ(r.status, 0) << r.err;
                const std::string bytes = read_text(output);
                const std::span<const std::uint8_t> view(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                         bytes.size());
                const m3::stream::Stream stream = m3::stream::parse_stream(view);
                EXPECT_TRUE(stream.ok()) << stream.fault_count() << " faults";
                ASSERT_EQ(stream.pages.size(), 1u);
                // Parsing checks the structure of the stream; decoding also proves that the image
                // data itself can be turned back into pixels.
                EXPECT_TRUE(m3::stream::decode_page_image(stream.pages[0], view).ok());
            }
        }
    }
}

// Follows single options into the job's text. The on and off forms are both listed for colour and
// borders, so a default that happens to match cannot hide an option without effect.
TEST_F(M3PrintRun, SettingsReachThePrintersJobLines) {
    const fs::path photo = write_picture("photo.png", busy_picture(40, 30));
    struct Case {
        std::vector<std::string> options;
        std::string line;
    };
    const std::vector<Case> cases = {
        {{"--copies", "3"}, "@VTL SET COPIES = 3"},
        {{"--grayscale"}, "@VTL SET RENDERMODE = GRAYSCALE"},
        {{"--color"}, "@VTL SET RENDERMODE = COLOR"},
        {{"--border"}, "@VTL SET BORDERLESS = OFF"},
        {{"--borderless"}, "@VTL SET BORDERLESS = ON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> args = c.options;
        for (const std::string& a : {std::string("--output"), (dir / "set.prn").string(), photo.string()}) {
            args.push_back(a);
        }
        const RunResult r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(read_text(dir / "set.prn").find(c.line), std::string::npos);
    }
}

// The test page follows the photo as a second page, and previews are numbered from 1. The check
// for a third file catches a preview written for a page that does not exist.
TEST_F(M3PrintRun, PreviewShowsEveryPage) {
    const fs::path photo = write_picture("photo.png", busy_picture(40, 30));
    const RunResult r = run({"--output", (dir / "two.prn").string(), "--preview-prefix", (dir / "two").string(),
                             photo.string(), "--test-page"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("2 pages"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(dir / "two-1.png"));
    EXPECT_TRUE(fs::exists(dir / "two-2.png"));
    EXPECT_FALSE(fs::exists(dir / "two-3.png"));
}

TEST_F(M3PrintRun, DevicePortReceivesTheJob) {
    const fs::path photo = write_picture("photo.png", busy_picture(40, 30));
    // A pipe stands in for the printer's device node; a reader takes what arrives.
    const fs::path device = dir / "lp0";
    // Opening a pipe blocks until its other end is opened too, so reader and program need to run
    // at the same time.
    ASSERT_EQ(::mkfifo(device.c_str(), 0600), 0);
    std::string received;
    // The reader starts before the program, which could otherwise wait for the other end for ever.
    // It alone writes `received` until join, after which the test may read it.
    std::thread reader([&] {
        std::ifstream in(device, std::ios::binary);
        std::ostringstream bytes;
        // Reads until end of file, which a pipe reports once the last writer has closed it.
        bytes << in.rdbuf();
        received = bytes.str();
    });
    const RunResult r = run({"--device", device.string(), photo.string()});
    // Releases the reader should the job never have opened the node.
    const int writer = ::open(device.c_str(), O_WRONLY | O_NONBLOCK);
    // With O_NONBLOCK the open fails at once when no reader is left, the usual case after a
    // finished job, and then there is nothing to close.
    if (writer >= 0) ::close(writer);
    // Joined before the fatal check below: returning from the test with the thread still joinable
    // would terminate the whole test program.
    reader.join();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(m3::stream::parse_stream({reinterpret_cast<const std::uint8_t*>(received.data()), received.size()}).ok());
    EXPECT_NE(received.find("PAGE END"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "out"));
}

// Prepares one damaged or unsuitable file for each way of failing, then checks that the message
// names the culprit and that neither the output nor its .partial file remains.
TEST_F(M3PrintRun, BadInputFailsNamingItAndLeavesNoOutput) {
    const fs::path good = write_picture("good.png", busy_picture(40, 30));
    const std::string png = read_text(good);
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the program runs.
    std::ofstream(dir / "cut.png", std::ios::binary) << png.substr(0, png.size() / 2);
    std::string broken = png;
    // Inverts bytes 40 to 79. The PNG signature and header chunk end at byte 33, so the file still
    // looks like a PNG of known size and the damage is met only further on.
    for (std::size_t i = 40; i < broken.size() && i < 80; ++i) broken[i] = static_cast<char>(~broken[i]);
    std::ofstream(dir / "broken.png", std::ios::binary) << broken;
    const std::string jpeg = read_text(fs::path(M3PRINT_SOURCE_DIR) / "samples" / "sample-photo.jpg");
    std::ofstream(dir / "cut.jpg", std::ios::binary) << jpeg.substr(0, 600);
    std::ofstream(dir / "text.jpg", std::ios::binary) << "not a picture";
    {
        // Large enough to be decoded at a reduced scale.
        const picture::RgbImage big = picture::blank_image(3000, 4000, 120);
        ASSERT_TRUE(picture::write_jpeg(dir / "big.jpg", big, 90).ok());
        const std::string whole = read_text(dir / "big.jpg");
        // Two thirds of the file keeps the headers and much of the image, so the cut shows only
        // while the pixels are being decoded.
        std::ofstream(dir / "cut-big.jpg", std::ios::binary) << whole.substr(0, whole.size() * 2 / 3);
    }
    // A folder under a picture's name: the path exists but cannot be read as a file.
    fs::create_directories(dir / "folder.jpg");
    // An ordinary file used below as if it were a folder, so the output path cannot be created
    // whatever the user's permissions.
    std::ofstream(dir / "plain-file") << "x";

    const fs::path output = dir / "bad.prn";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        // Text that standard error must contain: the file's name for bad files, the option for bad
        // command lines.
        std::string named;
        int status;
    };
    const std::string out = output.string();
    // In "bad second page" the first photo is good, so the job fails after a page that could have
    // been printed, and still no output may stay. The last row uses a path of its own; the others
    // share `out`.
    const std::vector<Case> cases = {
        {"missing file", {"--output", out, (dir / "none.jpg").string()}, "none.jpg", 1},
        {"unreadable file", {"--output", out, (dir / "folder.jpg").string()}, "folder.jpg", 1},
        {"truncated PNG", {"--output", out, (dir / "cut.png").string()}, "cut.png", 1},
        {"corrupt PNG", {"--output", out, (dir / "broken.png").string()}, "broken.png", 1},
        {"truncated JPEG", {"--output", out, (dir / "cut.jpg").string()}, "cut.jpg", 1},
        {"truncated large JPEG", {"--output", out, (dir / "cut-big.jpg").string()}, "cut-big.jpg", 1},
        {"not a picture", {"--output", out, (dir / "text.jpg").string()}, "text.jpg", 1},
        {"bad second page", {"--output", out, good.string(), (dir / "cut.png").string()}, "cut.png", 1},
        {"unknown paper", {"--output", out, "--paper", "Papyrus", good.string()}, "--paper", 2},
        {"unknown output paper", {"--output", out, "--output-paper", "999", good.string()}, "--output-paper", 2},
        {"unknown media", {"--output", out, "--media", "Vellum", good.string()}, "--media", 2},
        {"unknown quality", {"--output", out, "--quality", "1200", good.string()}, "--quality", 2},
        {"bad option value", {"--output", out, "--contrast", "high", good.string()}, "--contrast", 2},
        {"unknown option", {"--output", out, "--sparkle", good.string()}, "--sparkle", 2},
        {"unwritable output", {"--output", (dir / "plain-file" / "x.prn").string(), good.string()}, "x.prn", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = run(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        // The path is shared and not cleared between cases, so a file left by one case would also
        // fail those after it; the first failure is the one to look at.
        EXPECT_FALSE(fs::exists(output));
        EXPECT_FALSE(fs::exists(output.string() + ".partial"));
    }
}

}  // namespace
