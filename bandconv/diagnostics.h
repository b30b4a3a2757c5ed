#pragma once
// The conversion's diagnostic texts go to this hook, which drops them: the library has
// no log of its own. A developer can put a breakpoint here.
namespace bandconv {

[[gnu::format(printf, 1, 2)]] void log_text(const char* format, ...) noexcept;

}  // namespace bandconv
