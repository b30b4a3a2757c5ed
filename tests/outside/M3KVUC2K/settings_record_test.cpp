// The core's settings record: the model's defaults widened into it, and the saved
// settings read back only when they are a whole record of this layout.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "host/modules.h"
#include "settings_sheet.h"
#include "spooler/spooler.h"
#include "support/temp_root.h"

namespace {

TEST(ModelDefaults, TakeEveryPrivateFieldFromItsDefault) {
    m3test::TempRoot root;
    root.install_page_path();
    host::ModuleHandle spec = host::load_module(u"M3KVSPEC.DLL");
    ASSERT_NE(spec, nullptr);
    auto dm = uc2k::model_defaults(spec);
    // The module goes before any field is checked, so the record has to hold its own values and
    // may not lean on the module's memory.
    host::free_module(spec);
    ASSERT_TRUE(dm);
    // The shipped model's defaults, each field at its own offset.
    EXPECT_EQ(dm->Public.dmSize, 220);
    // With the public size of 220 this makes 476 bytes, the length that a saved record must have
    // below.
    EXPECT_EQ(dm->Public.dmDriverExtra, 256);
    EXPECT_EQ(dm->Public.dmPaperSize, 43);
    EXPECT_EQ(dm->Private.PrintKind, 1);
    EXPECT_EQ(dm->Private.Compress, 1);
    EXPECT_EQ(dm->Private.OutputPaperSize, 43);
    EXPECT_EQ(dm->Private.ScaleTo, 100);
    EXPECT_EQ(dm->Private.Align, 4);
    EXPECT_EQ(dm->Private.AspectRatio, 1);
    EXPECT_EQ(dm->Private.Frame, 0);
    EXPECT_EQ(dm->Private.Resolution, 300);
    EXPECT_EQ(dm->Private.PreviewPage, 0);
    EXPECT_EQ(dm->Private.Image.IP_VividTone, 1);
    EXPECT_EQ(dm->Private.Image.IP_Brightness, 0);
    const std::uint8_t zeros[12] = {};
    EXPECT_EQ(std::memcmp(dm->Private.Reserved88, zeros, sizeof zeros), 0);
}

// The function receives a valid record and returns what is to be stored, so a case can alter the
// record, change its length or ignore it altogether.
struct SavedCase {
    const char* name;
    std::function<spooler::PrinterData(m3::DriverDevmode)> value;
    bool accepted;
};

// The test framework prints a parameter through this operator; without it a failing case would
// show up as raw bytes instead of its name.
std::ostream& operator<<(std::ostream& out, const SavedCase& c) { return out << c.name; }

class SavedSettings : public ::testing::TestWithParam<SavedCase> {};

TEST_P(SavedSettings, AreReadOnlyWhenWhole) {
    m3test::TempRoot root;
    // The printer has to be known to the spooler before it can be opened and given data.
    root.write_file("C/WINDOWS/system32/spool", "printers.ini", "[Printer M3 Photo]\nPort = FILE:\nDriver = D\n");
    m3::DriverDevmode dm{};
    dm.Public.dmSize = 220;
    dm.Public.dmDriverExtra = 256;
    // A recognisable value, to show that an accepted record comes back with its contents and not
    // merely as present.
    dm.Public.dmCopies = 3;
    const auto handle = spooler::open_printer(u"M3 Photo");
    ASSERT_NE(handle, spooler::PrinterHandle::None);
    ASSERT_TRUE(spooler::set_printer_data(handle, uc2k::kSettingsValue, GetParam().value(dm)));
    spooler::close_printer(handle);
    auto read = uc2k::saved_settings(u"M3 Photo");
    EXPECT_EQ(read.has_value(), GetParam().accepted);
    if (read) {
        EXPECT_EQ(read->Public.dmCopies, 3);
    }
}

// A smaller size cuts the record and a larger one pads it with zeros. The min keeps the copy
// inside both the record and the buffer.
spooler::PrinterData bytes_of(const m3::DriverDevmode& dm, std::size_t size) {
    std::vector<std::uint8_t> b(size, 0);
    std::memcpy(b.data(), &dm, std::min(size, sizeof dm));
    return spooler::binary_data(b);
}

// 475 and 477 lie one byte either side of the whole record. The two cases with altered size fields
// keep the right length of 476, so they fail only if those fields are checked as well.
const SavedCase kSavedCases[] = {
    {"whole_record", [](m3::DriverDevmode dm) { return bytes_of(dm, 476); }, true},
    {"short_record", [](m3::DriverDevmode dm) { return bytes_of(dm, 475); }, false},
    {"long_record", [](m3::DriverDevmode dm) { return bytes_of(dm, 477); }, false},
    {"another_public_size",
     [](m3::DriverDevmode dm) {
         dm.Public.dmSize = 156;
         return bytes_of(dm, 476);
     },
     false},
    {"another_private_size",
     [](m3::DriverDevmode dm) {
         dm.Public.dmDriverExtra = 100;
         return bytes_of(dm, 476);
     },
     false},
    {"not_binary", [](m3::DriverDevmode) { return spooler::dword_data(7); }, false},
};
// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Values, SavedSettings, ::testing::ValuesIn(kSavedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SavedSettings, NoneForAPrinterTheSpoolerDoesNotKnow) {
    m3test::TempRoot root;
    EXPECT_FALSE(uc2k::saved_settings(u"Nowhere"));
}

}  // namespace
