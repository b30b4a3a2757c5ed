// Every tool answers --help on standard output and --version with status 0, and a
// usage error with its name and status 2; m3colorlab's effect labels say what the
// effects do to a picture.
#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "picture_read.h"
#include "picture_write.h"
#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

using m3test::RunResult;

class ToolRun : public m3test::ToolRunTest {
protected:
    ToolRun() : ToolRunTest("toolcli-test") {}

    // Sets M3_ROOT to the build's root for this one run. The other options keep their defaults, so
    // a tool reads an empty standard input and starts in the test program's own working folder.
    RunResult run(const std::string& program, const std::vector<std::string>& args) const {
        std::vector<std::string> command = {program};
        command.insert(command.end(), args.begin(), args.end());
        m3test::RunOptions options;
        options.environment = {std::string("M3_ROOT=") + M3_BUILD_ROOT};
        return run_program(command, options);
    }
};

// `name` is what a tool must call itself in its output; `program` is what is started.
struct Tool {
    const char* name;
    const char* program;
};
const Tool kTools[] = {{"m3print", M3PRINT_PROGRAM},
                       {"m3inspect", M3INSPECT_PROGRAM},
                       {"m3colorlab", M3COLORLAB_PROGRAM},
                       {"m3bandharness", M3BANDHARNESS_PROGRAM},
                       {"m3specdump", M3SPECDUMP_PROGRAM}};

struct LineCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    bool help_on_stdout;  // else the tool's name on standard error
};

class EveryTool : public ToolRun, public ::testing::WithParamInterface<LineCase> {};

// Each form is one test that goes through all the tools. The checks are EXPECTs, so a tool that
// fails does not hide the ones after it, and the trace says which tool it was.
TEST_P(EveryTool, AnswersTheCommonForms) {
    const LineCase& c = GetParam();
    for (const Tool& tool : kTools) {
        SCOPED_TRACE(tool.name);
        const RunResult r = run(tool.program, c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.help_on_stdout) {
            // Anything on standard error, even a warning beside a correct answer, fails the case.
            EXPECT_EQ(r.err, "");
            EXPECT_FALSE(r.out.empty());
        } else {
            // The name may stand anywhere in the error text but needs its colon and space, as in
            // "m3print: ".
            EXPECT_NE(r.err.find(std::string(tool.name) + ": "), std::string::npos) << r.err;
        }
    }
}

