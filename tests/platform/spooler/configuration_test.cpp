// The printers.ini reader and writer, without a spooler.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "spooler/configuration.h"

namespace {

using spooler::parse_configuration;
using spooler::PrinterData;

// The smallest printer section that is accepted: Port and Driver are both required, and FILE:
// needs no entry under [Ports].
constexpr std::string_view kPrinter =
    "[Printer P]\n"
    "Port = FILE:\n"
    "Driver = D\n";

TEST(Configuration, ReadsEverySectionAndKey) {
    // One file mixes the accepted spellings: a byte order mark, both line endings, both comment
    // signs, section and key names in other cases, and blanks around values. The printer's port
    // "usb001" refers to "USB001", and "[PrinterData m3 photo]" belongs to "M3 Photo".
    const auto parsed = parse_configuration(
        "\xEF\xBB\xBF; comment\r\n"
        "# another\n"
        "[server]\n"
        "DefaultSpoolDirectory = D:\\Spool\n"
        "username =  alice \n"
        "[Ports]\n"
        "USB001 = /dev/usb/lp0\n"
        "[Printer M3 Photo]\n"
        "Port = usb001\n"
        "Driver = M3 Driver\n"
        "PrintProcessor = proc\n"
        "Datatype = NT EMF 1.008\n"
        "Attributes = 1088\n"
        "Comment = c\n"
        "Location = l\n"
        "[PrinterData m3 photo]\n"
        "PriorMode = binary:01\n"
        "Count = dword:2a\n"
        "Title = string: two  spaces \\\\ and\\r\\n\n"
        "Multi = hex(7):41004200\n");
    ASSERT_EQ(parsed.error, "");
    const auto& c = parsed.config;
    EXPECT_EQ(c.spool_directory, u"D:\\Spool");
    // Blanks around an ordinary value are trimmed, unlike those in string data below.
    EXPECT_EQ(c.user_name, u"alice");
    EXPECT_FALSE(c.machine_name.has_value());
    ASSERT_EQ(c.ports.size(), 1u);
    EXPECT_EQ(c.ports[0].name, u"USB001");
    EXPECT_EQ(c.ports[0].device, "/dev/usb/lp0");
    ASSERT_EQ(c.printers.size(), 1u);
    const auto& p = c.printers[0];
    EXPECT_EQ(p.name, u"M3 Photo");
    // The port keeps the spelling of the printer section, although the lookup under [Ports]
    // ignores case.
    EXPECT_EQ(p.port, u"usb001");
    EXPECT_EQ(p.driver, u"M3 Driver");
    EXPECT_EQ(p.print_processor, u"proc");
    EXPECT_EQ(p.datatype, u"NT EMF 1.008");
    EXPECT_EQ(p.attributes, 1088u);
    EXPECT_EQ(p.comment, u"c");
    EXPECT_EQ(p.location, u"l");
    ASSERT_EQ(p.data.size(), 4u);
    EXPECT_EQ(p.data[0].second, (PrinterData{spooler::kDataBinary, {1}}));
    // dword values are hexadecimal without a prefix: 2a is 42.
    EXPECT_EQ(p.data[1].second, spooler::dword_data(42));
    // Everything after "string:" counts, including the leading blank and the double one; \\, \r
    // and \n are decoded.
    EXPECT_EQ(p.data[2].second, spooler::string_data(u" two  spaces \\ and\r\n"));
    // The number in hex(7) becomes the data type and the digits are plain bytes, so 41004200 gives
    // 0x41, 0, 0x42, 0.
    EXPECT_EQ(p.data[3].second, (PrinterData{7, {0x41, 0, 0x42, 0}}));
}

TEST(Configuration, DefaultsForOptionalKeys) {
    const auto parsed = parse_configuration(kPrinter);
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.config.printers[0].datatype, u"RAW");
    EXPECT_EQ(parsed.config.printers[0].attributes, 0x40u);
    // An empty file is valid; it just defines no printers.
    EXPECT_TRUE(parse_configuration("").error.empty());
}

