#pragma once
// The registry every template file of the resource module adds to. Each file holds one
// const Registration at namespace scope; the module gathers all of them when it loads
// and serves them through GetResourceTable (see host/window/resources.h for how to add
// a dialog).
#include <initializer_list>
#include <vector>

#include "host/window/resources.h"

namespace m3kvrc {

struct Registration {
    Registration(std::initializer_list<host::win::ResourceDialog> dialogs,
                 std::initializer_list<host::win::ResourceString> strings = {});
};

// What every registration added, in registration order.
const std::vector<host::win::ResourceDialog>& registered_dialogs();
const std::vector<host::win::ResourceString>& registered_strings();

}  // namespace m3kvrc
