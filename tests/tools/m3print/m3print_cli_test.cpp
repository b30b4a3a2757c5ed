// m3print's command line as people type it, through the built program: the common
// option forms and the job attributes of lp, one paper name space, the copies range
// of the model, photos upright whatever the orientation, and grayscale jobs that look
// grayscale.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "page_image.h"
#include "picture_read.h"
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

// Runs the built program in the test's own folder and hands back its status and both output
// streams. The helpers meet in that folder: write_picture puts a photo there, run passes its path
// on the command line, and first_page decodes a job that was sent to standard output.
class M3PrintCli : public m3test::ToolRunTest {
protected:
    M3PrintCli() : ToolRunTest("m3print-cli") {}

    // Run in the test's folder; `input`, when given, becomes the program's standard input.
    RunResult run(const std::vector<std::string>& args, const std::optional<fs::path>& input = {}) const {
        // The root goes in front of the case's own arguments, so it is still read as an option
        // when a case passes "--", which ends option parsing.
        std::vector<std::string> command = {M3PRINT_PROGRAM, "--root", M3PRINT_ROOT};
        command.insert(command.end(), args.begin(), args.end());
        m3test::RunOptions options;
        // A relative photo name resolves only because the program starts in the folder where
        // write_picture saves; DoubleDashEndsTheOptions depends on this.
        options.in_test_folder = true;
        if (input) options.input = *input;
        return run_program(command, options);
    }

    // A failed write is recorded but does not stop the test, so the path comes back either way and
    // the run that uses it will fail as well.
    fs::path write_picture(const std::string& name, const picture::RgbImage& image) const {
        const fs::path file = dir / name;
        EXPECT_TRUE(picture::write_png(file, image).ok());
        return file;
    }

    // The first page of a job stream, decoded.
    static picture::RgbImage first_page(const std::string& bytes) {
        // The view borrows the string's bytes, and both the parser and the page decoder read
        // through it, so `bytes` has to outlive both calls.
        const std::span<const std::uint8_t> view(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        const m3::stream::Stream stream = m3::stream::parse_stream(view);
        EXPECT_TRUE(stream.ok()) << stream.fault_count() << " faults";
        // A stream without pages gives an empty image of width 0. Callers have to check for that
        // before they sample pixels.
        if (stream.pages.empty()) return {};
        auto decoded = m3::stream::decode_page_image(stream.pages[0], view);
        if (!decoded) {
            ADD_FAILURE() << decoded.message();
            return {};
        }
        return std::move(decoded.value());
    }
};

// A flat mid-grey picture, three samples to a pixel: 40 x 30 gives 3600 bytes of 128. The cast to
// size_t comes before the multiplication, so the product is not cut to 32 bits.
picture::RgbImage plain_picture(std::uint32_t width, std::uint32_t height) {
    return {std::int32_t(width), std::int32_t(height), std::vector<std::uint8_t>(std::size_t(width) * height * 3, 128)};
}

// ---------------------------------------------------------------------------------------
// Option forms and lp's job attributes: each reaches the job, or is refused with status 2.

struct FormCase {
    // Becomes the test's name suffix, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    std::vector<std::string> args;  // OUT stands for the stream file, PHOTO for the photo
    // The table expects 0 for a job or an information option, 2 for a refused command line and 1
    // for input that cannot be used.
    int status;
    std::string in_stream;  // a job line the stream must hold ("" for none)
    std::string in_stdout;  // and what standard output must hold
    std::string in_stderr;  // and standard error
    // The photo's file is then fed to standard input, while the arguments name it as "-".
    bool photo_on_stdin = false;
};

// One test for each row of the table below; the fixture's folder is what makes the placeholders'
// real paths available.
class OptionForms : public M3PrintCli, public ::testing::WithParamInterface<FormCase> {};

// Replaces the placeholders with paths in the test folder, runs the program once, then checks the
// status, the job stream and both text outputs against the row.
TEST_P(OptionForms, ReachTheJobOrAreRefused) {
    const FormCase& c = GetParam();
    const fs::path photo = write_picture("photo.png", plain_picture(40, 30));
    const fs::path stream = dir / "job.prn";
    std::vector<std::string> args;
    for (const std::string& a : c.args) {
        // Only whole arguments are replaced. "OUT=" turns into the single argument
        // --output=<path>, which tests the joined form, whereas "OUT" is a separate value that
        // follows --output.
        args.push_back(a == "OUT" ? stream.string() : a == "PHOTO" ? photo.string() : a == "OUT=" ? "--output=" + stream.string() : a);
    }
    // Without an input the optional stays empty and run leaves the program's standard input at the
    // default of RunOptions.
    const RunResult r = run(args, c.photo_on_stdin ? std::optional<fs::path>(photo) : std::nullopt);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (!c.in_stream.empty()) {
        // Searches the row's unreplaced arguments, where a stream to standard output shows as
        // "--output" followed by "-". The "OUT=" row has no separate "--output" element, so it
        // falls through to reading the file.
        const auto output = std::find(c.args.begin(), c.args.end(), "--output");
        const bool on_stdout = output != c.args.end() && output + 1 != c.args.end() && output[1] == "-";
        const std::string bytes = on_stdout ? r.out : read_text(stream);
        // The expected job lines end in a space where the number matters: "COPIES = 3 " does not
        // match a stream that says 30.
        EXPECT_NE(bytes.find(c.in_stream), std::string::npos) << c.in_stream;
    }
    // An empty expectation is found at position 0, so rows that leave the field blank put no
    // condition on this output.
    EXPECT_NE(r.out.find(c.in_stdout), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.in_stderr), std::string::npos) << r.err;
    if (c.status != 0) {
        // A refused job must not leave even an empty stream file behind.
        EXPECT_FALSE(fs::exists(stream));
    }
}