struct BadFile {
    const char* text;
    const char* message;  // part of the error
};

class MalformedConfiguration : public ::testing::TestWithParam<BadFile> {};

TEST_P(MalformedConfiguration, IsRefusedWithItsLine) {
    const auto parsed = parse_configuration(GetParam().text);
    EXPECT_NE(parsed.error.find(GetParam().message), std::string::npos) << parsed.error;
    // A refused file yields no printers at all, even when a complete one stands before the faulty
    // line, as in the "defined twice" case.
    EXPECT_TRUE(parsed.config.printers.empty());
}

// Line numbers start at 1 and name the offending line. Repeated keys, printers and ports are found
// regardless of case, and the message quotes the later spelling. Several values sit just past a
// boundary: 4294967296 is 2^32, one more than 32 bits hold; dword:123456789 has nine digits where
// eight fill a dword; binary:012 leaves half a byte. In strings, \t is no known escape, and a
// backslash at the end has nothing to escape.
INSTANTIATE_TEST_SUITE_P(
    Configuration, MalformedConfiguration,
    ::testing::Values(
        BadFile{"Port = FILE:\n", "line 1: key outside a section"},
        BadFile{"[Printers]\n", "line 1: unknown section"},
        BadFile{"[Printer P\n", "line 1: section header"},
        BadFile{"[Printer ]\n", "line 1: bad printer name"},
        BadFile{"[Printer a,b]\nPort = FILE:\nDriver = D\n", "line 1: bad printer name"},
        BadFile{"[Printer P]\nPort FILE:\n", "line 2: expected"},
        BadFile{"[Printer P]\nColour = red\n", "line 2: unknown key"},
        BadFile{"[Ports]\nU = /dev/lp0\x01\n", "line 2: control character"},
        BadFile{"[Printer P]\nPort = FILE:\nport = FILE:\n", "line 3: key \"port\" repeated"},
        BadFile{"[Printer P]\nPort = FILE:\nDriver = D\n[Printer p]\n", "line 4: printer \"p\" defined twice"},
        BadFile{"[Printer P]\nPort = FILE:\n", "needs Port and Driver"},
        BadFile{"[Printer P]\nPort = LPT1:\nDriver = D\n", "not in [Ports]"},
        BadFile{"[Printer P]\nPort = FILE:\nDriver = D\nAttributes = 0x1G\n", "line 4: Attributes"},
        BadFile{"[Printer P]\nPort = FILE:\nDriver = D\nAttributes = 4294967296\n", "line 4: Attributes"},
        BadFile{"[Printer P]\nPort = FILE:\nDriver = D\nTransmissionTimeout = soon\n", "line 4: TransmissionTimeout"},
        BadFile{"[Ports]\nUSB001 = dev/usb/lp0\n", "line 2: port \"USB001\" needs an absolute"},
        BadFile{"[Ports]\nC:\\x = /dev/null\n", "line 2: port"},
        BadFile{"[Ports]\nU = /dev/a\nu = /dev/b\n", "line 3: port \"u\" defined twice"},
        BadFile{"[Server]\nDefaultSpoolDirectory = spool\n", "line 2: DefaultSpoolDirectory"},
        BadFile{"[PrinterData Q]\nA = binary:01\n", "line 2: printer data for \"Q\""},
        BadFile{"[Printer P]\nPort = FILE:\nDriver = D\n[PrinterData P]\nA = binary:012\n", "line 5"},
        BadFile{"[Printer P]\nPort = FILE:\nDriver = D\n[PrinterData P]\nA = binary:0G\n", "line 5"},
        BadFile{"[Printer P]\nPort = FILE:\nDriver = D\n[PrinterData P]\nA = 01\n", "line 5"},
        BadFile{"[Printer P]\nPort = FILE:\nDriver = D\n[PrinterData P]\nA = dword:123456789\n", "line 5"},
        BadFile{"[Printer P]\nPort = FILE:\nDriver = D\n[PrinterData P]\nA = string:\\t\n", "line 5"},
        BadFile{"[Printer P]\nPort = FILE:\nDriver = D\n[PrinterData P]\nA = string:ends\\\n", "line 5"},
        BadFile{"[Printer P]\nPort = FILE:\nDriver = D\n[PrinterData P]\nA = hex(x):00\n", "line 5"},
        BadFile{"[Printer P]\nPort = FILE:\nDriver = D\n[PrinterData P]\nA = binary:\nA = binary:\n",
                "line 6: key \"A\" repeated"}));

