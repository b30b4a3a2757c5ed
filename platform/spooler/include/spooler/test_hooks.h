#pragma once
// Test hook: lets a test act at a known point of a delivery (for example cancel the job
// from another thread after the first piece reached the port).
#include <cstdint>
#include <functional>

#include "spooler/api.h"

namespace spooler {

// Called on the delivering thread after each piece of a job reached its port, holding no
// spooler lock but the delivering handle's own: the observer may query and cancel jobs, and
// use other handles, but must not make document calls on the delivering handle. An empty
// function removes the observer.
using DeliveryObserver = std::function<void(std::uint32_t job_id, std::uint64_t bytes_delivered)>;
SPOOL_API void set_delivery_observer(DeliveryObserver observer);

}  // namespace spooler
