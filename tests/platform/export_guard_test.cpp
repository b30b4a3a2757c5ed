// The boundary guard of every module's exports: what a call that returns, throws for
// memory or throws anything else answers, and what it leaves in the last error.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <stdexcept>

#include "host/export_guard.h"
#include "host/last_error.h"

namespace {

constexpr std::uint32_t kUntouched = 4242;  // a last error no guard would set

enum class Outcome { Returns, ThrowsBadAlloc, ThrowsOther };

int call_with(Outcome outcome) {
    switch (outcome) {
        case Outcome::Returns:
            return 7;
        case Outcome::ThrowsBadAlloc:
            throw std::bad_alloc();
        case Outcome::ThrowsOther:
            throw std::runtime_error("broken record");
    }
    return 0;
}

struct GuardCase {
    Outcome outcome;
    int answer;
    std::uint32_t last_error;       // after guard_export
    std::uint32_t kept_last_error;  // after guard_export_keeping_last_error
};

class ExportGuard : public ::testing::TestWithParam<GuardCase> {};

TEST_P(ExportGuard, AnswersAndLastError) {
    const GuardCase& c = GetParam();

    host::set_last_error(kUntouched);
    EXPECT_EQ(host::guard_export(-1, [&] { return call_with(c.outcome); }), c.answer);
    EXPECT_EQ(host::last_error(), c.last_error);

    host::set_last_error(kUntouched);
    EXPECT_EQ(host::guard_export_keeping_last_error(-1, [&] { return call_with(c.outcome); }),
              c.answer);
    EXPECT_EQ(host::last_error(), c.kept_last_error);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, ExportGuard,
                         ::testing::Values(GuardCase{Outcome::Returns, 7, kUntouched, kUntouched},
                                           GuardCase{Outcome::ThrowsBadAlloc, -1,
                                                     host::kErrorNotEnoughMemory, kUntouched},
                                           GuardCase{Outcome::ThrowsOther, -1,
                                                     host::kErrorInvalidParameter, kUntouched}));

}  // namespace