// Rows come in pairs where a limit or an alias matters: 99 copies pass and 100 are refused, and
// both --copies and the copies attribute meet the same limit. In attribute_color the later
// print-color-mode=color overrides --grayscale, and in last_value_wins the second --copies does,
// giving 6. The lambda names each test after its row.
INSTANTIATE_TEST_SUITE_P(
    M3Print, OptionForms,
    ::testing::Values(
        FormCase{"equals_form", {"--copies=3", "OUT=", "PHOTO"}, 0, "@VTL SET COPIES = 3 ", "1 page", ""},
        FormCase{"lp_copies", {"-n", "4", "--output", "OUT", "PHOTO"}, 0, "@VTL SET COPIES = 4 ", "", ""},
        FormCase{"attribute_copies", {"-o", "copies=5", "--output", "OUT", "PHOTO"}, 0, "@VTL SET COPIES = 5 ", "", ""},
        FormCase{"copies_at_limit", {"--copies", "99", "--output", "OUT", "PHOTO"}, 0, "@VTL SET COPIES = 99 ", "", ""},
        FormCase{"copies_past_limit", {"--copies", "100", "--output", "OUT", "PHOTO"}, 2, "", "", "1 to 99"},
        FormCase{"attribute_copies_past_limit", {"-o", "copies=500", "--output", "OUT", "PHOTO"}, 2, "", "", "1 to 99"},
        FormCase{"attribute_media", {"-o", "media=na_index-4x6_4x6in", "--output-paper", "259", "--output", "OUT", "PHOTO"},
                 0, "@VTL SET PAPER = ", "", ""},
        FormCase{"attribute_media_type", {"-o", "media-type=Photo paper", "--output", "OUT", "PHOTO"}, 0,
                 "@VTL SET MEDIATYPE = PHOTO ", "", ""},
        FormCase{"media_type_option", {"--media-type", "photo PAPER", "--output", "OUT", "PHOTO"}, 0,
                 "@VTL SET MEDIATYPE = PHOTO ", "", ""},
        FormCase{"media_option_kept", {"--media", "258", "--output", "OUT", "PHOTO"}, 0, "@VTL SET MEDIATYPE = PHOTO ", "", ""},
        FormCase{"attribute_monochrome", {"-o", "print-color-mode=monochrome", "--output", "OUT", "PHOTO"}, 0,
                 "@VTL SET RENDERMODE = GRAYSCALE ", "", ""},
        FormCase{"attribute_color", {"--grayscale", "-o", "print-color-mode=color", "--output", "OUT", "PHOTO"}, 0,
                 "@VTL SET RENDERMODE = COLOR ", "", ""},
        FormCase{"attribute_quality", {"-o", "print-quality=5", "--output", "OUT", "PHOTO"}, 0,
                 "@VTL SET PRINTQUALITY = ", "", ""},
        FormCase{"attribute_scaling", {"-o", "print-scaling=fit", "--output", "OUT", "PHOTO"}, 0, "PAGE END", "", ""},
        FormCase{"attribute_orientation", {"-o", "orientation-requested=5", "--output", "OUT", "PHOTO"}, 0, "PAGE END", "", ""},
        FormCase{"last_value_wins", {"--copies", "2", "--copies", "6", "--output", "OUT", "PHOTO"}, 0,
                 "@VTL SET COPIES = 6 ", "", ""},
        FormCase{"photo_on_stdin", {"--output", "OUT", "-"}, 0, "PAGE END", "1 page", "", true},
        FormCase{"stream_on_stdout", {"--output", "-", "PHOTO"}, 0, "PAGE END", "", "to standard output"},
        FormCase{"options_end", {"--output", "OUT", "--", "PHOTO"}, 0, "PAGE END", "", ""},
        FormCase{"help", {"--help"}, 0, "", "-o NAME=VALUE", ""},
        FormCase{"version", {"--version"}, 0, "", "m3print ", ""},
        FormCase{"unknown_attribute", {"-o", "sides=two-sided-long-edge", "--output", "OUT", "PHOTO"}, 2, "", "", "-o sides"},
        FormCase{"orientation_code", {"-o", "orientation-requested=7", "--output", "OUT", "PHOTO"}, 2, "", "", "orientation-requested"},
        FormCase{"attribute_without_value", {"-o", "media", "--output", "OUT", "PHOTO"}, 2, "", "", "-o media"},
        FormCase{"scaling_none", {"-o", "print-scaling=none", "--output", "OUT", "PHOTO"}, 2, "", "", "print-scaling"},
        FormCase{"unknown_option", {"--sparkle", "--output", "OUT", "PHOTO"}, 2, "", "", "--sparkle"},
        FormCase{"empty_stdin", {"--output", "OUT", "-"}, 1, "", "", "standard input"}),
    [](const auto& info) { return std::string(info.param.name); });

