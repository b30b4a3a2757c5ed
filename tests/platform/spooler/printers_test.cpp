// Printers, handles and printer data through the spooler, on the fixture printers.ini.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/last_error.h"
#include "spool_root.h"
#include "spooler/errors.h"
#include "spooler/spooler.h"

namespace {

using spooler::PrinterData;
using spooler::PrinterHandle;

// GoogleTest builds a new fixture object for each test, so root_ lays out a temporary root with
// the fixture printers.ini and resets the spooler before the test body runs. A test may rewrite or
// remove that file without the next one noticing.
class Printers : public ::testing::Test {
protected:
    m3test::SpoolRoot root_;
};

TEST_F(Printers, DescribesAConfiguredPrinterOpenedInAnyCase) {
    // The lookup ignores case, but the description gives the name as configured: asking for "m3
    // PHOTO" yields "M3 Photo".
    const PrinterHandle h = spooler::open_printer(u"m3 PHOTO");
    ASSERT_NE(h, PrinterHandle::None);
    const auto info = spooler::get_printer(h);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->printer_name, u"M3 Photo");
    EXPECT_EQ(info->port_name, u"C:\\output\\photo.prn");
    EXPECT_EQ(info->driver_name, u"M3 Photo Driver");
    EXPECT_EQ(info->print_processor, u"m3print");
    EXPECT_EQ(info->datatype, u"RAW");
    EXPECT_EQ(info->comment, u"On the desk");
    EXPECT_EQ(info->attributes, 0x240u);
    EXPECT_EQ(info->job_count, 0u);
    EXPECT_TRUE(spooler::close_printer(h));

    const auto all = spooler::enum_printers();
    // Must stop the test on a mismatch, because the lines below index the second entry.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].printer_name, u"Prompted");
    EXPECT_EQ(all[1].port_name, u"FILE:");
}

TEST_F(Printers, UnknownNamesFailCleanly) {
    // Near misses of "M3 Photo": a trailing space, a prefix and a backslash suffix. They show that
    // the whole name has to match, with no trimming and no partial match.
    for (const char16_t* name : {u"", u"Nobody", u"M3 Photo ", u"M3", u"M3 Photo\\x"}) {
        // Cleared on each pass, so that the code checked below comes from this name and not from
        // the one before.
        host::set_last_error(0);
        EXPECT_EQ(spooler::open_printer(name), PrinterHandle::None);
        EXPECT_EQ(host::last_error(), spooler::kErrorInvalidPrinterName);
    }
}

// Every call that takes a handle refuses one that is not (or no longer) open.
TEST_F(Printers, BadHandlesFailCleanly) {
    // This value was once valid. The server is opened after it is closed, so the checks below
    // would also notice if the spooler gave the same value to the very next open.
    const PrinterHandle closed = spooler::open_printer(u"M3 Photo");
    ASSERT_TRUE(spooler::close_printer(closed));
    const PrinterHandle server = spooler::open_print_server();
    const std::uint8_t byte = 0;

    using Call = std::function<bool(PrinterHandle)>;
    // Each entry reduces one call to "did it succeed", so that both loops can treat them alike;
    // the text names the failing call in the test output. A call added to the spooler that takes a
    // handle belongs in this table.
    const std::vector<std::pair<const char*, Call>> calls = {
        {"get_printer", [](PrinterHandle h) { return spooler::get_printer(h).has_value(); }},
        {"close_printer", [](PrinterHandle h) { return spooler::close_printer(h); }},
        {"start_doc", [](PrinterHandle h) { return spooler::start_doc_printer(h, {u"d"}) != 0; }},
        {"write", [&](PrinterHandle h) { return spooler::write_printer(h, std::span(&byte, 1)).has_value(); }},
        {"end_doc", [](PrinterHandle h) { return spooler::end_doc_printer(h); }},
        {"enum_jobs", [](PrinterHandle h) { return spooler::enum_jobs(h, 0, 10).has_value(); }},
        {"get_job", [](PrinterHandle h) { return spooler::get_job(h, 1).has_value(); }},
        {"set_job", [](PrinterHandle h) { return spooler::set_job(h, 1, spooler::JobCommand::Delete); }},
        {"set_attributes", [](PrinterHandle h) { return spooler::set_printer_attributes(h, 0); }},
        {"get_data", [](PrinterHandle h) { return spooler::get_printer_data(h, u"PriorMode").has_value(); }},
        {"set_data", [](PrinterHandle h) { return spooler::set_printer_data(h, u"X", spooler::dword_data(1)); }},
    };
    for (const auto& [name, call] : calls) {
        // Three kinds of bad handle: the null value, one that has been closed, and a number this
        // test never got from an open.
        for (const PrinterHandle h : {PrinterHandle::None, closed, static_cast<PrinterHandle>(0xBADBAD)}) {
            host::set_last_error(0);
            EXPECT_FALSE(call(h)) << name;
            EXPECT_EQ(host::last_error(), host::kErrorInvalidHandle) << name;
        }
    }
    // The print server has no printer, no jobs and no printer data but its own.
    for (const auto& [name, call] : calls) {
        // The three calls left out can succeed on a server handle. Closing would also end the
        // handle, and the calls after it in the table would then fail for the wrong reason.
        if (std::string(name) != "close_printer" && std::string(name) != "get_data" && std::string(name) != "set_data") {
            EXPECT_FALSE(call(server)) << name;
        }
    }
    // This one answers true for a closed handle, which is why it is not in the table, where
    // refusal means false.
    EXPECT_TRUE(spooler::job_aborted(closed));
    EXPECT_TRUE(spooler::close_printer(server));
}

