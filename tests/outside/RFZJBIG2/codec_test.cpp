// The codec module on its own: what it writes is a standard T.82 image that jbigkit's
// decoder and its jbgtopbm tool read back to the rows that went in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "band_fixture.h"
#include "bandconv/codec_record.h"
#include "host/modules.h"
#include "support/temp_root.h"

namespace {

using namespace bandconv;

struct Collected {
    std::vector<std::uint8_t> bytes;
    std::size_t flushes = 0;
};

// The coder calls this when it wants its output taken away. The record's plane_state leads back to
// the collecting object. The count must return to 0, or the same bytes would be appended again the
// next time.
void collect(CodecRecord* r) {
    auto* out = static_cast<Collected*>(r->plane_state);
    out->bytes.insert(out->bytes.end(), r->output_buffer, r->output_buffer + r->output_count);
    ++out->flushes;
    r->output_count = 0;
}

// A record set up the way the band conversion library sets it up.
class Coder {
public:
    // One buffer takes the output and three serve as work space. The record keeps raw pointers to
    // them and to out_, so a Coder must not be copied or moved once built: the new record would
    // still point into the old object.
    Coder(std::uint32_t width, std::uint32_t height) : buffers_(4, std::vector<std::uint8_t>(kCodecBufferBytes)) {
        record_.parameter_a = kParameterA;
        record_.output_buffer = buffers_[0].data();
        record_.output_size = kCodecBufferBytes;
        record_.image_width = width;
        record_.image_height = height;
        for (int i = 0; i < 3; ++i) record_.work[i] = buffers_[static_cast<std::size_t>(i) + 1].data();
        record_.parameter_b = kParameterB;
        record_.parameter_c = kParameterC;
        record_.flush = collect;
        record_.callback_buffer = record_.output_buffer;
        record_.plane_state = &out_;
    }
    // Passes the next rows of the image. The record is kept between calls, so several calls
    // continue one image.
    std::int32_t encode(CodecEntry entry, const std::uint8_t* rows, std::uint32_t count) {
        record_.input = rows;
        // Read from the record at each call, so a test that alters image_width beforehand alters
        // this too.
        record_.input_width = static_cast<std::uint16_t>(record_.image_width);
        record_.input_rows = static_cast<std::uint16_t>(count);
        const std::int32_t status = entry(&record_);
        // Bytes still in the output buffer when a call finishes have not gone through the flush
        // routine, so they are collected here. Every successful call reports finished, not just
        // the one that completes the image.
        if (status == kCodecFinished) collect(&record_);
        return status;
    }
    CodecRecord& record() { return record_; }
    const Collected& out() const { return out_; }

private:
    std::vector<std::vector<std::uint8_t>> buffers_;
    CodecRecord record_{};
    Collected out_;
};

class CodecModule : public testing::Test {
protected:
    void SetUp() override {
        root_.install_module("RFZJBIG2.DLL");
        module_ = host::load_module(u"RFZJBIG2.DLL");
        ASSERT_NE(module_, nullptr);
        entry_ = host::find_export_as<CodecEntry>(module_, kCodecEntryName);
        ASSERT_NE(entry_, nullptr);
    }
    void TearDown() override { host::free_module(module_); }

    m3test::TempRoot root_;
    host::ModuleHandle module_ = nullptr;
    CodecEntry entry_ = nullptr;
};

// The fixed seed makes the picture repeatable. Rows go in groups of 17 and the middle one of every
// three groups stays blank, for example rows 17 to 33 and 68 to 84; elsewhere about a third of the
// pixels are set.
bandtest::Plane random_plane(std::int32_t width, std::int32_t height, std::uint32_t seed) {
    bandtest::Plane p(width, height);
    std::mt19937 random(seed);
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x)
            if ((y / 17) % 3 != 1 && random() % 3 == 0) p.set(x, y);  // blank stripes of rows too
    return p;
}

struct SplitCase {
    std::int32_t width, height;
    std::vector<std::uint32_t> calls;  // rows per call, summing to the height
};

class RowSplits : public CodecModule, public testing::WithParamInterface<SplitCase> {};

