/*
 * Sums elapsed steady-clock time per section in a table indexed by the enum.
 */
#include "bandconv/section_timers.h"

namespace bandconv {

SectionTimers::SectionTimers() {
    // Name i goes to entry i, so the order must follow Section and there must be Count names.
    static constexpr const char* kNames[] = {"DoConvertBand",      "BetweenBand",     "ResetDitherTable",
                                             "MfpYcc24ToCmyk4",    "GDILandscapeBitmap", "CodecJbigBitmap",
                                             "CalcUpBottomOffset"};
    for (std::size_t i = 0; i < entries_.size(); ++i) entries_[i].name = kNames[i];
}

void SectionTimers::start(Section section) {
    Entry& e = entries_[index(section)];
    // Starting a running section restarts it; the time since the earlier start is dropped.
    e.started = std::chrono::steady_clock::now();
    e.running = true;
}

void SectionTimers::stop(Section section) {
    Entry& e = entries_[index(section)];
    if (!e.running) return;
    e.milliseconds += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - e.started).count();
    e.running = false;
}

}  // namespace bandconv
