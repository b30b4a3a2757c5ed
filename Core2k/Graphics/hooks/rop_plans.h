#pragma once
// How a three-operand raster operation with a pattern brush is done as a few
// two-operand steps, so that the pattern operand can be the magnified pattern tiled
// in page phase. Steps combine a first operand into a second with a two-operand
// operation byte (read as a raster operation with the first operand as its source):
//   1  D := op(tiled P, D)     3  T := op(tiled P, T)     5  T := op(D, T)
//   2  D := op(S, D)           4  T := op(S, T)           6  D := op(T, D)
// T is a temporary bitmap of the destination rectangle, a copy of D at the start.
#include <cstdint>

namespace m3::gdrv {

inline constexpr int kMaxPlanSteps = 5;

struct RopPlan {
    std::uint16_t steps;                // 3-bit step codes, first in the lowest bits; 0 ends
    std::uint8_t ops[kMaxPlanSteps];    // one operation byte per step
};

// The plan of an operation; steps 0 when the operation does not use the pattern.
const RopPlan& rop_plan(std::uint8_t rop3);

inline int plan_step(const RopPlan& plan, int index) { return (plan.steps >> (3 * index)) & 0x7; }
inline bool plan_uses_temporary(const RopPlan& plan) {
    for (int i = 0; i < kMaxPlanSteps; ++i) {
        const int step = plan_step(plan, i);
        if (step >= 3 && step <= 5) return true;
    }
    return false;
}

}  // namespace m3::gdrv