TEST(Configuration, RefusesAnOversizedFile) {
    // One byte over the limit. The text is a single comment line, so nothing but its size can be
    // the reason for the refusal.
    const std::string big(spooler::kMaxConfigurationBytes + 1, ';');
    EXPECT_NE(parse_configuration(big).error, "");
}

// Every value comes back from the written file exactly, type and bytes, whether it can be
// written as readable text or not.
class DataRoundTrip : public ::testing::TestWithParam<PrinterData> {};

TEST_P(DataRoundTrip, WrittenFileReadsBackTheSameValue) {
    auto first = parse_configuration(kPrinter);
    ASSERT_EQ(first.error, "");
    // The value is added to the parsed configuration directly, so it reaches the writer without
    // having passed the reader's syntax first.
    first.config.printers[0].data.emplace_back(u"Value", GetParam());
    const std::string text = spooler::format_configuration(first.config);
    const auto second = parse_configuration(text);
    ASSERT_EQ(second.error, "") << text;
    ASSERT_EQ(second.config.printers[0].data.size(), 1u);
    // Compares type and bytes, so a writer that picked a readable form losing either of them fails
    // here.
    EXPECT_EQ(second.config.printers[0].data[0].second, GetParam()) << text;
}

// Besides plain text, the values include ones that a string: line could not carry unchanged: a
// lone surrogate, a zero inside the text, an odd byte count or a missing terminator. A dword of
// two bytes likewise does not fit the dword: form.
INSTANTIATE_TEST_SUITE_P(
    Configuration, DataRoundTrip,
    ::testing::Values(spooler::string_data(u"plain"), spooler::string_data(u""),
                      spooler::string_data(u" leading and trailing "),
                      spooler::string_data(u"C:\\path\r\nsecond line"), spooler::string_data(u"caf\u00e9 \u6f22"),
                      spooler::string_data(std::u16string(1, char16_t{0xD800})),  // lone surrogate
                      spooler::string_data(std::u16string(u"a\0b", 3)),           // zero inside
                      spooler::string_data(u"tab\there"),
                      PrinterData{spooler::kDataString, {0x41}},                   // odd length
                      PrinterData{spooler::kDataString, {0x41, 0}},                // no terminator
                      spooler::binary_data(std::vector<std::uint8_t>(132, 0xA5)),
                      PrinterData{spooler::kDataBinary, {}}, spooler::dword_data(0xDEADBEEF),
                      PrinterData{spooler::kDataDword, {1, 2}}, PrinterData{7, {0x41, 0, 0, 0, 0, 0}}));

TEST(Configuration, WrittenFileKeepsPrintersPortsAndServer) {
    const auto first = parse_configuration(
        "[Server]\nMachineName = \\\\M\n[Ports]\nUSB001 = /dev/usb/lp0\n"
        "[Printer A]\nPort = USB001\nDriver = D\nAttributes = 0x440\nLocation = here\nTransmissionTimeout = 45\n"
        "[Printer B]\nPort = C:\\out\\b.prn\nDriver = E\n");
    ASSERT_EQ(first.error, "");
    const auto second = parse_configuration(spooler::format_configuration(first.config));
    ASSERT_EQ(second.error, "");
    // Server values have no escapes: the file holds two backslashes before M, and so does the
    // parsed name.
    EXPECT_EQ(second.config.machine_name, u"\\\\M");
    ASSERT_EQ(second.config.ports.size(), 1u);
    EXPECT_EQ(second.config.ports[0].device, "/dev/usb/lp0");
    ASSERT_EQ(second.config.printers.size(), 2u);
    EXPECT_EQ(second.config.printers[0].attributes, 0x440u);
    EXPECT_EQ(second.config.printers[0].location, u"here");
    EXPECT_EQ(second.config.printers[0].transmission_timeout, 45u);
    // Printer B sets no timeout; the absent key reads as 0 and must still do so after the rewrite.
    EXPECT_EQ(second.config.printers[1].transmission_timeout, 0u);
    EXPECT_EQ(second.config.printers[1].port, u"C:\\out\\b.prn");
}

