// The metafile player over arbitrary bytes: onto pixels 1:1 and fitted into a
// rectangle, and onto a metafile recorder. Beyond the sanitizers' checks it insists that
// whatever the player recorded again plays back without error.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "host/draw/device_context.h"
#include "host/draw/emf_player.h"
#include "host/draw/metafile.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace host::draw;
    const std::span<const std::uint8_t> bytes(data, size);

    Bitmap pixels(64, 48);
    PixelTarget target(pixels);
    DeviceContext dc(target);
    (void)play_emf(bytes, dc);
    (void)play_emf(bytes, dc, {5, 5, 40, 30});

    MetafileRecorder recorder(ReferenceDevice::at_dpi({64, 48}, 96), {});
    DeviceContext rdc(recorder);
    (void)play_emf(bytes, rdc);
    auto again = recorder.close();
    require(again.ok());
    Bitmap replay(64, 48);
    PixelTarget replay_target(replay);
    DeviceContext replay_dc(replay_target);
    require(play_emf(*again, replay_dc).ok());
    return 0;
}
