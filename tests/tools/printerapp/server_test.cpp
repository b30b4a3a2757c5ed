// The printer application served on a loopback port and driven with ipptool: photos and
// raster pages reach the file:// device as the same stream m3print makes of the same
// picture and settings, job attributes reach the job lines or the image, a cancelled
// job leaves nothing, bad jobs get the status a client expects while the server goes on
// serving, and the IPP Everywhere conformance file passes.
#include <gtest/gtest.h>

#include <cups/cups.h>
#include <cups/raster.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <regex>
#include <thread>
#include <unistd.h>

#include "page_image.h"
#include "picture_write.h"
#include "server_fixture.h"
#include "stream_parser.h"

namespace fs = std::filesystem;
using printerapp_test::IppReply;
using printerapp_test::Server;

namespace {

// A portrait picture: red above, blue below, so turning and scaling show.
picture::RgbImage test_picture(int width = 600, int height = 900) {
    // The size is widened before multiplying, as is the pixel index below, so a large picture does
    // not overflow int.
    picture::RgbImage p{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* px = &p.pixels[(static_cast<std::size_t>(y) * width + x) * 3];
            const bool top = y < height / 2;
            px[0] = top ? 220 : 30;
            // Green rises from left to right, from 60 to 159 at a width of 600, so the columns
            // differ as well as the halves.
            px[1] = static_cast<std::uint8_t>(60 + (x * 100) / width);
            px[2] = top ? 40 : 210;
        }
    }
    return p;
}

// ASSERT needs a function returning void, and a failure leaves only this helper, not the test that
// called it.
void save_png(const fs::path& file, const picture::RgbImage& p) {
    ASSERT_TRUE(picture::write_png(file, p).ok());
}

// A PWG raster of `picture` (srgb_8) on the postcard; `lines`, when given, is how many
// lines are really written though the header promises the picture's height.
void write_pwg(const fs::path& file, const picture::RgbImage& picture, std::optional<int> lines = {},
               cups_mode_t mode = CUPS_RASTER_WRITE_PWG) {
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    cups_raster_t* ras = cupsRasterOpen(fd, mode);
    cups_page_header2_t h;
    ASSERT_TRUE(cupsRasterInitPWGHeader(&h, pwgMediaForPWG("jpn_hagaki_100x148mm"), "srgb_8", 300, 300, "one-sided",
                                        nullptr));
    // The media has already filled in a size; the picture's own size replaces it, and the bytes
    // per line must follow, at 3 bytes a pixel.
    h.cupsWidth = static_cast<unsigned>(picture.width);
    h.cupsHeight = static_cast<unsigned>(picture.height);
    h.cupsBytesPerLine = h.cupsWidth * 3;
    h.cupsInteger[CUPS_RASTER_PWG_TotalPageCount] = 1;
    ASSERT_TRUE(cupsRasterWriteHeader2(ras, &h));
    const int count = lines.value_or(picture.height);
    for (int y = 0; y < count; ++y) {
        // The cast is there because the CUPS call takes a non-const pointer, though it only reads
        // the line when writing.
        cupsRasterWritePixels(ras, const_cast<unsigned char*>(&picture.pixels[static_cast<std::size_t>(y) * h.cupsBytesPerLine]),
                              h.cupsBytesPerLine);
    }
    cupsRasterClose(ras);
    // cupsRasterClose does not close the descriptor it was given.
    close(fd);
}

