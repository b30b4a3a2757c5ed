#pragma once
// Visibility of the host layer's functions. Every module links the one host library;
// the host keeps its state there, so no module carries a copy.

#if defined(M3_HOST_BUILDING)
#define HOST_API __attribute__((visibility("default")))
#else
#define HOST_API
#endif

// Marks a module's extern "C" exports (the rest of a module stays hidden).
#define M3_EXPORT extern "C" __attribute__((visibility("default")))