// A name after "--" is a photo even when it starts with a dash (the program runs in `dir`).
TEST_F(M3PrintCli, DoubleDashEndsTheOptions) {
    // The file really exists under this name in the test folder, so a failure can only come from
    // how the argument is read.
    const fs::path photo = write_picture("-dash.png", plain_picture(40, 30));
    // The photo is passed as a bare name rather than a full path, because a full path would start
    // with a slash and not with the dash under test.
    const RunResult r = run({"--output", (dir / "job.prn").string(), "--", "-dash.png"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "job.prn"));
}

// ---------------------------------------------------------------------------------------
// One paper name space: every name of a paper, its standard name and its code choose it
// for the page and for the printer alike.

TEST_F(M3PrintCli, EveryNameOfAPaperChoosesIt) {
    // Pairs one spelling of a paper with its code. The test runs the program with each and
    // compares the results, so it holds no page sizes of its own.
    struct Case {
        const char* name;
        std::string code;
    };
    // Code 259 appears under three names: its full name, a lower-case form with the measurements
    // added, and an upper-case standard name. Together they show that neither case nor the
    // bracketed size decides the match.
    const std::vector<Case> cases = {
        {"KG size 4 x 6 in", "259"},         {"kg size 4 x 6 in (102 x 152 mm)", "259"},
        {"NA_INDEX-4X6_4X6IN", "259"},       {"jpn_hagaki_100x148mm", "43"},
        {"oe_photo-l_3.5x5in", "258"},       {"iso_a4_210x297mm", "9"},
        {"A4", "9"},                         {"custom_sticker-sheet_100x148mm", "260"},
    };
    const fs::path photo = write_picture("photo.png", plain_picture(40, 30));
    // Returns the whole of what --show-page prints, so any difference between the page chosen by
    // name and the one chosen by code fails the comparison.
    auto page_of = [&](const std::string& paper) {
        const RunResult r = run({"--paper", paper, "--show-page"});
        EXPECT_EQ(r.status, 0) << paper << ": " << r.err;
        return r.out;
    };
    // Sends the job to standard output and cuts out its paper line, from "@VTL SET PAPER = " up to
    // the carriage return. The rest of the job is left out of the comparison.
    auto printer_paper_of = [&](const std::string& paper) {
        const RunResult r = run({"--output-paper", paper, "--output", "-", photo.string()});
        EXPECT_EQ(r.status, 0) << paper << ": " << r.err;
        const auto at = r.out.find("@VTL SET PAPER = ");
        // A missing line becomes the word "none", since substr with npos as its start would throw
        // and end the test without a useful message.
        return at == std::string::npos ? std::string("none") : r.out.substr(at, r.out.find('\r', at) - at);
    };
    // The two lookups are checked separately because --paper sets the page and --output-paper the
    // printer's paper, and a name could be known to one and not to the other.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(page_of(c.name), page_of(c.code));
        EXPECT_EQ(printer_paper_of(c.name), printer_paper_of(c.code));
    }
    // A paper the printer cannot hold is refused as a printer paper, by any of its names.
    const RunResult a5 = run({"--output-paper", "iso_a5_148x210mm", "--output", "-", photo.string()});
    // Status 2 marks this as a refused option value, not a failed print, and the message has to
    // name the option at fault.
    EXPECT_EQ(a5.status, 2);
    EXPECT_NE(a5.err.find("--output-paper"), std::string::npos) << a5.err;
}

