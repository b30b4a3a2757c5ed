#pragma once
// The document and page entry points of the table. Each checks its instance, clears the
// current surface and hands the call to the page sequence.
#include <cstdint>

#include "engine/engine_types.h"

namespace m3::gdrv {

int start_doc(SURFOBJ* surface, const char16_t* document_name, std::uint32_t job_id);
int start_page(SURFOBJ* surface);
int send_page(SURFOBJ* surface);
int end_doc(SURFOBJ* surface, std::uint32_t flags);

}  // namespace m3::gdrv
