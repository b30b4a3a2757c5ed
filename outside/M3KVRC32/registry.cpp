/*
 * Collects the dialog and string records passed to Registration constructors in two module-wide
 * lists and hands them out read-only. The constructor appends, so construction order is kept;
 * repeated ids stay in the lists and are dropped later, when GetResourceTable builds its table.
 */
#include "outside/M3KVRC32/registry.h"

namespace m3kvrc {

namespace {
// Function-local, so registrations in any file's static initialisers find them made.
std::vector<host::win::ResourceDialog>& dialogs() {
    static std::vector<host::win::ResourceDialog> list;
    return list;
}
std::vector<host::win::ResourceString>& strings() {
    static std::vector<host::win::ResourceString> list;
    return list;
}
}  // namespace

Registration::Registration(std::initializer_list<host::win::ResourceDialog> added_dialogs,
                           std::initializer_list<host::win::ResourceString> added_strings) {
    dialogs().insert(dialogs().end(), added_dialogs);
    strings().insert(strings().end(), added_strings);
}

const std::vector<host::win::ResourceDialog>& registered_dialogs() { return dialogs(); }
const std::vector<host::win::ResourceString>& registered_strings() { return strings(); }

}  // namespace m3kvrc
