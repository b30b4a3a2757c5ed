// Through the print runner, the port receives exactly the command library's stream: the
// job header of the first page, then per page its header, image data and end, then the
// job end, byte for byte as the library returns them when driven directly with the
// bands the driver delivered.
#include <gtest/gtest.h>

#include <cstring>

#include "common/band_info.h"
#include "common/command_library_exports.h"
#include "common/job_page_info.h"
#include "common/shot_info.h"
#include "host/modules.h"
#include "host/paths.h"
#include "print_root.h"
#include "printrun/device_context.h"
#include "printrun/print_session.h"
#include "recording_command_library.h"

namespace {

using m3test::PrintRoot;
using m3test::RecordedCall;

constexpr std::uint32_t kStreamPieceBytes = 1024;

// Where two byte strings first differ, for a readable failure on megabytes of data.
std::string first_difference(const std::string& got, const std::string& expected) {
    // Returns an empty string for equal input, which is what the caller compares against.
    if (got == expected) {
        return "";
    }
    std::size_t at = 0;
    // The bounds come first, so a string that is a prefix of the other stops at its own end: "ab"
    // against "abc" reports byte 2.
    while (at < got.size() && at < expected.size() && got[at] == expected[at]) {
        ++at;
    }
    return "lengths " + std::to_string(got.size()) + " and " + std::to_string(expected.size()) +
           ", first difference at byte " + std::to_string(at);
}

// The real command library under a name of its own, so it has its own state.
class DirectLibrary {
public:
    // Holds one load of the module for the object's lifetime. A failed load leaves a null handle,
    // which the caller must check through loaded() before asking for exports.
    explicit DirectLibrary(std::u16string_view file) : module_(host::load_module(host::driver_directory() + std::u16string(file))) {}
    ~DirectLibrary() {
        if (module_ != nullptr) host::free_module(module_);
    }
    bool loaded() const { return module_ != nullptr; }
    template <typename Fn>
    Fn fn(const char* name) const {
        return host::find_export_as<Fn>(module_, name);
    }
    // Fetches one part of the stream through the named export, which fills the buffer and sets the
    // length. A missing export, a zero return or a length above the capacity all give an empty
    // string, so the caller sees a failure as missing bytes in the comparison.
    std::string piece(const char* name, std::size_t capacity) const {
        std::vector<std::uint8_t> buffer(capacity);
        std::uint32_t length = 0;
        auto get = fn<m3::GetStreamPieceFn>(name);
        EXPECT_NE(get, nullptr) << name;
        // EXPECT_NE lets the function run on, so null is tested again before the call.
        if (get == nullptr || get(buffer.data(), &length) == 0 || length > capacity) {
            return {};
        }
        return std::string(buffer.begin(), buffer.begin() + length);
    }

private:
    host::ModuleHandle module_;
};

// Views the i-th recorded argument as a T without copying. The caller must name the type that was
// passed in that position; a missing record makes at() throw. The pointer lasts only as long as
// the recorded call does.
template <typename T>
const T* record_of(const RecordedCall& call, std::size_t i) {
    return reinterpret_cast<const T*>(call.records.at(i).data());
}

// A root whose command library records every call on its way to the real one.
class RecordingRoot : public PrintRoot {
public:
    RecordingRoot() {
        // The first name is the module to copy from, the second the name it is installed under.
        // The recorder takes the library's usual name, so the driver loads it unknowingly, and the
        // library itself goes in twice under other names so that the recorded run and the direct
        // run do not share state.
        install_module("RECCMD.DLL", "M3KVCMD.dll");
        install_module("M3KVCMD.dll", "M3REAL.dll");
        install_module("M3KVCMD.dll", "M3DIRECT.dll");
        // Held here, so the record outlives the driver's unload at the job's end.
        recorder_ = host::load_module(host::driver_directory() + u"M3KVCMD.dll");
        EXPECT_NE(recorder_, nullptr);
        const auto calls = host::find_export_as<m3test::RecordedCallsFn>(recorder_, "RecordedCalls");
        // Without the export, calls_ points at the empty none_, so calls() and count() still have
        // a vector to read.
        calls_ = calls != nullptr ? calls() : &none_;
    }
    ~RecordingRoot() {
        // The recorded calls belong to the recorder module, so references obtained from calls()
        // must not be used after this.
        if (recorder_ != nullptr) host::free_module(recorder_);
    }
    const std::vector<RecordedCall>& calls() const { return *calls_; }
    std::size_t count(const std::string& name) const {
        std::size_t n = 0;
        for (const RecordedCall& call : *calls_) n += call.name == name ? 1 : 0;
        return n;
    }

private:
    host::ModuleHandle recorder_ = nullptr;
    const std::vector<RecordedCall>* calls_ = nullptr;
    std::vector<RecordedCall> none_;
};

TEST(CommandStreamTest, PortHoldsTheLibrarysStreamForThreePages) {
    RecordingRoot root;
    // Taken before printing on purpose: this points at the recorder's live vector, which fills
    // while the document prints.
    const auto* calls = &root.calls();

    printrun::Document doc;
    doc.title = u"three cards";
    m3::ShotInfo shot{};
    shot.Valid = 0x7;
    shot.ExposureNum = 1;
    shot.ExposureDen = 250;
    shot.Flash = 1;
    printrun::EscapeCall escape{30000, {34, 0, 0, 0, 2, 0}, 0};
    // The input is six leading bytes followed by the raw ShotInfo, so the block is copied to
    // offset 6.
    escape.input.resize(6 + sizeof shot);
    std::memcpy(escape.input.data() + 6, &shot, sizeof shot);
    doc.escapes.push_back(escape);
    for (int i = 0; i < 3; ++i) {
        printrun::Page page;
        // Each page is made different, so that a repeated or swapped page cannot match: the red
        // part of the start colour runs 0, 40, 80, the rectangle's left edge 100, 150, 200, and
        // the middle page alone sets the gradient's last flag.
        page.ops.push_back(printrun::FillGradient{{0, 0, 1217, 1784}, printrun::rgb(40 * i, 90, 200), 0xFFFFFF, i == 1});
        page.ops.push_back(printrun::FillRect{{100 + 50 * i, 700, 900, 1100}, printrun::SolidBrush{printrun::rgb(220, 20, 60)}});
        page.ops.push_back(printrun::DrawText{"DejaVu Sans", 90, 0, {120, 1500}, u"Card " + std::u16string(1, u'1' + i)});
        doc.pages.push_back(page);
    }
    m3test::BandCapture bands;
    printrun::SessionOptions options;
    // Captures bands by reference, so bands has to outlive the print_document call.
    options.band_observer = [&](int page, EngPoint origin, const SURFOBJ& band) { bands.take(page, origin, band); };
    auto printed = printrun::print_document(PrintRoot::kPrinter, m3test::postcard_devmode(), doc, options);
    ASSERT_TRUE(printed) << printed.message();
    const std::string port = root.port_contents().value_or("");
    ASSERT_FALSE(port.empty());

    // What the driver handed the library: one job, three pages, the bands played.
    const RecordedCall* job = nullptr;
    struct PageCalls {
        const RecordedCall* info = nullptr;
        std::vector<const RecordedCall*> bands;
    };
    std::vector<PageCalls> pages;
    // Sorts the flat call list into pages by order alone: SetPageInfo opens a page and each
    // CacheBandData after it belongs to that page. The pointers stay good because printing has
    // ended and the direct library below does not add to this list.
    for (const RecordedCall& call : *calls) {
        if (call.name == "SetJobInfo") {
            ASSERT_EQ(job, nullptr) << "a second SetJobInfo";
            job = &call;
        } else if (call.name == "SetPageInfo") {
            pages.push_back({&call, {}});
        } else if (call.name == "CacheBandData") {
            // A band before the first page would make back() read an empty vector.
            ASSERT_FALSE(pages.empty());
            pages.back().bands.push_back(&call);
        }
    }
    ASSERT_NE(job, nullptr);
    // The photo information sent through the escape must arrive unchanged as the second record,
    // here for the job and below for every page.
    EXPECT_EQ(std::memcmp(record_of<m3::ShotInfo>(*job, 1), &shot, sizeof shot), 0);
    ASSERT_EQ(pages.size(), 3u);
    ASSERT_EQ(bands.pages.size(), 3u);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        EXPECT_EQ(std::memcmp(record_of<m3::ShotInfo>(*pages[p].info, 1), &shot, sizeof shot), 0);
        ASSERT_EQ(pages[p].bands.size(), bands.pages[p].size()) << p;
        for (std::size_t b = 0; b < pages[p].bands.size(); ++b) {
            EXPECT_TRUE(pages[p].bands[b]->band == bands.pages[p][b].pixels) << "page " << p << " band " << b;
        }
    }

