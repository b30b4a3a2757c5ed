// The desktop back end where the build has no SDL2: a desktop cannot be opened.
#include "input.h"

namespace host::win::detail {

Desktop* make_desktop(std::string* error) {
    if (error) *error = "this build has no desktop back end (SDL2 was not found)";
    return nullptr;
}

bool desktop_probe() { return false; }

}  // namespace host::win::detail