// The last argument names the tests after the cases. GoogleTest accepts letters, digits and
// underscores there and wants no name twice, hence short_help and not a dash.
INSTANTIATE_TEST_SUITE_P(
    Tools, EveryTool,
    ::testing::Values(LineCase{"help", {"--help"}, 0, true}, LineCase{"short_help", {"-h"}, 0, true},
                      LineCase{"version", {"--version"}, 0, true}, LineCase{"nothing", {}, 2, false},
                      LineCase{"unknown_option", {"--no-such-option", "a", "b"}, 2, false},
                      LineCase{"empty_value", {"--root=", "a", "b"}, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToolRun, VersionNamesTheToolAndThePackageVersion) {
    for (const Tool& tool : kTools) {
        const RunResult r = run(tool.program, {"--version"});
        // A reverse search from position 0 can match only at the very start, so the output has to
        // begin with, for example, "m3print 1."; the rest of the version is left open.
        EXPECT_EQ(r.out.rfind(std::string(tool.name) + " 1.", 0), 0u) << r.out;
    }
}

// Wrong values are usage errors too, with the option named.
TEST_F(ToolRun, BadValuesAreUsageErrors) {
    struct Case {
        const char* program;
        std::vector<std::string> args;
        const char* named;
    };
    // The test makes none of these pictures, so the option's name in the message is what shows
    // that the value was refused and not a missing file. The last case gives an option with no
    // value after it.
    const std::vector<Case> cases = {
        {M3BANDHARNESS_PROGRAM, {"a.jpg", "b.prn", "--band-halvings", "99"}, "--band-halvings"},
        {M3BANDHARNESS_PROGRAM, {"a.jpg", "b.prn", "--vivid", "x"}, "--vivid"},
        {M3BANDHARNESS_PROGRAM, {"a.jpg", "b.prn", "--balance", "1,2"}, "--balance"},
        {M3COLORLAB_PROGRAM, {"a.png", "b.png", "--orientation", "45"}, "--orientation"},
        {M3COLORLAB_PROGRAM, {"a.png", "b.png", "--noise", "2"}, "--noise"},
        {M3INSPECT_PROGRAM, {"--png-prefix"}, "--png-prefix"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        const RunResult r = run(c.program, c.args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    }
}

// The image options are spelt alike in every tool that takes them.
TEST_F(ToolRun, ImageOptionsAreSpeltAlike) {
    const std::vector<std::string> options = {"--vivid", "--effect", "--brightness", "--contrast", "--saturation",
                                              "--white-balance", "--edge", "--noise", "--balance"};
    for (const char* program : {M3PRINT_PROGRAM, M3COLORLAB_PROGRAM, M3BANDHARNESS_PROGRAM}) {
        const RunResult r = run(program, {"--help"});
        for (const std::string& option : options) {
            // The spaces on both sides keep a longer option that merely begins or ends with this
            // name from passing for it.
            EXPECT_NE(r.out.find("  " + option + " "), std::string::npos) << program << " " << option;
        }
    }
}

// --- the effects' labels against the pictures they make ---------------------------------

struct Mean {
    double r = 0, g = 0, b = 0;
    double chroma_spread = 0;  // how far the pixels' R - B differ: 0 for a monochrome picture
};

// Needs a picture of at least one pixel, since the sums are divided by the pixel count.
Mean measure(const picture::RgbImage& picture) {
    Mean m;
    const std::size_t n = picture.pixels.size() / 3;
    // R - B lies between -255 and 255, so the first pixel replaces both starting values.
    double low = 1e9, high = -1e9;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* p = picture.pixels.data() + i * 3;
        m.r += p[0], m.g += p[1], m.b += p[2];
        low = std::min(low, double(p[0]) - p[2]);
        high = std::max(high, double(p[0]) - p[2]);
    }
    m.r /= double(n), m.g /= double(n), m.b /= double(n);
    // A cast that shifts R - B equally in all pixels moves low and high together and leaves the
    // spread alone, so a toned grey still measures as monochrome. Pixels of 210, 50, 40 and 40,
    // 50, 210 give 170 and -170, a spread of 340.
    m.chroma_spread = high - low;
    return m;
}

TEST_F(ToolRun, EffectLabelsSayWhatTheEffectsDo) {
    // A mid grey, and a picture of strong red and blue halves.
    picture::RgbImage grey{48, 32, std::vector<std::uint8_t>(48 * 32 * 3, 128)};
    picture::RgbImage halves{48, 32, std::vector<std::uint8_t>(48 * 32 * 3)};
    for (std::size_t i = 0; i < halves.pixels.size(); i += 3) {
        // i / 3 is the pixel's index and its remainder by 48 the column, so columns 0 to 23 are
        // red and 24 to 47 blue.
        const bool left = (i / 3) % 48 < 24;
        halves.pixels[i] = left ? 210 : 40, halves.pixels[i + 1] = 50, halves.pixels[i + 2] = left ? 40 : 210;
    }
    ASSERT_TRUE(picture::write_png(dir / "grey.png", grey).ok());
    ASSERT_TRUE(picture::write_png(dir / "halves.png", halves).ok());
    // Runs one effect on a picture and measures the result. Correction mode 0 keeps the colour
    // correction from mixing with the effect. Calls share out.png, so each result is measured
    // before the next run replaces it.
    auto processed = [&](const char* input, int effect) {
        const RunResult r = run(M3COLORLAB_PROGRAM, {(dir / input).string(), (dir / "out.png").string(), "--effect",
                                                     std::to_string(effect), "--vivid", "0"});
        EXPECT_EQ(r.status, 0) << r.err;
        auto read = picture::read_picture(dir / "out.png");
        EXPECT_TRUE(read.ok()) << read.message();
        // An unreadable result has already failed the check above; the zero Mean just lets the
        // remaining effects run.
        return read ? measure(*read) : Mean{};
    };
    // The baseline for effects 4 and 5: comparing with effect 0 keeps a tint that the processing
    // gives to grey anyway from counting as their cast.
    const Mean plain = processed("grey.png", 0);
    struct Case {
        int effect;
        const char* label;
        bool monochrome;
        // A plain function pointer, so the lambdas in the table cannot capture anything; what they
        // need comes in as the two means.
        bool (*cast)(const Mean& grey, const Mean& plain);
    };
    // The labels must stand word for word in the help of both m3colorlab and m3print. Effects 1 to
    // 3 are judged by the order of their own channels, 4 and 5 by the change from the baseline,
    // with margins in levels of 0 to 255.
    const Case cases[] = {
        {1, "1 mauve-grey", true, [](const Mean& m, const Mean&) { return m.r > m.g + 3 && m.b > m.g + 3; }},
        {2, "2 blue-grey", true, [](const Mean& m, const Mean&) { return m.b > m.r + 5 && m.b > m.g + 5; }},
        {3, "3 sepia", true, [](const Mean& m, const Mean&) { return m.r > m.g + 5 && m.g > m.b + 5; }},
        {4, "4 warmer (a red cast)", false, [](const Mean& m, const Mean& p) { return m.r - m.g > p.r - p.g + 4; }},
        {5, "5 cooler (a blue cast)", false, [](const Mean& m, const Mean& p) { return m.b - m.g > p.b - p.g + 4; }},
    };
    const RunResult help = run(M3COLORLAB_PROGRAM, {"--help"});
    const RunResult print_help = run(M3PRINT_PROGRAM, {"--help"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_NE(help.out.find(c.label), std::string::npos);
        EXPECT_NE(print_help.out.find(c.label), std::string::npos);
        const Mean on_grey = processed("grey.png", c.effect);
        EXPECT_TRUE(c.cast(on_grey, plain)) << on_grey.r << " " << on_grey.g << " " << on_grey.b;
        const Mean on_colour = processed("halves.png", c.effect);
        // Checks both ways: the input's spread of 340 must fall below 40 for a monochrome effect,
        // and must not for one that keeps colours.
        EXPECT_EQ(on_colour.chroma_spread < 40, c.monochrome) << on_colour.chroma_spread;
    }
}

// Mode 0 leaves a picture as it is; mode 3 makes its colours more vivid than mode 1.
TEST_F(ToolRun, CorrectionModeLabelsSayWhatTheModesDo) {
    picture::RgbImage halves{48, 32, std::vector<std::uint8_t>(48 * 32 * 3)};
    for (std::size_t i = 0; i < halves.pixels.size(); i += 3) {
        const bool left = (i / 3) % 48 < 24;
        // Milder colours than in the effects test, which leaves the channels room to move apart
        // before they reach 0 or 255.
        halves.pixels[i] = left ? 150 : 90, halves.pixels[i + 1] = 100, halves.pixels[i + 2] = left ? 90 : 150;
    }
    ASSERT_TRUE(picture::write_png(dir / "halves.png", halves).ok());
    auto spread = [&](int mode) {
        const RunResult r = run(M3COLORLAB_PROGRAM,
                                {(dir / "halves.png").string(), (dir / "out.png").string(), "--vivid", std::to_string(mode)});
        EXPECT_EQ(r.status, 0) << r.err;
        auto read = picture::read_picture(dir / "out.png");
        // An unreadable result counts as 0, which cannot pass for the 120 expected of mode 0.
        return read ? measure(*read).chroma_spread : 0.0;
    };
    const RunResult help = run(M3COLORLAB_PROGRAM, {"--help"});
    EXPECT_NE(help.out.find("(--vivid): 0 off"), std::string::npos);
    EXPECT_NE(help.out.find("3 vivid"), std::string::npos);
    EXPECT_NEAR(spread(0), 120.0, 6.0);  // the input's R - B runs from -60 to 60
    // The modes are compared with each other, so the test holds no fixed figure for how vivid
    // either one is.
    EXPECT_GT(spread(3), spread(1) + 10);
}

}  // namespace
