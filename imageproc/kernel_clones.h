#pragma once
// Pixel kernels are plain loops left to the compiler's vectoriser. Byte shuffles (RGB
// triples into planes and back) only vectorise with SSSE3 or later, which the x86-64
// baseline lacks, so hot kernels are compiled once more for those targets and the best
// one is picked when the module loads.
#if defined(__x86_64__) && defined(__ELF__) && !defined(M3_NO_KERNEL_CLONES)
#define M3_KERNEL_CLONES __attribute__((target_clones("avx2", "ssse3", "default")))
#else
#define M3_KERNEL_CLONES
#endif

// Helpers of a cloned kernel are inlined into each clone, so they take its target.
#define M3_ALWAYS_INLINE __attribute__((always_inline))
