#pragma once
// The metafile modes' sink. In those modes no printer data passes through the spooler
// job (no command library is bound): the pages are recorded or copied as metafiles and
// handed to the playback module at the document's end, which prints them.
#include <cstdint>
#include <span>

#include "Core2k/Graphics/output_sink.h"

namespace m3::gdrv {

class MetafileOutput final : public OutputSink {
public:
    bool write(std::span<const std::uint8_t>) override { return true; }
    bool flush() override { return true; }
};

}  // namespace m3::gdrv