// Takes the expected names from the model file under the root instead of a fixed list, so an entry
// added to the model is checked without changing this test.
TEST_F(M3PrintCli, ListShowsEveryPaperMediaTypeAndQualityOfTheModel) {
    const RunResult r = run({"--list"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream model(read_text(fs::path(M3PRINT_ROOT) / m3test::TempRoot::kDriverFolder / "M3KVSPEC.ini"));
    int items = 0;
    for (std::string line; std::getline(model, line);) {
        for (const char* key : {"PaperInfo", "OutputPaperInfo", "MediaKindInfo", "QualityInfo"}) {
            const std::string prefix = key;
            // rfind at position 0 is a starts-with test, so "PaperInfo" does not also match
            // "OutputPaperInfo" lines and each entry is checked once. Lines with "Num=" hold
            // counts, not names.
            if (line.rfind(prefix, 0) != 0 || line.find("Num=") != std::string::npos) continue;
            const auto equals = line.find('=');
            // The name runs from the equals sign to the first comma. In a line such as
            // "PaperInfo1=A4,9" they stand at 10 and 13, so the length is 13 - 10 - 1 = 2 and the
            // name is "A4".
            const std::string name = line.substr(equals + 1, line.find(',') - equals - 1);
            // The quotes are part of the search, so a name that is merely contained in a longer
            // one does not count as listed.
            EXPECT_NE(r.out.find("\"" + name + "\""), std::string::npos) << name;
            ++items;
        }
    }
    // Without this, a model file that could not be read or matched no key would let the loop pass
    // with nothing checked.
    EXPECT_GT(items, 0);
    for (const char* standard : {"jpn_hagaki_100x148mm", "na_index-4x6_4x6in", "oe_photo-l_3.5x5in", "iso_a4_210x297mm",
                                 "iso_a5_148x210mm", "na_letter_8.5x11in"}) {
        EXPECT_NE(r.out.find(standard), std::string::npos) << standard;
    }
    EXPECT_NE(r.out.find("1 to 99"), std::string::npos) << r.out;
}

// ---------------------------------------------------------------------------------------
// Photos come out upright: four coloured quarters, found on the paper where they belong.

enum Quarter : char { R = 'R', G = 'G', B = 'B', Y = 'Y' };
// The index is row * 2 + column. quartered paints by it and quarter_at maps it back to a letter,
// so the order here must stay red, green, blue, yellow.
constexpr std::uint8_t kQuarterColour[4][3] = {{220, 40, 40}, {40, 200, 40}, {40, 40, 220}, {230, 220, 40}};

// Top-left red, top-right green, bottom-left blue, bottom-right yellow.
picture::RgbImage quartered(std::uint32_t width, std::uint32_t height) {
    // Pixels start at zero and the loops below set each one; rows are packed without padding, as
    // quarter_at also assumes.
    picture::RgbImage image{std::int32_t(width), std::int32_t(height),
                            std::vector<std::uint8_t>(std::size_t(width) * height * 3)};
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // For a 122 x 178 photo the halves start at x = 61 and y = 89, so pixel (61, 0) gets 0
            // + 1 = 1, green, and pixel (0, 89) gets 2 + 0 = 2, blue.
            const int q = (y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0);
            std::copy_n(kQuarterColour[q], 3, image.pixels.data() + (std::size_t(y) * width + x) * 3);
        }
    }
    return image;
}

