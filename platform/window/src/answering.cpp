// Whether a modal dialog can be answered, for modules that show one of their own.
#include "host/window/backend.h"

namespace host::win {
namespace detail {
bool display_can_ask();  // backend.cpp
}  // namespace detail

bool someone_can_answer() noexcept {
    try {
        return detail::display_can_ask();
    } catch (...) {
        return false;
    }
}

}  // namespace host::win
