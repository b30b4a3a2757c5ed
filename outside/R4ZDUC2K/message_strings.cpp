// The message module's string table.
#include "host/api.h"
#include "host/window/resources.h"

namespace {

using host::win::ResourceString;
using host::win::ResourceTable;

// Adjacent literals join into one text, so entries 102 and 104 are single strings of two lines
// each.
constexpr ResourceString kStrings[] = {
    {100, "Printer Driver"},
    {102, "There is not enough free space on the system drive to spool the document.\n"
          "Free some space on the system drive, then print again."},
    {103, "The document could not be printed: a spool file could not be written."},
    {104, "There is not enough memory to print the document.\n"
          "Close some applications, then print again."},
};

// The first field is the structure's own size in bytes. There are no dialogs, and the fields after
// the string count are zero-initialised or take their defaults.
constexpr ResourceTable kTable{sizeof(ResourceTable), nullptr, 0, kStrings,
                               static_cast<std::uint32_t>(std::size(kStrings))};

}  // namespace

M3_EXPORT const ResourceTable* GetResourceTable() { return &kTable; }