    // The same records and bands, straight into a library of its own, in the stream's order.
    DirectLibrary direct(u"M3DIRECT.dll");
    ASSERT_TRUE(direct.loaded());
    // SetJobInfo and SetPageInfo take the same three records, so one function type serves both
    // names.
    const auto set_info = [&](const char* name, const RecordedCall& call) {
        return direct.fn<m3::SetJobInfoFn>(name)(record_of<m3::JobPageInfo>(call, 0), record_of<m3::ShotInfo>(call, 1),
                                                 record_of<m3::ImageSettings>(call, 2));
    };
    ASSERT_EQ(set_info("SetJobInfo", *job), 1);
    std::string expected;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        ASSERT_EQ(set_info("SetPageInfo", *pages[p].info), 1);
        for (const RecordedCall* band : pages[p].bands) {
            // Works on a copy of the record, because its Bits still holds the address the driver
            // passed during printing. It is pointed at the recorded pixels instead.
            m3::BandInfo info = *record_of<m3::BandInfo>(*band, 0);
            info.Bits = band->band.data();
            ASSERT_EQ(direct.fn<m3::CacheBandDataFn>("CacheBandData")(&info), 1);
        }
        // Conversion comes after the page's last band and before any piece of the stream is
        // fetched.
        ASSERT_EQ(direct.fn<m3::ConvertPageDataFn>("ConvertPageData")(), 1);
        // The job header is fetched once, and only after the first page has been converted, which
        // is where the stream carries it.
        if (p == 0) {
            expected += direct.piece("GetJobHeader", kStreamPieceBytes);
        }
        // Sizes the image buffer at two bytes per pixel plus one: 10 by 4 would give 81. The cast
        // makes the product a size_t, so a large page does not overflow a narrower type.
        const m3::SizePair image = record_of<m3::JobPageInfo>(*pages[p].info, 0)->ImageSize16;
        expected += direct.piece("GetPageHeader", kStreamPieceBytes);
        const std::string image_data =
            direct.piece("GetImageData", static_cast<std::size_t>(image.Width) * image.Height * 2 + 1);
        // Names the page when its image data could not be fetched; otherwise only a byte offset in
        // the final comparison would hint at it.
        EXPECT_FALSE(image_data.empty()) << p;
        expected += image_data;
        expected += direct.piece("GetPageEnd", kStreamPieceBytes);
    }
    expected += direct.piece("GetJobEnd", kStreamPieceBytes);
    EXPECT_EQ(first_difference(port, expected), "");
}

