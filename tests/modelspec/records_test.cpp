/*
 * Checks the record queries by byte offset instead of by member name, so a field that moves or
 * changes its width is noticed even though the code still compiles. A case pairs a record with a
 * short model text: store_of turns the text into a store, ask runs the query on a prefilled
 * buffer, and field reads one number back from the bytes. The same path also serves a store
 * without sections and a null store, where the query fails but still writes defaults. Separate
 * tests cover text fields, bytes that must stay untouched and null buffers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "modelspec/spec_queries.h"
#include "store_fixture.h"

namespace {

using namespace m3;
using m3::spec::SpecStore;
using m3test::store_of;

// Every record query, by the record it fills, on raw bytes (prefilled by the caller).
enum class Record { Devmode, Driver, Gui, Capability, DeviceCounts, Gdi16, Gdi32 };

// Hides the record type, so that one loop or one parameterized test can run queries of different
// types. The size is that of exactly one record.
struct RecordQuery {
    std::size_t size;
    std::function<int(const SpecStore*, void*)> query;
};

// In each case the size and the cast must name the same type; a size too small for the cast would
// let the query write past the buffer made in ask().
RecordQuery query_of(Record r) {
    switch (r) {
        case Record::Devmode:
            return {sizeof(DevmodeSetting), [](auto s, void* b) { return spec::get_devmode_setting(s, static_cast<DevmodeSetting*>(b)); }};
        case Record::Driver:
            return {sizeof(DriverSetting), [](auto s, void* b) { return spec::get_driver_setting(s, static_cast<DriverSetting*>(b)); }};
        case Record::Gui:
            return {sizeof(GUISetting), [](auto s, void* b) { return spec::get_gui_setting(s, static_cast<GUISetting*>(b)); }};
        case Record::Capability:
            return {sizeof(DeviceCapability), [](auto s, void* b) { return spec::get_device_capability(s, static_cast<DeviceCapability*>(b)); }};
        case Record::DeviceCounts:
            return {sizeof(DeviceSetting), [](auto s, void* b) { return spec::get_device_setting(s, static_cast<DeviceSetting*>(b)); }};
        case Record::Gdi16:
            return {sizeof(GDIDefault16), [](auto s, void* b) { return spec::get_gdi_default16(s, static_cast<GDIDefault16*>(b)); }};
        case Record::Gdi32:
            return {sizeof(GDIDefault32), [](auto s, void* b) { return spec::get_gdi_default32(s, static_cast<GDIDefault32*>(b)); }};
    }
    // Reached only with a value outside the enum. The query is then empty, and calling it throws
    // std::bad_function_call.
    return {};
}

// Keeps the result code and the bytes side by side, because a failing query may still have written
// its record.
struct Answer {
    int result;
    std::vector<std::uint8_t> bytes;
};

// The fill shows which bytes the query wrote: a 16-bit field left alone reads as 0xEEEE, or -4370
// when signed, which no case expects. Tests about untouched bytes pass 0xFF instead.
Answer ask(Record r, const SpecStore* store, std::uint8_t fill = 0xEE) {
    RecordQuery q = query_of(r);
    Answer a{0, std::vector<std::uint8_t>(q.size, fill)};
    a.result = q.query(store, a.bytes.data());
    return a;
}

// Copies the bytes out with memcpy, so the offset needs no alignment. The sign of the width
// selects the type: the bytes of 0xFFFC read as -4 with width 2 and as 65532 with width -2. The
// caller must keep offset plus width inside the record.
std::int64_t field(const std::vector<std::uint8_t>& bytes, std::size_t offset, int width) {
    switch (width) {
        case 2: { std::int16_t v; std::memcpy(&v, &bytes[offset], 2); return v; }
        case -2: { std::uint16_t v; std::memcpy(&v, &bytes[offset], 2); return v; }
        case 4: { std::int32_t v; std::memcpy(&v, &bytes[offset], 4); return v; }
        // Takes -4, and also a width that none of the cases above names.
        default: { std::uint32_t v; std::memcpy(&v, &bytes[offset], 4); return v; }
    }
}

// One field of one record after reading a small file. Width 2/4 signed, -2/-4 unsigned.
struct FieldCase {
    // Printed when a check fails, since the generated test name carries only an index.
    const char* what;
    Record record;
    const char* text;
    std::size_t offset;
    int width;
    // 64 bits wide, so it holds signed and unsigned 32-bit values alike without a change of sign.
    std::int64_t expected;
};

class RecordFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(RecordFieldTest, ReadsTheField) {
    const FieldCase& c = GetParam();
    const SpecStore store = store_of(c.text);
    const Answer a = ask(c.record, &store);
    // The query succeeds even if the text lacks the key or holds a value that is no number; the
    // field then shows the default or 0.
    EXPECT_EQ(a.result, 0) << c.what;
    EXPECT_EQ(field(a.bytes, c.offset, c.width), c.expected) << c.what;
}

// Decimal and hexadecimal keys treat bad input differently: Scale=big stores 0, but Compress=7
// without 0x leaves the default 1. Wide values are cut in different ways too. Copies=65538 is
// 0x10002, whose low 16 bits are 2, while 0x123456789 is read only up to its eighth digit and
// gives 0x12345678. JobSignature=-70000 would not fit 16 bits, so it proves the width of that
// field.
INSTANTIATE_TEST_SUITE_P(
    Devmode, RecordFieldTest,
    ::testing::Values(
        FieldCase{"section and key names ignore case", Record::Devmode, "[defaultdevmode]\norientation=2\n", 4, 2, 2},
        FieldCase{"a 16-bit field keeps the low bits", Record::Devmode, "[DefaultDevmode]\nCopies=65538\n", 14, 2, 2},
        FieldCase{"negative quality codes", Record::Devmode, "[DefaultDevmode]\nPrintQuality=-4\n", 18, 2, -4},
        FieldCase{"a 32-bit hexadecimal field", Record::Devmode, "[DefaultDevmode]\nFields=0x00000001\n", 0, -4, 1},
        FieldCase{"a 16-bit hexadecimal field", Record::Devmode, "[DefaultPrivateDevmode]\nUseEMF=0x1\n", 78, -2, 1},
        FieldCase{"hexadecimal digits past the eighth are ignored", Record::Devmode,
                  "[DefaultPrivateDevmode]\nFlags=0x123456789\n", 48, -4, 0x12345678},
        FieldCase{"a hexadecimal key without 0x keeps its default", Record::Devmode,
                  "[DefaultPrivateDevmode]\nCompress=7\n", 82, -2, 1},
        FieldCase{"blanks around the equals sign match nothing", Record::Devmode,
                  "[DefaultDevmode]\nOrientation = 2\n", 4, 2, 1},
        FieldCase{"the first of a repeated key decides", Record::Devmode,
                  "[DefaultDevmode]\nCopies=3\nCopies=4\n", 14, 2, 3},
        FieldCase{"a key only counts in its own block's section", Record::Devmode,
                  "[DefaultPrivateDevmode]\nOrientation=2\n", 4, 2, 1},
        FieldCase{"private keys are read from the private section", Record::Devmode,
                  "[DefaultPrivateDevmode]\nOutputPaperSize=43\nCA_ColorPlane=3\n", 166, 2, 3},
        FieldCase{"a value that is no number stores 0", Record::Devmode, "[DefaultDevmode]\nScale=big\n", 12, 2, 0},
        FieldCase{"the 32-bit decimal field", Record::Devmode, "[DefaultPrivateDevmode]\nJobSignature=-70000\n", 68, 4,
                  -70000},
        FieldCase{"an empty private section keeps the defaults", Record::Devmode, "[DefaultPrivateDevmode]\n", 114, 2,
                  300}));

// DriverVersion=0x12345 has fewer than nine digits, so all of them are read and the 16-bit field
// then keeps 0x2345. The case that names only PrinterID shows that other keys hold their defaults,
// here 300 at offset 650. For the GUI switches that default is 0.
INSTANTIATE_TEST_SUITE_P(
    Identity, RecordFieldTest,
    ::testing::Values(
        FieldCase{"large copy limits are kept", Record::Driver, "[DriverSetting]\nMaxCopies=999\n", 648, 2, 999},
        FieldCase{"driver version is hexadecimal", Record::Driver, "[DriverSetting]\nDriverVersion=0x0500\n", 644, -2,
                  0x0500},
        FieldCase{"five hexadecimal digits keep the low 16 bits", Record::Driver,
                  "[DriverSetting]\nDriverVersion=0x12345\n", 644, -2, 0x2345},
        FieldCase{"unnamed keys keep their defaults", Record::Driver, "[DriverSetting]\nPrinterID=M3\n", 650, 2, 300},
        FieldCase{"the last field of the record", Record::Driver, "[DriverSetting]\nDefaultInchMM=1\n", 652, 2, 1},
        FieldCase{"a switch that is not named is 0", Record::Gui, "[GUISetting]\nShowPropertySetup=1\n", 6, 2, 0},
        FieldCase{"the last switch", Record::Gui, "[GUISetting]\nShowUtilityHomePage=2\n", 60, 2, 2}));

// Points and chromaticities spread one comma-separated value over neighbouring fields:
// Red=6400,3300,7 lands at offsets 108, 112 and 116. A missing number leaves 0, as with TwpVpt=7.
// Whether 0x is understood depends on the key: Clip=0x10 gives 16, but Text=0x10 is read as
// decimal, stops at the x and gives 0. Version is not taken from the file at all, so Version=5
// leaves 0x0401.
INSTANTIATE_TEST_SUITE_P(
    GraphicsEngine, RecordFieldTest,
    ::testing::Values(
        FieldCase{"an empty section keeps the version", Record::Gdi32, "[GDIDefault32]\n", 0, -4, 0x401},
        FieldCase{"and the technology", Record::Gdi32, "[GDIDefault32]\n", 4, -4, 2},
        FieldCase{"no key changes the version", Record::Gdi16, "[GDIDefault16]\nVersion=5\n", 0, -2, 0x0401},
        FieldCase{"a point's x", Record::Gdi16, "[GDIDefault16]\nMLoWin=100,-100\n", 48, 2, 100},
        FieldCase{"a point's y", Record::Gdi16, "[GDIDefault16]\nMLoWin=100,-100\n", 50, 2, -100},
        FieldCase{"a point with one number leaves y 0", Record::Gdi16, "[GDIDefault16]\nTwpVpt=7\n", 86, 2, 0},
        FieldCase{"decimal stops at the x", Record::Gdi16, "[GDIDefault16]\nText=0x10\n", 34, 2, 0},
        FieldCase{"Clip is hexadecimal", Record::Gdi16, "[GDIDefault16]\nClip=0x10\n", 36, -2, 0x10},
        FieldCase{"the last 16-bit field", Record::Gdi16, "[GDIDefault16]\nColorRes=24\n", 108, 2, 24},
        FieldCase{"chromaticity x", Record::Gdi32, "[GDIDefault32]\nRed=6400,3300,0\n", 108, 4, 6400},
        FieldCase{"chromaticity y", Record::Gdi32, "[GDIDefault32]\nRed=6400,3300,7\n", 112, 4, 3300},
        FieldCase{"chromaticity luminance", Record::Gdi32, "[GDIDefault32]\nRed=6400,3300,7\n", 116, 4, 7},
        FieldCase{"a 32-bit point", Record::Gdi32, "[GDIDefault32]\nPhysSize=1181,1748\n", 100, 4, 1748},
        FieldCase{"TextCaps is hexadecimal", Record::Gdi32, "[GDIDefault32]\nTextCaps=0x1F\n", 48, -4, 0x1F},
        FieldCase{"flags fields are decimal", Record::Gdi32, "[GDIDefault32]\nHTFlags=0x2\n", 244, 4, 0},
        FieldCase{"the fields after the pattern references", Record::Gdi32,
                  "[GDIDefault32]\nPhysicalPixelGamma=9\n", 300, 4, 9}));

// Counts are passed on as written, even -1, and are not compared with the number of listed
// entries. The reference at offset 16 is 0 although A.DLL is listed, so a caller cannot reach the
// list through this record. The quality count comes from the DeviceInfo section, not from
// DeviceCapabilities.
INSTANTIATE_TEST_SUITE_P(
    Capabilities, RecordFieldTest,
    ::testing::Values(
        FieldCase{"orientation defaults to 90", Record::Capability, "[DeviceCapabilities]\nCopies=5\n", 6, 2, 90},
        FieldCase{"copies", Record::Capability, "[DeviceCapabilities]\nCopies=5\n", 0, 2, 5},
        FieldCase{"a negative count is reported", Record::Capability, "[DeviceCapabilities]\nPapersNum=-1\n", 28, 2, -1},
        FieldCase{"the list reference goes out as 0", Record::Capability,
                  "[DeviceCapabilities]\nFiledePendenciesNum=1\nFiledePendencies01=A.DLL\n", 16, -4, 0},
        FieldCase{"the dependent files count", Record::Capability,
                  "[DeviceCapabilities]\nFiledePendenciesNum=1\nFiledePendencies01=A.DLL\n", 12, 2, 1},
        FieldCase{"the last count", Record::Capability, "[DeviceCapabilities]\nDataTypeNum=2\n", 80, 2, 2},
        FieldCase{"the quality count", Record::DeviceCounts, "[DeviceInfo]\nQualityInfoNum=4\n", 24, 2, 4}));

// Without a model file every record query fails but writes the built-in defaults.
struct DefaultsCase {
    Record record;
    // Every non-zero byte range of the default record: offset, width, value.
    std::vector<std::tuple<std::size_t, int, std::int64_t>> non_zero;
};

// Only for records that are written in full. The capability and device count queries leave some
// bytes alone, which the check for zero bytes would reject, so they have tests of their own
// further down.
class RecordDefaultsTest : public ::testing::TestWithParam<DefaultsCase> {};

// Works in two passes: first the listed fields are compared and their bytes marked, then each
// unmarked byte must be 0. The entry {644, -2, 0x0400} marks bytes 644 and 645. An empty list, as
// for the GUI record, demands a record of zeros only.
void expect_defaults(const DefaultsCase& c, const Answer& a) {
    std::vector<bool> covered(a.bytes.size(), false);
    for (const auto& [offset, width, value] : c.non_zero) {
        EXPECT_EQ(field(a.bytes, offset, width), value) << "offset " << offset;
        // The width is negative for unsigned fields, so its absolute value gives the number of
        // bytes.
        for (std::size_t i = 0; i < static_cast<std::size_t>(std::abs(width)); ++i) {
            covered[offset + i] = true;
        }
    }
    for (std::size_t i = 0; i < a.bytes.size(); ++i) {
        if (!covered[i]) {
            EXPECT_EQ(a.bytes[i], 0) << "byte " << i;
        }
    }
}

// A caller that ignores the -1 still finds a fully initialized record, not leftovers of its own
// buffer.
TEST_P(RecordDefaultsTest, NoStoreWritesTheDefaultsAndFails) {
    const Answer a = ask(GetParam().record, nullptr);
    EXPECT_EQ(a.result, -1);
    expect_defaults(GetParam(), a);
}

TEST_P(RecordDefaultsTest, AStoreWithoutSectionsWritesTheDefaultsAndSucceeds) {
    // A single line feed gives a store with no sections. The bytes must match those for a null
    // store; only the result differs.
    const SpecStore store = store_of("\n");
    const Answer a = ask(GetParam().record, &store);
    EXPECT_EQ(a.result, 0);
    expect_defaults(GetParam(), a);
}

// A new default that is not zero needs an entry here, or the check of the unmarked bytes fails.
INSTANTIATE_TEST_SUITE_P(
    Records, RecordDefaultsTest,
    ::testing::Values(
        DefaultsCase{Record::Devmode,
                     {{4, 2, 1},     // Orientation portrait
                      {12, 2, 100},  // Scale
                      {14, 2, 1},    // Copies
                      {16, 2, 7},    // DefaultSource automatic
                      {18, 2, 300},  // PrintQuality
                      {20, 2, 2},    // Color
                      {22, 2, 1},    // Duplex simplex
                      {24, 2, 300},  // YResolution
                      {26, 2, 1},    // TTOption
                      {30, 2, 300},  // LogPixels
                      {32, 2, 1},    // ICMMethod
                      {34, 2, 2},    // ICMIntent
                      {36, 2, 1},    // MediaType
                      {38, 2, 1},    // DitherType
                      {40, -4, 0x444C5050},  // PrivDATA "PPLD"
                      {74, 2, 1},    // PrintKind
                      {82, -2, 1},   // Compress
                      {84, 2, 258},  // OutputPaperSize
                      {104, 2, 100},  // ScaleTo
                      {106, 2, 4},    // Align
                      {114, 2, 300},  // PageOrder (and Resolution 0)
                      {124, 2, 1},    // IP_VividTone
                      {166, 2, 1}}},  // CA_ColorPlane
        DefaultsCase{Record::Driver,
                     {{644, -2, 0x0400}, {646, 2, 1}, {648, 2, 99}, {650, 2, 300}, {652, 2, 255}}},
        DefaultsCase{Record::Gui, {}},
        DefaultsCase{Record::Gdi16, {{0, -2, 0x0401}, {2, -2, 2}}},
        DefaultsCase{Record::Gdi32, {{0, -4, 0x401}, {4, -4, 2}}}));

// Stored low byte first, 0x444C5050 is 50 50 4C 44, which spells PPLD. The table above checks the
// number, this test the order of the bytes.
TEST(DevmodeSettingTest, PrivDataDefaultIsPpldInMemoryOrder) {
    DevmodeSetting record;
    spec::get_devmode_setting(nullptr, &record);
    EXPECT_EQ(std::memcmp(&record.Private.PrivDATA, "PPLD", 4), 0);
}

TEST(DriverSettingTest, TextFieldsAreCutToTheirCapacity) {
    // Both texts are longer than their fields. ModelName keeps 63 characters and LogFileName 255,
    // each followed by a terminating zero.
    const std::string name(70, 'm');
    const std::string log(300, 'l');
    const SpecStore store = store_of("[DriverSetting]\nModelName=" + name + "\nLogFileName=" + log + "\nPrinterID=M3\n");
    DriverSetting record;
    // With this fill, a missing terminator or an absent text left unwritten would show up as 0xEE
    // bytes.
    std::memset(&record, 0xEE, sizeof record);
    ASSERT_EQ(spec::get_driver_setting(&store, &record), 0);
    EXPECT_EQ(std::string(record.ModelName), name.substr(0, 63));
    EXPECT_EQ(std::string(record.LogFileName), log.substr(0, 255));
    EXPECT_EQ(std::string(record.PrinterID), "M3");
    EXPECT_EQ(record.VersionInfo[0], '\0');  // absent text: empty
    EXPECT_EQ(record.PrinterID[2], '\0');
    // The rest of the field is cleared as well, not just the byte that ends the text.
    EXPECT_EQ(record.PrinterID[63], '\0');
}

TEST(DeviceCapabilityTest, LeavesTheGapsAlone) {
    const SpecStore store = store_of(
        "[DeviceCapabilities]\nFiledePendenciesNum=1\nFiledePendencies01=A.DLL\nPapersNum=1\nPapers01=9\n");
    // With 0xFF as the fill, a byte left alone cannot be mistaken for a written 0.
    const Answer a = ask(Record::Capability, &store, 0xFF);
    ASSERT_EQ(a.result, 0);
    // Most of these are the two bytes between a 16-bit count and the 4-byte reference after it:
    // the count at 12, the gap at 14 and 15, the reference at 16.
    for (std::size_t gap : {10, 14, 22, 30, 38, 46, 58, 66, 74, 82}) {
        EXPECT_EQ(a.bytes[gap], 0xFF) << "gap " << gap;
        EXPECT_EQ(a.bytes[gap + 1], 0xFF) << "gap " << gap;
    }
    // References are actively set to 0, even for the two lists that have entries in this file;
    // untouched they would read 0xFFFFFFFF.
    for (std::size_t ref : {16, 24, 32, 40, 48, 60, 68, 76, 84}) {
        EXPECT_EQ(field(a.bytes, ref, -4), 0) << "reference " << ref;
    }
    // Neither key is in the text, so both fields show their default of 1.
    EXPECT_EQ(field(a.bytes, 52, 2), 1);  // ColorDevice
    EXPECT_EQ(field(a.bytes, 54, 2), 1);  // EMFCompliant
}

TEST(DeviceSettingTest, WritesOnlyTheFourCounts) {
    const SpecStore store = store_of(
        "[DeviceInfo]\nSrcPaperInfoNum=1\nOutputPaperInfoNum=2\nMediaKindInfoNum=3\nQualityInfoNum=4\n");
    const Answer a = ask(Record::DeviceCounts, &store, 0xFF);
    ASSERT_EQ(a.result, 0);
    EXPECT_EQ(field(a.bytes, 0, 2), 1);
    EXPECT_EQ(field(a.bytes, 8, 2), 2);
    EXPECT_EQ(field(a.bytes, 16, 2), 3);
    EXPECT_EQ(field(a.bytes, 24, 2), 4);
    for (std::size_t i = 0; i < a.bytes.size(); ++i) {
        // Each count takes the first two bytes of an eight-byte step, at 0, 8, 16 and 24. The
        // other six bytes belong to the caller, unlike the references in the capability record,
        // which are cleared.
        if (i % 8 >= 2) {
            EXPECT_EQ(a.bytes[i], 0xFF) << "byte " << i;
        }
    }
}

TEST(DeviceSettingTest, NoStoreWritesZeroCountsOnly) {
    const Answer a = ask(Record::DeviceCounts, nullptr, 0xFF);
    EXPECT_EQ(a.result, -1);
    for (std::size_t i = 0; i < a.bytes.size(); ++i) {
        // Failure changes the same bytes as success does: the counts become 0 and the rest keeps
        // the fill.
        EXPECT_EQ(a.bytes[i], i % 8 < 2 ? 0 : 0xFF) << "byte " << i;
    }
}

TEST(DeviceCapabilityTest, NoStoreWritesTheDefaults) {
    const Answer a = ask(Record::Capability, nullptr, 0xFF);
    EXPECT_EQ(a.result, -1);
    // This default is separate from the driver record's MaxCopies, which is 99.
    EXPECT_EQ(field(a.bytes, 0, 2), 999);
    EXPECT_EQ(field(a.bytes, 2, 2), 1);
    EXPECT_EQ(field(a.bytes, 4, 2), 1);
    EXPECT_EQ(field(a.bytes, 6, 2), 90);
    EXPECT_EQ(field(a.bytes, 8, 2), 0);
    EXPECT_EQ(field(a.bytes, 12, 2), 0);
    EXPECT_EQ(field(a.bytes, 16, -4), 0);
    // The gap stays untouched on the failing path too.
    EXPECT_EQ(a.bytes[10], 0xFF);
}

TEST(RecordQueryTest, ANullBufferFailsForEveryRecord) {
    const SpecStore store = store_of("[DriverSetting]\nPrinterID=M3\n");
    for (Record r : {Record::Devmode, Record::Driver, Record::Gui, Record::Capability, Record::DeviceCounts,
                     Record::Gdi16, Record::Gdi32}) {
        // The store is valid here, so the null buffer alone must cause the failure.
        EXPECT_EQ(query_of(r).query(&store, nullptr), -1);
    }
    // These two queries have no entry in the Record enum and are therefore called directly.
    EXPECT_EQ(spec::get_paper_setting(&store, nullptr), -1);
    EXPECT_EQ(spec::get_color_setting(&store, nullptr), -1);
}

}  // namespace
