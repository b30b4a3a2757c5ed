#pragma once
// The job and page records the graphics driver hands to the command library, worked out
// from the model's paper table by the driver's own rule (common/page_sizes.h).
#include <cstdint>
#include <string>
#include <vector>

#include "common/job_page_info.h"
#include "common/paper_info.h"
#include "host/result.h"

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
host::Result<m3::JobPageInfo> page_record(const std::vector<m3::PaperInfo>& papers,
                                                       const JobChoices& choices);

}  // namespace bandharness
