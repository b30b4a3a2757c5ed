#pragma once
// The sharpening level that colour processing latches from the image settings and the
// edge filter reads on its next call (library-wide; calls do not run concurrently).

namespace m3::imageproc {

void latch_edge_level(int level) noexcept;
int latched_edge_level() noexcept;

}  // namespace m3::imageproc
