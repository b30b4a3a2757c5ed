#pragma once
// Finding the image library of the model: the specification library beside the command
// library names the model prefix, and the image library of that prefix is loaded from
// the same directory.
#include <string_view>

#include "host/modules.h"

namespace m3::cmd {

// Loads the image library for a command library whose full drive path is `own_path`.
// The specification library is loaded only for the question and released again.
// nullptr when any step finds nothing; the job then goes on without an image library.
host::ModuleHandle load_image_library(std::u16string_view own_path) noexcept;

}  // namespace m3::cmd
