#pragma once
// Finding the image library of the model: the specification library beside the command
// library names the model prefix, and the image library of that prefix is loaded from
// the same directory.
#include <optional>
#include <string_view>

#include "host/modules.h"

namespace m3::cmd {

// Loads the image library for a command library whose full drive path is `own_path`.
// The specification library is loaded only for the question and released again.
// nullopt when there is no specification library to ask (the binding stops there);
// otherwise the image library, or nullptr when it is not found. Either way the job goes
// on, without an image library if need be.
std::optional<host::ModuleHandle> load_image_library(std::u16string_view own_path) noexcept;

}  // namespace m3::cmd
