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
    kErrorPrintCancelled = 63,
    kErrorDiskFull = 112,
    kErrorInvalidPrinterName = 1801,
    kErrorInvalidPrinterState = 1906,
    kErrorSplNoStartDoc = 3003,
};

}  // namespace spooler
