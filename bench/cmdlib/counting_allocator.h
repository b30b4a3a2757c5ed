#pragma once
// Every operator new of this program counted: the bytes live now and the most that
// were live at once since the last reset. The command library's buffers come from the
// ordinary heap through operator new, so this is the memory a page takes in it.
#include <cstddef>

namespace bench {

std::size_t live_bytes() noexcept;
std::size_t peak_bytes() noexcept;
// Starts a new peak at the bytes live now.
void reset_peak() noexcept;

}  // namespace bench
