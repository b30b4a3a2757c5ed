#pragma once
// The end of a metafile-mode document: the job files are completed (or, on the older
// platform versions, copied from the spooler's own files) and handed to the playback
// module VQEMF.DLL, which prints them on its own.
#include "Core2k/Graphics/device_instance.h"

namespace m3::gdrv {

// The entry point's result: false only when the job files cannot be completed. A
// missing playback module ends the document without a hand-off, successfully.
bool hand_off_document(DeviceInstance& d);

}  // namespace m3::gdrv
