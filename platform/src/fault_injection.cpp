#include "fault_injection.h"

#include <array>
#include <atomic>

namespace host {
namespace {
constexpr int kFaultKinds = 3;
// -1: disarmed; otherwise the number of calls still to pass before the failure.
std::array<std::atomic<int>, kFaultKinds> g_countdown = {-1, -1, -1};
}  // namespace

void inject_fault(Fault fault, int after) noexcept {
    g_countdown[static_cast<int>(fault)] = after < 0 ? 0 : after;
}

void clear_faults() noexcept {
    for (auto& c : g_countdown) {
        c = -1;
    }
}

namespace detail {
bool consume_fault(Fault fault) noexcept {
    auto& c = g_countdown[static_cast<int>(fault)];
    int value = c.load();
    while (value >= 0) {
        if (c.compare_exchange_weak(value, value - 1)) {
            return value == 0;
        }
    }
    return false;
}
}  // namespace detail

}  // namespace host