TEST_F(Printers, FixtureDataIsRead) {
    const PrinterHandle h = spooler::open_printer(u"M3 Photo");
    EXPECT_EQ(spooler::get_printer_data(h, u"PriorMode"), (PrinterData{spooler::kDataBinary, {0}}));
    // Value names ignore case too: the tests read this value as "uniqueid" and as "UniqueID".
    const auto id = spooler::get_printer_data(h, u"uniqueid");
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(id->bytes.size(), 16u);
    EXPECT_EQ(id->bytes[15], 0xFF);
    EXPECT_EQ(spooler::data_as_string(*spooler::get_printer_data(h, u"Title")), u"Studio printer");

    host::set_last_error(0);
    // The handle is good and the value is absent, so the error is "file not found" and not
    // "invalid handle".
    EXPECT_FALSE(spooler::get_printer_data(h, u"CurDevHTInfo").has_value());
    EXPECT_EQ(host::last_error(), host::kErrorFileNotFound);
    spooler::close_printer(h);
}

// Each change is made through the first handle, then the spooler is reset so that its state in
// memory is gone. What the second handle reads must therefore have come from printers.ini.
TEST_F(Printers, DataSurvivesARestartOfTheSpooler) {
    PrinterHandle h = spooler::open_printer(u"M3 Photo");
    const PrinterData halftone = spooler::binary_data(m3test::pattern_bytes(132));
    // One byte longer than the 16-byte fixture value it replaces, and from another seed than the
    // halftone data, so a stale or swapped value cannot pass for it.
    const PrinterData unique = spooler::binary_data(m3test::pattern_bytes(17, 2));  // kept as given
    ASSERT_TRUE(spooler::set_printer_data(h, u"CurDevHTInfo", halftone));
    ASSERT_TRUE(spooler::set_printer_data(h, u"UNIQUEID", unique));  // replaces, keeps the name
    // A backslash and a line break are the hard cases for a file of "key = value" lines: written
    // raw, the break would split the entry in two. The same text has to come back after the reset.
    ASSERT_TRUE(spooler::set_printer_data(h, u"Note", spooler::string_data(u"a\\b\r\nc")));
    ASSERT_TRUE(spooler::delete_printer_data(h, u"priormode"));
    // The first call removed the value, so deleting it again reports failure.
    EXPECT_FALSE(spooler::delete_printer_data(h, u"priormode"));

    spooler::reset_spooler();
    EXPECT_FALSE(spooler::get_printer(h).has_value());  // handles end with the spooler
    h = spooler::open_printer(u"M3 Photo");
    EXPECT_EQ(spooler::get_printer_data(h, u"CurDevHTInfo"), halftone);
    EXPECT_EQ(spooler::get_printer_data(h, u"UniqueID"), unique);
    EXPECT_EQ(spooler::data_as_string(*spooler::get_printer_data(h, u"Note")), u"a\\b\r\nc");
    EXPECT_FALSE(spooler::get_printer_data(h, u"PriorMode").has_value());
    // An empty text means that printers.ini was parsed without complaint, so what the spooler
    // wrote is also something it can read.
    EXPECT_EQ(spooler::configuration_error(), "");
    spooler::close_printer(h);
}