// The colour nearest to the mean of a block round a quarter's centre.
char quarter_at(const picture::RgbImage& page, int qx, int qy) {
    const auto width = std::uint32_t(page.width), height = std::uint32_t(page.height);
    // qx and qy are 0 or 1, which puts the centre at one or three quarters of the side: 250 or 750
    // on a page 1000 wide.
    const std::uint32_t cx = width * (1 + 2 * qx) / 4, cy = height * (1 + 2 * qy) / 4;
    long sum[3] = {};
    long n = 0;
    // The block reaches a tenth of the side each way, 150 to 350 around a centre of 250, and so
    // stays clear of the blurred seams and the paper's edge. Both sides must be at least 10
    // pixels, or the block is empty and the mean below divides by zero.
    for (std::uint32_t y = cy - height / 10; y < cy + height / 10; ++y) {
        for (std::uint32_t x = cx - width / 10; x < cx + width / 10; ++x) {
            for (int k = 0; k < 3; ++k) sum[k] += page.pixels[(std::size_t(y) * width + x) * 3 + k];
            ++n;
        }
    }
    // Must follow the order of kQuarterColour, because the same q indexes both.
    const char names[4] = {R, G, B, Y};
    char best = '?';
    // Above the greatest possible distance, 3 x 255 x 255 = 195075, so the first colour compared
    // replaces the '?'.
    long best_distance = 1L << 40;
    for (int q = 0; q < 4; ++q) {
        long d = 0;
        // Squared distance between the block's mean and the reference colour. The nearest one
        // wins, so small shifts from resampling and chroma subsampling do not matter.
        for (int k = 0; k < 3; ++k) d += (sum[k] / n - kQuarterColour[q][k]) * (sum[k] / n - kQuarterColour[q][k]);
        if (d < best_distance) best_distance = d, best = names[q];
    }
    return best;
}

// Reads the quarters in rows, so an upright photo gives "RGBY" and the same photo turned by half
// gives the string backwards, "YBGR".
std::string quarters_of(const picture::RgbImage& page) {
    return {quarter_at(page, 0, 0), quarter_at(page, 1, 0), quarter_at(page, 0, 1), quarter_at(page, 1, 1)};
}

// Mean absolute difference per sample of two pages of one size.
double difference(const picture::RgbImage& a, const picture::RgbImage& b) {
    // Pages of different sizes cannot be compared sample by sample; they count as the largest
    // difference possible, which fails any sensible limit.
    if (a.width != b.width || a.height != b.height) return 255;
    double sum = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
    return sum / double(a.pixels.size());
}

// One photo shape with one orientation setting, and where the four colours must then lie on the
// paper.
struct TurnCase {
    const char* name;
    // Chooses a photo of 178 x 122 pixels instead of 122 x 178.
    bool landscape_photo;
    std::vector<std::string> orientation;
    std::string quarters;  // on the paper: top-left, top-right, bottom-left, bottom-right
};

// Reads the printed page back from the job stream instead of a preview, so the turn is checked on
// the data sent to the printer.
class PhotoOnPaper : public M3PrintCli, public ::testing::WithParamInterface<TurnCase> {};

// A portrait photo prints as it is; a landscape one with its top along the paper's
// right edge; the reverse orientations half a turn round.
TEST_P(PhotoOnPaper, ComesOutTheWayUpItShould) {
    const TurnCase& c = GetParam();
    // The proportions of the borderless postcard page, so filling it crops nothing.
    const fs::path photo = write_picture("photo.png", c.landscape_photo ? quartered(178, 122) : quartered(122, 178));
    // Prints the photo with the given orientation options and returns the decoded page. Starting
    // from kNeutralImage and adding --borderless keeps the settings equal between calls, so two
    // results differ only by orientation.
    auto paper = [&](const std::vector<std::string>& orientation) {
        std::vector<std::string> args = kNeutralImage;
        for (const std::string& a : orientation) args.push_back(a);
        for (const std::string& a : {std::string("--borderless"), std::string("--output"), std::string("-"), photo.string()}) {
            args.push_back(a);
        }
        const RunResult r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return first_page(r.out);
    };
    const picture::RgbImage page = paper(c.orientation);
    // Stops here when no page was decoded, since quarter_at would divide by zero on an empty
    // image.
    ASSERT_GT(page.width, 0u);
    // A landscape photo has R G on top and B Y below. With its top along the right edge, R lies
    // top right, G bottom right, B top left and Y bottom left, which reads "BRYG"; half a turn
    // more gives "GYRB".
    EXPECT_EQ(quarters_of(page), c.quarters);
    // The same as the photo laid out in portrait, apart from resampling.
    const picture::RgbImage portrait = paper({"--orientation", "portrait"});
    // A half-turned page differs from the portrait one almost everywhere by design, so only pages
    // with the same quarters go on to the pixel comparison.
    const bool reversed = c.quarters != quarters_of(portrait);
    if (!reversed) {
        // The limit is a mean of 6 out of 255 per sample: room for resampling, but far less than a
        // shifted or differently scaled photo would cause at the colour seams.
        EXPECT_LT(difference(page, portrait), 6.0);
    }
}