std::string quoted(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Discards the command's output and returns its exit code, or -1 when it did not exit normally.
int run(const std::string& command) {
    const int status = std::system((command + " > /dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What m3print makes of `picture` with `options` (the printer's defaults when empty).
std::vector<std::uint8_t> m3print_stream(const fs::path& folder, const fs::path& picture,
                                         const std::vector<std::string>& options) {
    // Each call writes the same file over again, which is fine because the bytes are read back
    // before returning.
    const fs::path out = folder / "m3print.prn";
    std::string command = quoted(M3PRINT_PROGRAM) + " --root " + quoted(PRINTERAPP_ROOT) + " --output " + quoted(out.string());
    for (const std::string& o : options) command += " " + quoted(o);
    command += " " + quoted(picture.string());
    EXPECT_EQ(run(command), 0) << command;
    const std::string bytes = printerapp_test::read_file(out);
    return {bytes.begin(), bytes.end()};
}

std::vector<std::uint8_t> bytes_of(const fs::path& file) {
    const std::string text = printerapp_test::read_file(file);
    return {text.begin(), text.end()};
}

// "KEY = VALUE" of the first page's SET lines.
std::map<std::string, std::string> job_lines(const std::vector<std::uint8_t>& bytes) {
    // Stays empty when the stream has no page; a key set twice keeps its last value.
    std::map<std::string, std::string> lines;
    const m3::stream::Stream stream = m3::stream::parse_stream(bytes);
    if (stream.pages.empty()) return lines;
    for (const auto& line : stream.pages[0].header_lines) {
        if (!line.key.empty()) lines[line.key] = line.value;
    }
    return lines;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. Failures are
// recorded and an empty image is returned.
picture::RgbImage page_image(const std::vector<std::uint8_t>& bytes) {
    const m3::stream::Stream stream = m3::stream::parse_stream(bytes);
    EXPECT_TRUE(stream.ok());
    EXPECT_EQ(stream.pages.size(), 1u);
    if (stream.pages.empty()) return {};
    auto decoded = m3::stream::decode_page_image(stream.pages[0], bytes);
    EXPECT_TRUE(decoded.ok()) << decoded.message();
    if (!decoded) return {};
    return std::move(decoded.value());
}

// top and bottom are fractions of the height, and only the middle half of the width counts, which
// keeps borders out. For 600 x 900 with 0.1 and 0.4 that is columns 150 to 449 of rows 90 to 359.
std::array<double, 3> mean_colour(const picture::RgbImage& image, double top, double bottom) {
    std::array<double, 3> sum{};
    std::size_t n = 0;
    const auto y0 = static_cast<std::uint32_t>(image.height * top);
    const auto y1 = static_cast<std::uint32_t>(image.height * bottom);
    for (std::uint32_t y = y0; y < y1; ++y) {
        const auto width = static_cast<std::uint32_t>(image.width);
        for (std::uint32_t x = width / 4; x < width * 3 / 4; ++x) {
            const std::uint8_t* px = &image.pixels[(static_cast<std::size_t>(y) * width + x) * 3];
            for (int c = 0; c < 3; ++c) sum[static_cast<std::size_t>(c)] += px[c];
            ++n;
        }
    }
    // A band without pixels divides by 1 and gives zeros.
    for (double& s : sum) s /= n != 0 ? static_cast<double>(n) : 1.0;
    return sum;
}

// Each test gets a server, spool and device folder of its own, so jobs count from 1 and the device
// starts out empty. The photos live in the server's folder and go with it.
class PrinterApp : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        server = Server::start(why);
        // A fatal failure in SetUp keeps the test body from running, so the tests use the pointer
        // without checking it.
        ASSERT_NE(server, nullptr) << why;
        jpeg = server->folder() / "photo.jpg";
        png = server->folder() / "photo.png";
        ASSERT_TRUE(picture::write_jpeg(jpeg, test_picture(), 92).ok());
        save_png(png, test_picture());
    }

    // Prints and waits; the one file the job left at the device.
    std::vector<std::uint8_t> print_and_collect(const fs::path& document, const std::string& format,
                                                const std::vector<std::string>& attributes = {},
                                                bool substituted = false) {
        // The job name is how the file is found again, by prefix. Keep to fewer than ten jobs a
        // test, as job1 is also the start of job10.
        const std::string name = "job" + std::to_string(++jobs);
        const IppReply reply = server->print(document, format, attributes, name);
        // Exactly one status is right: a substitution nobody expected fails here, and so does an
        // expected one that did not happen.
        EXPECT_EQ(reply.status, substituted ? "successful-ok-ignored-or-substituted-attributes" : "successful-ok")
            << reply.output;
        if (!reply.job_id) return {};
        // The file is read only once the job has ended, so that it is not caught half written.
        EXPECT_EQ(server->wait_for_job(*reply.job_id), "completed");
        for (const fs::path& file : server->delivered()) {
            if (file.filename().string().rfind(name, 0) == 0) return bytes_of(file);
        }
        ADD_FAILURE() << "no file of " << name << " at the device";
        return {};
    }

    // The server still prints: a good photo completes after whatever went before.
    void expect_still_serving() {
        const IppReply reply = server->print(jpeg, "image/jpeg", {}, "after");
        ASSERT_EQ(reply.status, "successful-ok") << reply.output;
        ASSERT_TRUE(reply.job_id);
        EXPECT_EQ(server->wait_for_job(*reply.job_id), "completed");
    }

    // Destroyed at the end of each test, which stops the process and removes its folder.
    std::unique_ptr<Server> server;
    fs::path jpeg, png;
    int jobs = 0;
};

struct PictureCase {
    const char* format;
    bool use_png;
};
// GoogleTest uses this to name the parameter in its messages; without it the struct would be shown
// as raw bytes.
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.format; }
class PicturesPrint : public PrinterApp, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(PicturesPrint, AsM3printPrintsThemAndTheStreamShowsThePicture) {
    const fs::path picture = GetParam().use_png ? png : jpeg;
    const auto stream = print_and_collect(picture, GetParam().format);
    ASSERT_FALSE(stream.empty());
    // front() is this job's file because only one job has been printed on this server.
    EXPECT_EQ(run(quoted(M3INSPECT_PROGRAM) + " --quiet " + quoted(server->delivered().front().string())), 0);
    // The printer's defaults: postcard, borderless, the photo's own orientation.
    EXPECT_EQ(stream, m3print_stream(server->folder(), picture, {"--orientation", "auto", "--borderless"}));
    // The comparison above would also hold if both programs drew the same wrong page, so the image
    // is decoded and looked at as well. The bands stay clear of the page edges and of the line
    // where red meets blue.
    const picture::RgbImage image = page_image(stream);
    const auto top = mean_colour(image, 0.1, 0.4);
    const auto bottom = mean_colour(image, 0.6, 0.9);
    // Red and blue lie 180 apart in the source (220 against 40), so a margin of 60 leaves room for
    // JPEG loss and the printer's colour handling.
    EXPECT_GT(top[0], top[2] + 60) << "the top of the page is the picture's red half";
    EXPECT_GT(bottom[2], bottom[0] + 60) << "the bottom of the page is the picture's blue half";
}

INSTANTIATE_TEST_SUITE_P(Formats, PicturesPrint,
                         ::testing::Values(PictureCase{"image/jpeg", false}, PictureCase{"image/png", true}),
                         [](const auto& info) { return info.param.use_png ? std::string("png") : std::string("jpeg"); });

struct RasterCase {
    const char* format;
    cups_mode_t mode;
};
void PrintTo(const RasterCase& c, std::ostream* os) { *os << c.format; }
class RasterPrints : public PrinterApp, public ::testing::WithParamInterface<RasterCase> {};

TEST_P(RasterPrints, AsM3printPrintsTheSamePicture) {
    // 100 mm / 25.4 x 300 is about 1181 and 148 mm / 25.4 x 300 about 1748.
    const auto picture = test_picture(1181, 1748);  // the postcard at 300 dpi
    const fs::path raster = server->folder() / "page.ras";
    const fs::path same = server->folder() / "page.png";
    write_pwg(raster, picture, {}, GetParam().mode);
    // PNG is lossless, so m3print starts from the very pixels that the raster carries and the
    // streams can be compared byte for byte.
    save_png(same, picture);
    const auto stream = print_and_collect(raster, GetParam().format);
    ASSERT_FALSE(stream.empty());
    EXPECT_EQ(stream, m3print_stream(server->folder(), same, {"--orientation", "auto", "--borderless"}));
}

INSTANTIATE_TEST_SUITE_P(Formats, RasterPrints,
                         ::testing::Values(RasterCase{"image/pwg-raster", CUPS_RASTER_WRITE_PWG},
                                           RasterCase{"image/urf", CUPS_RASTER_WRITE_APPLE}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // format itself, with its slash, will not do.
                             return info.param.mode == CUPS_RASTER_WRITE_PWG ? std::string("pwg") : std::string("apple");
                         });

TEST_F(PrinterApp, TestPagePrintsTheModelsTestPage) {
    const fs::path request = server->folder() / "test-page";
    {
        // The inner block closes the file before it is sent.
        std::ofstream out(request);
        out << "M3-TEST-PAGE\n";
    }
    const auto stream = print_and_collect(request, "application/vnd.m3-test-page");
    ASSERT_FALSE(stream.empty());
    const fs::path out = server->folder() / "m3print-test-page.prn";
    // Options and title have to match what the server uses for this job, since the whole streams
    // are compared.
    ASSERT_EQ(run(quoted(M3PRINT_PROGRAM) + " --root " + quoted(PRINTERAPP_ROOT) + " --output " + quoted(out.string()) +
                  " --orientation auto --borderless --title 'Test page' --test-page"),
              0);
    EXPECT_EQ(stream, bytes_of(out));
}

// A stream made elsewhere for this printer reaches the device byte for byte.
TEST_F(PrinterApp, AReadyStreamGoesToThePrinterAsItIs) {
    const fs::path made = server->folder() / "made.prn";
    ASSERT_EQ(run(quoted(M3PRINT_PROGRAM) + " --root " + quoted(PRINTERAPP_ROOT) + " --output " + quoted(made.string()) +
                  " " + quoted(jpeg.string())),
              0);
    // Compared with the file that was sent, not with a fresh m3print run, so any rewriting on the
    // way would show.
    EXPECT_EQ(print_and_collect(made, "application/vnd.m3-stream"), bytes_of(made));
}

// The attributes are written as ipptool takes them after ATTR; key and value are the SET line
// expected in the stream's first page.
struct AttributeCase {
    const char* name;
    std::vector<std::string> attributes;
    const char* key;
    const char* value;
};
void PrintTo(const AttributeCase& c, std::ostream* os) { *os << c.name; }
class AttributesReachTheJobLines : public PrinterApp, public ::testing::WithParamInterface<AttributeCase> {};

TEST_P(AttributesReachTheJobLines, AsTheModelNamesThem) {
    const auto lines = job_lines(print_and_collect(jpeg, "image/jpeg", GetParam().attributes));
    // Checked first because at() would throw on a missing key.
    ASSERT_TRUE(lines.count(GetParam().key)) << GetParam().key;
    EXPECT_EQ(lines.at(GetParam().key), GetParam().value);
}

// The name is also the test's name, hence the underscores. The media type travels inside the
// media-col collection, while the other attributes stand on their own. Fit and fill are told apart
// by the BORDERLESS line, OFF for the one and ON for the other.
INSTANTIATE_TEST_SUITE_P(
    Attributes, AttributesReachTheJobLines,
    ::testing::Values(
        AttributeCase{"media", {"keyword media na_index-4x6_4x6in"}, "PAPER", "KSIZE"},
        AttributeCase{"media_type",
                      {"collection media-col {MEMBER keyword media-type photographic}"},
                      "MEDIATYPE",
                      "PHOTO"},
        AttributeCase{"copies", {"integer copies 3"}, "COPIES", "3"},
        AttributeCase{"print_color_mode", {"keyword print-color-mode monochrome"}, "RENDERMODE", "GRAYSCALE"},
        AttributeCase{"print_scaling_fit", {"keyword print-scaling fit"}, "BORDERLESS", "OFF"},
        AttributeCase{"print_scaling_fill", {"keyword print-scaling fill"}, "BORDERLESS", "ON"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrinterApp, OrientationRequestedTurnsThePhoto) {
    // In IPP, orientation-requested 3 is portrait and 4 is landscape.
    const auto portrait = page_image(print_and_collect(jpeg, "image/jpeg", {"enum orientation-requested 3"}));
    const auto landscape = page_image(print_and_collect(jpeg, "image/jpeg", {"enum orientation-requested 4"}));
    // Portrait keeps red above blue. A landscape page takes the portrait photo turned a
    // quarter one way, the printer turns the page back the other way onto its portrait
    // sheet: the photo comes out upright, red above blue again.
    EXPECT_GT(mean_colour(portrait, 0.1, 0.4)[0], mean_colour(portrait, 0.6, 0.9)[0] + 60);
    // Only the red channel is compared, 220 above against 30 below in the source, so a page left
    // upside down would fail.
    EXPECT_GT(mean_colour(landscape, 0.1, 0.4)[0], mean_colour(landscape, 0.6, 0.9)[0] + 60);
}

// Both jobs run on one server with the same photo, so brightness is the only difference between
// them.
TEST_F(PrinterApp, BrightnessBrightensThePrintedImage) {
    const auto plain = page_image(print_and_collect(jpeg, "image/jpeg"));
    const auto bright = page_image(print_and_collect(jpeg, "image/jpeg", {"integer m3-brightness 80"}));
    const auto a = mean_colour(plain, 0.1, 0.9);
    const auto b = mean_colour(bright, 0.1, 0.9);
    // The three channels are summed, so a margin of 30 means 10 levels a channel on average.
    EXPECT_GT(b[0] + b[1] + b[2], a[0] + a[1] + a[2] + 30);
}

TEST_F(PrinterApp, AJobCancelledWhileProcessingLeavesNothingAtTheDevice) {
    // A photo big enough to keep the printer busy on A4 for a while.
    const fs::path big = server->folder() / "big.png";
    // 35 million pixels, to make the time spent in processing long enough for the polling below to
    // see it.
    save_png(big, test_picture(5000, 7000));
    const IppReply reply = server->print(big, "image/png", {"keyword media iso_a4_210x297mm"}, "big");
    ASSERT_EQ(reply.status, "successful-ok") << reply.output;
    ASSERT_TRUE(reply.job_id);
    std::string state;
    // Asks every 10 ms or so, up to 600 times. A job that has already completed ends the loop at
    // once, and the check after it then reports that state.
    for (int i = 0; i < 600 && state != "processing"; ++i) {
        state = server->job_attribute(*reply.job_id, "job-state");
        if (state == "completed") break;
        if (state != "processing") std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(state, "processing") << "the job was " << state << " before it could be cancelled";
    // Sent under the user name that print() submits jobs with.
    const IppReply cancel = server->request(
        server->printer_uri(), {"OPERATION Cancel-Job", "GROUP operation-attributes-tag",
                                "ATTR charset attributes-charset utf-8", "ATTR naturalLanguage attributes-natural-language en",
                                "ATTR uri printer-uri $uri", "ATTR integer job-id " + std::to_string(*reply.job_id),
                                "ATTR name requesting-user-name test"});
    EXPECT_EQ(cancel.status, "successful-ok") << cancel.output;
    EXPECT_EQ(server->wait_for_job(*reply.job_id), "canceled");
    // Counts bytes rather than files, since an empty file may remain. It must come before
    // expect_still_serving(), whose photo does reach the device.
    EXPECT_EQ(server->delivered_bytes(), 0u);
    expect_still_serving();
}

// The document is a function because the server's folder, where it is written, exists only once
// the test runs. An empty status or job_state skips that check.
struct BadJobCase {
    const char* name;
    std::function<fs::path(const fs::path& folder, const fs::path& jpeg)> document;
    const char* format;
    std::vector<std::string> attributes;
    const char* status;     // of Print-Job; "" when the client gives up waiting
    const char* job_state;  // the job's end, when the job was accepted
    const char* reason;     // among its job-state-reasons
    int timeout = 60;       // seconds the client waits for Print-Job's answer
};
void PrintTo(const BadJobCase& c, std::ostream* os) { *os << c.name; }
class BadJobs : public PrinterApp, public ::testing::WithParamInterface<BadJobCase> {};

TEST_P(BadJobs, GetTheStatusAClientExpectsAndTheServerGoesOn) {
    const fs::path document = GetParam().document(server->folder(), jpeg);
    const IppReply reply = server->print(document, GetParam().format, GetParam().attributes, "bad", GetParam().timeout);
    if (*GetParam().status != '\0') {
        EXPECT_EQ(reply.status, GetParam().status) << reply.output;
    }
    if (*GetParam().job_state != '\0') {
        // A client that gave up has no job id to go by, but the server is new for this test, so
        // its only job is number 1.
        const int job = reply.job_id.value_or(1);  // the server's first job
        EXPECT_EQ(server->wait_for_job(job), GetParam().job_state);
        const std::string reasons = server->job_attribute(job, "job-state-reasons");
        EXPECT_NE(reasons.find(GetParam().reason), std::string::npos) << reasons;
    }
    // Has to precede the good photo printed next, which leaves bytes at the device.
    EXPECT_EQ(server->delivered_bytes(), 0u) << "nothing of a bad job reaches the printer";
    expect_still_serving();
}

fs::path same_jpeg(const fs::path&, const fs::path& jpeg) { return jpeg; }
// Just enough text to look like a PDF; the case is about the declared format, which the printer
// has no filter for.
fs::path a_pdf(const fs::path& folder, const fs::path&) {
    const fs::path pdf = folder / "document.pdf";
    std::ofstream(pdf) << "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";
    return pdf;
}
fs::path cut_jpeg(const fs::path& folder, const fs::path& jpeg) {
    const std::string bytes = printerapp_test::read_file(jpeg);
    const fs::path cut = folder / "cut.jpg";
    // The first third of the bytes: it still starts as a JPEG but breaks off before the end.
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 3);
    return cut;
}
// The header's bytes per line do not match its width.
fs::path lying_pwg(const fs::path& folder, const fs::path&) {
    const fs::path pwg = folder / "lying.pwg";
    const int fd = open(pwg.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    cups_raster_t* ras = cupsRasterOpen(fd, CUPS_RASTER_WRITE_PWG);
    cups_page_header2_t h;
    cupsRasterInitPWGHeader(&h, pwgMediaForPWG("jpn_hagaki_100x148mm"), "srgb_8", 300, 300, "one-sided", nullptr);
    // The postcard is 1181 pixels wide, so srgb_8 needs 3543 bytes a line and the header now says
    // 3549. The lines below are written at that length, which leaves the width as the only thing
    // that disagrees.
    h.cupsBytesPerLine += 6;
    cupsRasterWriteHeader2(ras, &h);
    std::vector<unsigned char> line(h.cupsBytesPerLine, 128);
    for (unsigned y = 0; y < h.cupsHeight; ++y) cupsRasterWritePixels(ras, line.data(), h.cupsBytesPerLine);
    cupsRasterClose(ras);
    close(fd);
    return pwg;
}
// The header promises the postcard's 1748 lines; 40 follow.
fs::path short_pwg(const fs::path& folder, const fs::path&) {
    const fs::path pwg = folder / "short.pwg";
    write_pwg(pwg, test_picture(1181, 1748), 40);
    return pwg;
}

// Most cases are accepted with successful-ok and fail only as jobs, so the job's state and reasons
// carry the real check. 100 copies is one more than the 99 the model allows.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadJobs,
    ::testing::Values(
        // PAPPL 1.3 takes every format at submission and ends the job it has no filter for.
        BadJobCase{"unsupported_format", a_pdf, "application/pdf", {}, "successful-ok", "aborted", "aborted-by-system"},
        BadJobCase{"truncated_jpeg", cut_jpeg, "image/jpeg", {}, "successful-ok", "aborted", "document-format-error"},
        BadJobCase{"lying_pwg_header", lying_pwg, "image/pwg-raster", {}, "successful-ok", "aborted",
                   "document-format-error"},
        // PAPPL reads a streamed raster until the client hangs up; the short page is then
        // refused.
        BadJobCase{"short_pwg_page", short_pwg, "image/pwg-raster", {}, "", "aborted", "document-format-error", 3},
        // PAPPL takes vendor values and copies to 999 unchecked: the job ends before
        // anything is printed, its reasons saying why.
        BadJobCase{"brightness_out_of_range", same_jpeg, "image/jpeg", {"integer m3-brightness 500"}, "successful-ok",
                   "aborted", "errors-detected"},
        BadJobCase{"copies_beyond_the_model", same_jpeg, "image/jpeg", {"integer copies 100"}, "successful-ok", "aborted",
                   "errors-detected"}),
    [](const auto& info) { return std::string(info.param.name); });

// Validate-Job sends no document, so the refusal comes in the answer itself. The same A3 paper
// sent with Print-Job is replaced instead, as the next test shows.
TEST_F(PrinterApp, ValidateJobRefusesAValueThePrinterDoesNotOffer) {
    const IppReply reply = server->request(
        server->printer_uri(),
        {"OPERATION Validate-Job", "GROUP operation-attributes-tag", "ATTR charset attributes-charset utf-8",
         "ATTR naturalLanguage attributes-natural-language en", "ATTR uri printer-uri $uri",
         "ATTR name requesting-user-name test", "ATTR mimeMediaType document-format image/jpeg",
         "GROUP job-attributes-tag", "ATTR keyword media iso_a3_297x420mm"});
    EXPECT_EQ(reply.status, "client-error-attributes-or-values-not-supported") << reply.output;
    expect_still_serving();
}

// Print-Job with a media the printer does not hold: PAPPL substitutes its default.
TEST_F(PrinterApp, UnknownMediaWithoutFidelityPrintsOnTheDefaultPaper) {
    // The last argument tells print_and_collect() to expect the status for substituted attributes.
    // A missing PAPER line would read as an empty string and fail the comparison.
    auto lines = job_lines(print_and_collect(jpeg, "image/jpeg", {"keyword media iso_a3_297x420mm"}, true));
    EXPECT_EQ(lines["PAPER"], "POSTCARD");
}

}  // namespace
