#pragma once
// Last-error values the spooler reports beyond the host's general ones (host/last_error.h),
// by the numbers callers compare against.
#include <cstdint>

namespace spooler {

enum : std::uint32_t {
    kErrorNotReady = 21,
    kErrorWriteFault = 29,
    kErrorHandleDiskFull = 39,
    kErrorNotSupported = 50,
    kErrorBrokenPipe = 109,  // the device's reader went away
    kErrorPrintCancelled = 63,
    kErrorDiskFull = 112,
    kErrorTimeout = 1460,  // the device took no bytes within the port's timeout
    kErrorInvalidPrinterName = 1801,
    kErrorInvalidPrinterState = 1906,
    kErrorSplNoStartDoc = 3003,
};

}  // namespace spooler
