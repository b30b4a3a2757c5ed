/*
 * Keeps the last latched sharpening level, unclamped, in one unlocked variable, initially 0.
 */
#include "imageproc/edge_level.h"

namespace m3::imageproc {
namespace {
int g_edge_level = 0;
}

void latch_edge_level(int level) noexcept { g_edge_level = level; }
int latched_edge_level() noexcept { return g_edge_level; }

}  // namespace m3::imageproc
