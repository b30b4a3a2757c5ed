#pragma once
// Visibility of the print runner's interface: one shared library beside the engine and
// the spooler, which it drives.

#if defined(M3_PRINTRUN_BUILDING)
#define PRINTRUN_API __attribute__((visibility("default")))
#else
#define PRINTRUN_API
#endif
