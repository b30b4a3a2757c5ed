#pragma once
// The graphics driver's side of the engine interface (engine/ddi.h): the enable record,
// the entry indexes and the entry signatures, with the job settings record they take.
#include "common/driver_devmode.h"
#include "engine/ddi.h"

namespace m3::gdrv {
using namespace ::ddi;
}  // namespace m3::gdrv