TEST(Configuration, DataNamesThatCannotBeStored) {
    // Each name would be read back differently from a "name = value" line: outer blanks are
    // trimmed, "=" ends the name, ";" and "#" start a comment, "[" starts a section, and a line
    // break splits the line.
    for (const char16_t* name : {u"", u" lead", u"trail ", u"a=b", u";x", u"#x", u"[x", u"a\nb"}) {
        // Prints the code of the first character, which also works for the empty name, where it is
        // the terminating 0.
        EXPECT_FALSE(spooler::valid_data_name(name)) << static_cast<int>(name[0]);
    }
    EXPECT_TRUE(spooler::valid_data_name(u"CurDevHTInfo"));
    // 256 characters are too many, even though each one is allowed.
    EXPECT_FALSE(spooler::valid_data_name(std::u16string(256, u'a')));
}

// The spooler rewrites the file from what it read: whatever it accepts, it must write back
// in a form it reads as the same configuration. Mutated copies of a rich file probe the
// corners (blanks, brackets, escapes, odd names) that hand-written cases miss.
TEST(Configuration, AcceptedFilesSurviveTheirRewrite) {
    const std::string seed =
        "[Server]\nDefaultSpoolDirectory = C:\\S\nUserName = u\nMachineName = \\\\M\n"
        "[Ports]\nUSB001 = /dev/usb/lp0\n"
        "[Printer A b]\nPort = USB001\nDriver = D\nComment = ; not a comment\nAttributes = 0x440\n"
        "[PrinterData A b]\nS = string:x\\\\y\\r\\n z \nB = binary:00FF\nW = dword:1\nH = hex(7):4100\n";
    ASSERT_EQ(parse_configuration(seed).error, "");
    // A fixed seed, and `%` instead of a library distribution, whose results may differ between
    // implementations, so a failing text comes up again on the next run.
    std::mt19937 random(7);
    // Weighted towards characters with a meaning in the file: blanks, separators, brackets,
    // comment signs, the backslash and the line break.
    const std::string alphabet = " \t=[];#\\:.,/\nAbPrinterData0xF";
    int accepted = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string text = seed;
        // One to three edits keep most of the seed intact, so that a useful share of the texts is
        // still accepted. They also cannot empty the text, which keeps the modulo below valid.
        for (int edits = 1 + static_cast<int>(random() % 3); edits > 0; --edits) {
            const std::size_t at = random() % text.size();
            const char c = alphabet[random() % alphabet.size()];
            switch (random() % 3) {
                case 0: text[at] = c; break;
                case 1: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c); break;
                default: text.erase(at, 1); break;
            }
        }
        const auto first = parse_configuration(text);
        // Refusal is a legitimate outcome for a mutated text; only accepted ones have to survive
        // the rewrite.
        if (!first.error.empty()) {
            continue;
        }
        ++accepted;
        const std::string written = spooler::format_configuration(first.config);
        const auto second = parse_configuration(written);
        ASSERT_EQ(second.error, "") << "from:\n" << text << "\nwritten:\n" << written;
        // Compares configurations, not texts, because the writer need not keep comments, blanks or
        // the original spelling of a value.
        EXPECT_TRUE(second.config == first.config) << "from:\n" << text << "\nwritten:\n" << written;
    }
    EXPECT_GT(accepted, 100);  // the mutations must leave enough accepted files to mean something
}

}  // namespace
