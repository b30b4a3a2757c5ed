#pragma once
// The job and page records the graphics driver hands to the command library, worked out
// from the model's paper table the way the driver does: the rendered page is the
// printable image of the paper the application printed for, the printer image that of
// the paper in the printer, both in the job's orientation and border mode.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "common/job_page_info.h"
#include "common/paper_info.h"

namespace bandharness {

struct JobChoices {
    std::int16_t paper = 43;         // what the application printed for
    std::int16_t output_paper = 43;  // what is in the printer
    bool landscape = false;
    bool border = false;             // Frame 1: printed with a border
    bool keep_aspect = false;        // AspectRatio: keep the proportions when scaling
    std::int16_t copies = 1;
    std::u16string title;
};

m3::JobPageInfo job_record(const JobChoices& choices);
// The page record, or a message naming the paper the table lacks.
std::variant<m3::JobPageInfo, std::string> page_record(const std::vector<m3::PaperInfo>& papers,
                                                       const JobChoices& choices);

inline std::int32_t round_up16(std::int32_t v) { return (v + 15) / 16 * 16; }

}  // namespace bandharness
