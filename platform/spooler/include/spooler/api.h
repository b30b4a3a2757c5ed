#pragma once
// Visibility of the spooler's functions: one shared library, so the printing thread, the
// engine and a status monitor in the same process see one queue.

#if defined(M3_SPOOL_BUILDING)
#define SPOOL_API __attribute__((visibility("default")))
#else
#define SPOOL_API
#endif
