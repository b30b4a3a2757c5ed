#pragma once
// Row bands of one page step spread over the processor's cores. Every band is a
// contiguous range of rows that one thread does start to end, so the bytes never depend
// on the number of workers.
#include <cstdint>
#include <functional>

namespace m3::imageproc {

// The workers a step may use: the cores this process may run on (its affinity mask), at
// most kMaxWorkers, unless set. 0 restores that default.
inline constexpr int kMaxWorkers = 16;
void set_worker_count(int workers) noexcept;
[[nodiscard]] int worker_count() noexcept;

// How many bands to make of `rows`: one a worker, none of fewer than `min_rows` rows, so
// small images stay on one thread.
[[nodiscard]] int band_count(std::uint32_t rows, std::uint32_t min_rows) noexcept;
// The first row of band `index` of `bands` splitting [0, rows) (index == bands: rows).
[[nodiscard]] std::uint32_t band_start(std::uint32_t rows, int bands, int index) noexcept;

// Calls band(first, end, index) for the `bands` ranges splitting [0, rows), each on a
// thread of its own (band 0 on the caller's), and returns when all are done. If a thread
// cannot be started, its band runs on the caller's thread. `band` must not throw.
void for_each_band(std::uint32_t rows, int bands,
                   const std::function<void(std::uint32_t first, std::uint32_t end, int index)>& band);

}  // namespace m3::imageproc
