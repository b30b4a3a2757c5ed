#pragma once
// The spooler's configuration file, printers.ini in the spool folder of the system
// directory (see printers_file()). UTF-8 text, one item per line:
//
//   ; a comment (also "#"); blank lines are ignored
//   [Server]
//   DefaultSpoolDirectory = C:\WINDOWS\system32\spool\PRINTERS
//   UserName = alice
//   MachineName = \\STUDIO
//
//   [Ports]
//   USB001 = /dev/usb/lp0
//
//   [Printer M3 Photo]
//   Port = USB001
//   Driver = M3 Photo Driver
//   PrintProcessor = m3print
//   Datatype = RAW
//   Attributes = 0x00000040
//   TransmissionTimeout = 60
//   Comment = On the desk
//   Location = Studio
//
//   [PrinterData M3 Photo]
//   PriorMode = binary:01
//   Count = dword:0000002A
//   Title = string:Text with \\, \r and \n escapes
//   Other = hex(7):41004200
//
// [Server] is optional: the spool directory defaults to "\spool\PRINTERS" under the system
// directory, the user and machine of new jobs to the host's user and host name.
// [Ports] maps a port name to the host device node (an absolute host path) that a printer
// on that port writes to. A printer section is "Printer " and the printer's name; Port
// (a [Ports] name, "FILE:" or a drive path) and Driver are required, Datatype defaults to
// "RAW" and Attributes (decimal or 0x hexadecimal) to 0x40 (local). TransmissionTimeout is
// how many seconds a device port may take no bytes before the job fails (0, the default,
// waits for ever). With the attribute "direct" (0x2) a job is not spooled to a file first:
// its bytes go to the port as the document writes them. A printer's data values
// are typed: binary and hex(type) take hexadecimal bytes, dword a hexadecimal u32, string
// the text after "string:" with the escapes \\, \r and \n.
// Comments stand on lines of their own; there are no trailing comments.
// Section and key names ignore ASCII case; values are taken as written, surrounding blanks
// removed (a string value keeps everything after "string:"). Device nodes are reached only
// through [Ports]: nothing else in the file, and nothing a caller passes, names one.
// Any malformed line refuses the whole file, with its line number in the message.
//
// The spooler rewrites the file when printer data or attributes change; comments are not
// kept then.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "spooler/api.h"
#include "spooler/printer_data.h"

namespace spooler {

struct PortConfig {
    std::u16string name;
    std::string device;  // absolute host path of the device node

    bool operator==(const PortConfig&) const = default;
};

struct PrinterConfig {
    std::u16string name;
    std::u16string port;
    std::u16string driver;
    std::u16string print_processor;
    std::u16string datatype = u"RAW";
    std::u16string comment;
    std::u16string location;
    std::uint32_t attributes = 0x40;
    std::uint32_t transmission_timeout = 0;  // seconds; 0 waits for ever
    std::vector<std::pair<std::u16string, PrinterData>> data;  // in file order

    bool operator==(const PrinterConfig&) const = default;
};

struct Configuration {
    std::optional<std::u16string> spool_directory;
    std::optional<std::u16string> user_name;
    std::optional<std::u16string> machine_name;
    std::vector<PortConfig> ports;
    std::vector<PrinterConfig> printers;

    bool operator==(const Configuration&) const = default;
};

struct ParsedConfiguration {
    Configuration config;
    std::string error;  // empty when the text was accepted
};

inline constexpr std::size_t kMaxConfigurationBytes = 1 << 20;
inline constexpr std::size_t kMaxDataValueBytes = 64 * 1024;

// `file_label` names the file in error messages.
SPOOL_API ParsedConfiguration parse_configuration(std::string_view text,
                                                  std::string_view file_label = "printers.ini");
SPOOL_API std::string format_configuration(const Configuration& config);

// Whether a printer data value name can be stored (non-empty, no "=", no control
// characters, no surrounding blanks, not starting like a comment or a section).
SPOOL_API bool valid_data_name(std::u16string_view name);

// The port kinds.
SPOOL_API bool is_drive_path(std::u16string_view port);
SPOOL_API bool is_file_prompt_port(std::u16string_view port);  // "FILE:"

}  // namespace spooler
