/*
 * Cuts a row count into contiguous bands and runs a callback on them with threads created for that
 * call. Boundaries come from arithmetic alone, so a band ends exactly where the next starts. The
 * shared worker setting affects only the suggested band count; the runner takes whatever number it
 * is given.
 */
#include "imageproc/parallel_rows.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace m3::imageproc {
namespace {

std::atomic<int> g_workers{0};

int cores_available() noexcept {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::clamp(CPU_COUNT(&set), 1, kMaxWorkers);
}

}  // namespace

void set_worker_count(int workers) noexcept { g_workers = std::clamp(workers, 0, kMaxWorkers); }

int worker_count() noexcept {
    const int set = g_workers.load();
    if (set > 0) return set;
    // Measured once, on the first call with no explicit setting; later affinity changes go
    // unnoticed.
    static const int cores = cores_available();
    return cores;
}

int band_count(std::uint32_t rows, std::uint32_t min_rows) noexcept {
    // 100 rows with a minimum of 32 give 3 bands; 20 rows give 0, raised to 1 below.
    const std::uint32_t by_size = rows / std::max(min_rows, 1u);
    return static_cast<int>(std::clamp<std::uint32_t>(by_size, 1u, static_cast<std::uint32_t>(worker_count())));
}

std::uint32_t band_start(std::uint32_t rows, int bands, int index) noexcept {
    // The 64-bit product cannot wrap. Ten rows in 3 bands start at 0, 3 and 6.
    return static_cast<std::uint32_t>(std::uint64_t{rows} * static_cast<std::uint32_t>(index) /
                                      static_cast<std::uint32_t>(std::max(bands, 1)));
}

void for_each_band(std::uint32_t rows, int bands, const std::function<void(std::uint32_t, std::uint32_t, int)>& band) {
    auto bounds = [&](int i) { return band_start(rows, bands, i); };
    if (bands <= 1) {
        band(0, rows, 0);
        return;
    }
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(bands - 1));
    std::vector<int> left_over;
    for (int i = 1; i < bands; ++i) {
        try {
            // `i` is copied because the loop advances it; the references stay valid until the
            // joins below.
            threads.emplace_back([&band, &bounds, i] { band(bounds(i), bounds(i + 1), i); });
        } catch (const std::system_error&) {
            left_over.push_back(i);
        }
    }
    band(bounds(0), bounds(1), 0);
    for (int i : left_over) band(bounds(i), bounds(i + 1), i);
    for (std::thread& t : threads) t.join();
}

}  // namespace m3::imageproc
