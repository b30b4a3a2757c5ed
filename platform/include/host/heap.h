#pragma once
// Private heaps: a heap owns every block allocated from it, and destroying the heap
// releases them all at once. Heaps are independent of each other and safe to use from
// several threads (each call locks the heap it works on).
#include <cstddef>

#include "host/api.h"

namespace host {

struct Heap;
using HeapHandle = Heap*;

// Creates a growable heap. Returns nullptr (last error: not enough memory) on failure.
// `initial_size` is advisory; `maximum_size` 0 means growable without limit, otherwise
// allocations that would take the heap beyond it fail.
HOST_API HeapHandle heap_create(std::size_t initial_size, std::size_t maximum_size = 0) noexcept;
// Releases every block of the heap and the heap itself. False for a null handle.
HOST_API bool heap_destroy(HeapHandle heap) noexcept;
// A block of `size` bytes (zero-filled when asked), or nullptr on failure.
HOST_API void* heap_alloc(HeapHandle heap, std::size_t size, bool zero_fill) noexcept;
// False when the block does not belong to the heap.
HOST_API bool heap_free(HeapHandle heap, void* block) noexcept;
// Bytes currently allocated from the heap (0 for a null handle).
HOST_API std::size_t heap_bytes_in_use(HeapHandle heap) noexcept;

}  // namespace host
