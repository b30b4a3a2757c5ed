#pragma once
// Accumulated time of the conversion's named sections, for a developer's debugger: the
// library itself never reads them out.
#include <array>
#include <chrono>
#include <cstdint>

namespace bandconv {

enum class Section {
    DoConvertBand,
    BetweenBand,
    ResetDitherTable,
    MfpYcc24ToCmyk4,
    GDILandscapeBitmap,
    CodecJbigBitmap,
    CalcUpBottomOffset,
    Count
};

class SectionTimers {
public:
    SectionTimers();
    void start(Section section);
    void stop(Section section);
    double milliseconds(Section section) const { return entries_[index(section)].milliseconds; }
    const char* name(Section section) const { return entries_[index(section)].name; }

private:
    static std::size_t index(Section s) { return static_cast<std::size_t>(s); }
    struct Entry {
        double milliseconds = 0;
        std::chrono::steady_clock::time_point started{};
        bool running = false;
        const char* name = "";
    };
    std::array<Entry, static_cast<std::size_t>(Section::Count)> entries_;
};

// Times a section for the life of the object.
class SectionScope {
public:
    SectionScope(SectionTimers& timers, Section section) : timers_(timers), section_(section) { timers_.start(section_); }
    ~SectionScope() { timers_.stop(section_); }
    SectionScope(const SectionScope&) = delete;
    SectionScope& operator=(const SectionScope&) = delete;

private:
    SectionTimers& timers_;
    Section section_;
};

}  // namespace bandconv