// The settings mix --orientation with orientation-requested, where 4 is landscape, 5 reverse
// landscape and 6 reverse portrait, so both routes are held to the same results.
INSTANTIATE_TEST_SUITE_P(
    M3Print, PhotoOnPaper,
    ::testing::Values(TurnCase{"portrait_photo_portrait", false, {"--orientation", "portrait"}, "RGBY"},
                      TurnCase{"portrait_photo_landscape", false, {"--orientation", "landscape"}, "RGBY"},
                      TurnCase{"portrait_photo_auto", false, {"--orientation", "auto"}, "RGBY"},
                      TurnCase{"portrait_photo_reverse_portrait", false, {"-o", "orientation-requested=6"}, "YBGR"},
                      TurnCase{"portrait_photo_reverse_landscape", false, {"--orientation", "reverse-landscape"}, "YBGR"},
                      TurnCase{"landscape_photo_portrait", true, {"--orientation", "portrait"}, "BRYG"},
                      TurnCase{"landscape_photo_landscape", true, {"-o", "orientation-requested=4"}, "BRYG"},
                      TurnCase{"landscape_photo_auto", true, {"--orientation", "auto"}, "BRYG"},
                      TurnCase{"landscape_photo_reverse_landscape", true, {"-o", "orientation-requested=5"}, "GYRB"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// A grayscale job's preview is grey; a colour job's is not.

TEST_F(M3PrintCli, GrayscalePreviewIsGrey) {
    // The strong colours matter here: a grey photo would give a grey preview in any mode and prove
    // nothing.
    const fs::path photo = write_picture("photo.png", quartered(60, 90));
    struct Case {
        std::vector<std::string> mode;
        bool grey;
    };
    // The color row is the control, showing that a preview does keep colour unless grayscale is
    // asked for.
    for (const Case& c : {Case{{"--grayscale"}, true}, Case{{"-o", "print-color-mode=monochrome"}, true},
                          Case{{"--color"}, false}}) {
        SCOPED_TRACE(c.mode.back());
        std::vector<std::string> args = c.mode;
        for (const std::string& a : {std::string("--output"), (dir / "job.prn").string(), std::string("--preview-prefix"),
                                     (dir / "preview").string(), photo.string()}) {
            args.push_back(a);
        }
        const RunResult r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        // The program adds the page number and extension to the prefix, so the first page of
        // "preview" is preview-1.png. Each case overwrites it, and the status check above ends the
        // test before an older file could be read.
        auto read = picture::read_picture(dir / "preview-1.png");
        ASSERT_TRUE(read.ok()) << read.message();
        const auto& preview = read.value();
        std::size_t coloured = 0;
        for (std::size_t i = 0; i + 2 < preview.pixels.size(); i += 3) {
            // A pixel is grey when its three samples are equal; the comparison adds 1 for each
            // pixel where they are not.
            coloured += preview.pixels[i] != preview.pixels[i + 1] || preview.pixels[i + 1] != preview.pixels[i + 2];
        }
        if (c.grey) {
            // No tolerance: a single tinted pixel means that colour got through.
            EXPECT_EQ(coloured, 0u);
        } else {
            // Samples divided by 6 is half the pixel count: 600 samples are 200 pixels, so more
            // than 100 must be coloured. This leaves room for white borders.
            EXPECT_GT(coloured, preview.pixels.size() / 6);
        }
    }
}

}  // namespace