TEST_F(Printers, DataThatCannotBeStoredIsRefused) {
    const PrinterHandle h = spooler::open_printer(u"M3 Photo");
    host::set_last_error(0);
    // The equals sign separates key and value in printers.ini, so a name containing one could not
    // be read back as the same name.
    EXPECT_FALSE(spooler::set_printer_data(h, u"a=b", spooler::dword_data(1)));
    EXPECT_EQ(host::last_error(), host::kErrorInvalidParameter);
    // 65537 bytes is one more than 64 KiB.
    EXPECT_FALSE(spooler::set_printer_data(h, u"Big", spooler::binary_data(std::vector<std::uint8_t>(65537))));
    // Forces printers.ini to be read again, which shows that the refused values left nothing
    // unreadable in it.
    spooler::reset_spooler();
    EXPECT_EQ(spooler::configuration_error(), "");
}

// When printers.ini cannot be rewritten the change is refused, not kept only in memory.
TEST_F(Printers, AChangeThatCannotBeSavedIsNotMade) {
    // Opened while the file is still in place, because finding the printer needs the
    // configuration.
    const PrinterHandle h = spooler::open_printer(u"M3 Photo");
    const auto ini = root_.host_path(spooler::printers_file());
    std::filesystem::remove(ini);
    std::filesystem::create_directories(ini / "in-the-way");  // no file can replace it
    EXPECT_FALSE(spooler::set_printer_data(h, u"PriorMode", spooler::binary_data(std::vector<std::uint8_t>{1})));
    // Still the fixture's single zero byte and not the 1 just refused. The delete and the
    // attribute change below are checked in the same way: the call fails, then the old value is
    // read back.
    EXPECT_EQ(spooler::get_printer_data(h, u"PriorMode"), (PrinterData{spooler::kDataBinary, {0}}));
    EXPECT_FALSE(spooler::delete_printer_data(h, u"Title"));
    EXPECT_TRUE(spooler::get_printer_data(h, u"Title").has_value());
    EXPECT_FALSE(spooler::set_printer_attributes(h, 0));
    EXPECT_EQ(spooler::get_printer(h)->attributes, 0x240u);
}

TEST_F(Printers, AttributesArePersisted) {
    PrinterHandle h = spooler::open_printer(u"M3 Photo");
    // Differs from the fixture's 0x240, so the check after the reset cannot pass on the old value.
    ASSERT_TRUE(spooler::set_printer_attributes(h, 0x640));
    spooler::reset_spooler();
    h = spooler::open_printer(u"M3 Photo");
    EXPECT_EQ(spooler::get_printer(h)->attributes, 0x640u);
}

TEST_F(Printers, PortsIncludeTheFilePortAndEveryPrintersPort) {
    root_.write_configuration(
        "[Ports]\nUSB001 = /dev/usb/lp0\n"
        "[Printer A]\nPort = usb001\nDriver = D\n"
        "[Printer B]\nPort = C:\\out\\b.prn\nDriver = D\n");
    // "FILE:" is listed although the configuration has no such port. Printer A's "usb001" is the
    // declared USB001 in another case, so it adds no second entry and the spelling from [Ports]
    // stands. Printer B's path is declared nowhere else and comes last.
    EXPECT_EQ(spooler::enum_ports(), (std::vector<std::u16string>{u"USB001", u"FILE:", u"C:\\out\\b.prn"}));
}