// Feeds one image in pieces and expects a single stream that decodes to the whole plane, however
// the rows were divided.
TEST_P(RowSplits, DecodeToTheRowsEncoded) {
    const SplitCase& c = GetParam();
    const bandtest::Plane plane = random_plane(c.width, c.height, static_cast<std::uint32_t>(c.width));
    Coder coder(static_cast<std::uint32_t>(c.width), static_cast<std::uint32_t>(c.height));
    std::uint32_t done = 0;
    for (std::uint32_t rows : c.calls) {
        // Each call starts where the last one ended, at the number of rows done times the bytes in
        // a row.
        ASSERT_EQ(coder.encode(entry_, plane.bits.data() + done * plane.row_bytes(), rows), kCodecFinished);
        done += rows;
    }
    const std::vector<std::uint8_t>& stream = coder.out().bytes;
    // The header takes 20 bytes, so a shorter stream must stop the test before the indexing below.
    ASSERT_GE(stream.size(), 20u);
    // The standard header: one plane, no resolution reduction, sizes big-endian, the
    // record's stripe rows.
    const auto be32 = [&](std::size_t at) {
        // The first byte is widened to unsigned before the shift; as a plain int, a value of 0x80
        // or more would not fit when moved up by 24 bits.
        return static_cast<std::uint32_t>(stream[at]) << 24 | stream[at + 1] << 16 | stream[at + 2] << 8 | stream[at + 3];
    };
    EXPECT_EQ(stream[0], 0);  // DL
    EXPECT_EQ(stream[1], 0);  // D
    EXPECT_EQ(stream[2], 1);  // P
    EXPECT_EQ(be32(4), static_cast<std::uint32_t>(c.width));
    EXPECT_EQ(be32(8), static_cast<std::uint32_t>(c.height));
    EXPECT_EQ(be32(12), kParameterC);
    const auto decoded = bandtest::decode_jbig(stream);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, plane);
}

// Widths 1 and 13 leave a part-filled last byte, and 16384 is the widest image accepted. The calls
// 1, 1, 5, 128 and 165 add up to 300 rows.
INSTANTIATE_TEST_SUITE_P(Calls, RowSplits,
                         testing::Values(SplitCase{64, 40, {40}}, SplitCase{13, 300, {1, 1, 5, 128, 165}},
                                         SplitCase{2480, 200, {100, 100}}, SplitCase{1, 1, {1}},
                                         SplitCase{16384, 3, {2, 1}}));

TEST_F(CodecModule, JbgtopbmReadsTheStream) {
    const bandtest::Plane plane = random_plane(77, 90, 5);
    Coder coder(77, 90);
    ASSERT_EQ(coder.encode(entry_, plane.bits.data(), 90), kCodecFinished);
    const std::filesystem::path jbg = root_.path() / "plane.jbg", pbm = root_.path() / "plane.pbm";
    // The stream object is a temporary that closes the file at the end of this statement, so the
    // tool finds it complete.
    std::ofstream(jbg, std::ios::binary).write(reinterpret_cast<const char*>(coder.out().bytes.data()),
                                                static_cast<std::streamsize>(coder.out().bytes.size()));
    const std::string command = std::string(M3_TEST_JBGTOPBM) + " " + jbg.string() + " " + pbm.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(pbm, std::ios::binary);
    std::string magic;
    int width = 0, height = 0;
    in >> magic >> width >> height;
    // Exactly one whitespace byte stands between the height and the binary rows. Left unread, it
    // would shift every following byte by one.
    in.get();
    EXPECT_EQ(magic, "P4");
    EXPECT_EQ(width, 77);
    EXPECT_EQ(height, 90);
    // A P4 row of 77 pixels takes 10 bytes with 3 spare bits at the end; comparing directly relies
    // on the plane being packed the same way.
    std::vector<std::uint8_t> bits(plane.bits.size());
    in.read(reinterpret_cast<char*>(bits.data()), static_cast<std::streamsize>(bits.size()));
    EXPECT_EQ(bits, plane.bits);
}

TEST_F(CodecModule, RefusesRecordsItCannotHonour) {
    // Enough for the longest row passed here: 16385 pixels need 2049 bytes.
    const std::vector<std::uint8_t> rows(4096);
    struct Case {
        const char* what;
        void (*spoil)(CodecRecord&);
    };
    const Case cases[] = {
        {"parameter word A", [](CodecRecord& r) { r.parameter_a = 1; }},
        {"parameter word B", [](CodecRecord& r) { r.parameter_b = 0; }},
        {"no stripe rows", [](CodecRecord& r) { r.parameter_c = 0; }},
        {"no flush routine", [](CodecRecord& r) { r.flush = nullptr; }},
        {"no work buffer", [](CodecRecord& r) { r.work[2] = nullptr; }},
        {"wider than the work buffers", [](CodecRecord& r) { r.image_width = 16385; }},
        {"zero height", [](CodecRecord& r) { r.image_height = 0; }},
    };
    for (const Case& c : cases) {
        // A new record for every case, with one field spoiled before the call, so a refusal can
        // only be due to that field.
        Coder coder(64, 4);
        c.spoil(coder.record());
        EXPECT_EQ(coder.encode(entry_, rows.data(), 1), kCodecParameterError) << c.what;
    }
    // One coder goes through all three calls. The refused call with five rows must leave the image
    // untouched, since four rows then complete it; only after that does a further row give the
    // stop status.
    Coder coder(64, 4);
    EXPECT_EQ(coder.encode(entry_, rows.data(), 5), kCodecParameterError) << "more rows than the image";
    EXPECT_EQ(coder.encode(entry_, rows.data(), 4), kCodecFinished);
    EXPECT_EQ(coder.encode(entry_, rows.data(), 1), kCodecStop) << "the image is complete";
    EXPECT_EQ(entry_(nullptr), kCodecParameterError);
}

}  // namespace