TEST(CommandStreamTest, ResetBetweenPagesCarriesTheJobOn) {
    RecordingRoot root;
    std::vector<std::pair<int, EngPoint>> seen;
    printrun::SessionOptions options;
    options.band_observer = [&](int page, EngPoint origin, const SURFOBJ&) { seen.emplace_back(page, origin); };
    auto dc = printrun::PrinterDC::create(PrintRoot::kPrinter,
                                          m3test::round_devmode(m3test::kPortraitPaper, m3::kPortrait), options);
    ASSERT_TRUE(dc) << dc.message();
    ASSERT_TRUE((*dc)->start_doc(u"turned"));
    for (int i = 0; i < 3; ++i) {
        // The reset falls between the end of page 0 and the start of page 1, so page 0 is portrait
        // and pages 1 and 2 are landscape.
        if (i == 1) {
            // The rest of the document prints landscape, on a new device instance.
            ASSERT_TRUE((*dc)->reset(m3test::round_devmode(m3test::kTurnedPaper, m3::kLandscape)));
        }
        ASSERT_TRUE((*dc)->start_page());
        ASSERT_TRUE((*dc)->fill_rect({0, 0, 200, 200}, printrun::SolidBrush{0}));
        if (i == 1) {
            EXPECT_FALSE((*dc)->reset(m3test::postcard_devmode()));  // not with a page open
        }
        ASSERT_TRUE((*dc)->end_page());
    }
    ASSERT_TRUE((*dc)->end_doc());
    // One job: started once, ended once, three pages.
    EXPECT_EQ(root.count("SetJobInfo"), 1u);
    EXPECT_EQ(root.count("GetJobHeader"), 1u);
    EXPECT_EQ(root.count("SetPageInfo"), 3u);
    EXPECT_EQ(root.count("GetPageEnd"), 3u);
    EXPECT_EQ(root.count("GetJobEnd"), 1u);
    // Portrait bands run down the page, from y 0 to 1504. Landscape bands run from right to left
    // in steps of 1008, so 992 is followed by 992 - 1008 = -16, left of the page. The page index
    // keeps counting across the reset.
    const std::vector<std::pair<int, EngPoint>> expected = {{0, {0, 0}},   {0, {0, 1504}}, {1, {992, 0}},
                                                            {1, {-16, 0}}, {2, {992, 0}},  {2, {-16, 0}}};
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].first, expected[i].first) << i;
        EXPECT_EQ(seen[i].second.x, expected[i].second.x) << i;
        EXPECT_EQ(seen[i].second.y, expected[i].second.y) << i;
    }
    std::string port = root.port_contents().value_or("");
    std::size_t page_ends = 0;
    // Counts the page ends in the delivered bytes as well, so the result does not rest on the
    // recorder alone.
    for (auto at = port.find("PAGE END"); at != std::string::npos; at = port.find("PAGE END", at + 1)) ++page_ends;
    EXPECT_EQ(page_ends, 3u);
}

}  // namespace
