/*
 * Hands out the per-ink curve and matrix tables as arrays of pointers in C, M, Y, K order, with
 * the data itself private to this unit.
 */
#include "bandconv/ink_tables.h"

namespace bandconv {
namespace {
#include "bandconv/ink_tables.inc"
}  // namespace

const std::array<const std::uint8_t*, kInks>& ink_curves() {
    static const std::array<const std::uint8_t*, kInks> curves{kCurveC, kCurveM, kCurveY, kCurveK};
    return curves;
}

const std::array<const std::uint8_t*, kInks>& ink_matrices() {
    static const std::array<const std::uint8_t*, kInks> matrices{kMatrixC, kMatrixM, kMatrixY, kMatrixK};
    return matrices;
}

}  // namespace bandconv