TEST_F(Printers, ServerNamesTheSpoolDirectory) {
    const PrinterHandle server = spooler::open_print_server();
    EXPECT_EQ(spooler::data_as_string(*spooler::get_printer_data(server, u"DefaultSpoolDirectory")),
              u"C:\\WINDOWS\\system32\\spool\\PRINTERS");
    // The job number is padded to five digits, so 7 becomes 00007. Five is a minimum and not a
    // limit: the six digits of 123456 are kept whole on the next line.
    EXPECT_EQ(spooler::job_file_path(7), u"C:\\WINDOWS\\system32\\spool\\PRINTERS\\00007.spl");
    EXPECT_EQ(spooler::job_file_path(123456), u"C:\\WINDOWS\\system32\\spool\\PRINTERS\\123456.spl");

    ASSERT_TRUE(spooler::set_printer_data(server, u"DefaultSpoolDirectory", spooler::string_data(u"D:\\Spool")));
    spooler::reset_spooler();
    EXPECT_EQ(spooler::default_spool_directory(), u"D:\\Spool");
    // The reset ended the earlier server handle, so a new one is opened. PriorMode belongs to a
    // printer, and the server does not answer for it.
    EXPECT_FALSE(spooler::get_printer_data(spooler::open_print_server(), u"PriorMode").has_value());
}

// A path that climbs out of the host root is refused wherever the spooler takes one.
TEST_F(Printers, SpoolDirectoryOutsideTheRootIsRefused) {
    const PrinterHandle server = spooler::open_print_server();
    // The first path climbs straight above the drive. The second goes down one level and up two,
    // so it ends above it as well. The third has no drive and the fourth names a network share.
    for (const char16_t* path : {u"C:\\..\\escape", u"C:\\a\\..\\..\\escape", u"spool", u"\\\\host\\share"}) {
        EXPECT_FALSE(spooler::set_printer_data(server, u"DefaultSpoolDirectory", spooler::string_data(path)));
    }
    // The directory has to be a string, so a number is refused whatever its value.
    EXPECT_FALSE(spooler::set_printer_data(server, u"DefaultSpoolDirectory", spooler::dword_data(1)));
    EXPECT_EQ(spooler::default_spool_directory(), u"C:\\WINDOWS\\system32\\spool\\PRINTERS");

    // Writing the file directly goes around the check in set_printer_data, so the bad path has to
    // be caught when a document is started.
    root_.write_configuration("[Server]\nDefaultSpoolDirectory = C:\\..\\..\\tmp\n[Printer P]\nPort = C:\\o.prn\nDriver = D\n");
    const PrinterHandle h = spooler::open_printer(u"P");
    host::set_last_error(0);
    EXPECT_EQ(spooler::start_doc_printer(h, {u"doc"}), 0u);
    // "Access denied" rather than "invalid handle" shows that the printer did open and that it was
    // the document that was refused.
    EXPECT_EQ(host::last_error(), host::kErrorAccessDenied);
}

TEST_F(Printers, MalformedConfigurationLeavesNoPrinters) {
    root_.write_configuration("[Printer P]\nPort = FILE:\nDriver = D\nSpeed = fast\n");
    EXPECT_EQ(spooler::open_printer(u"P"), PrinterHandle::None);
    EXPECT_EQ(spooler::configuration_error(), "printers.ini line 4: unknown key \"Speed\"");
    EXPECT_TRUE(spooler::enum_printers().empty());
}

TEST_F(Printers, ANewRootBringsItsOwnPrinters) {
    ASSERT_NE(spooler::open_printer(u"M3 Photo"), PrinterHandle::None);
    // Built while root_ still exists. Its constructor writes another printers.ini and resets the
    // spooler, so from here on names are looked up in the new root and "M3 Photo" is unknown.
    m3test::SpoolRoot other("[Printer Other]\nPort = FILE:\nDriver = D\n");
    EXPECT_EQ(spooler::open_printer(u"M3 Photo"), PrinterHandle::None);
    EXPECT_NE(spooler::open_printer(u"Other"), PrinterHandle::None);
}

}  // namespace
