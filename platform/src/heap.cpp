/*
 * Provides separate heaps on top of malloc, each with its own lock, optional size limit and table
 * of live blocks. Allocation enters a block in the table and freeing looks it up there, which lets
 * heap_free refuse foreign pointers and heap_destroy release whatever is left. Failures return
 * null or false and set the last error.
 */
#include "host/heap.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

#include "fault_injection.h"
#include <algorithm>

#include "host/last_error.h"

namespace host {

// The sum of the sizes in blocks equals in_use, and both change together under the mutex. A
// maximum of 0 means no limit.
struct Heap {
    std::mutex mutex;
    std::size_t maximum = 0;
    std::size_t in_use = 0;
    std::unordered_map<void*, std::size_t> blocks;
};

HeapHandle heap_create(std::size_t /*initial_size*/, std::size_t maximum_size) noexcept {
    if (detail::consume_fault(Fault::HeapCreate)) {
        set_last_error(kErrorNotEnoughMemory);
        return nullptr;
    }
    auto* heap = new (std::nothrow) Heap;
    if (heap == nullptr) {
        set_last_error(kErrorNotEnoughMemory);
        return nullptr;
    }
    heap->maximum = maximum_size;
    return heap;
}

// Takes no lock, because the mutex dies with the heap: no other thread may still be using it.
bool heap_destroy(HeapHandle heap) noexcept {
    if (heap == nullptr) {
        set_last_error(kErrorInvalidHandle);
        return false;
    }
    for (auto& [block, size] : heap->blocks) {
        std::free(block);
    }
    delete heap;
    return true;
}

void* heap_alloc(HeapHandle heap, std::size_t size, bool zero_fill) noexcept {
    if (heap == nullptr) {
        set_last_error(kErrorInvalidHandle);
        return nullptr;
    }
    if (detail::consume_fault(Fault::HeapAlloc)) {
        set_last_error(kErrorNotEnoughMemory);
        return nullptr;
    }
    std::lock_guard lock(heap->mutex);
    // Compares against the room left, since in_use + size could overflow. With a maximum of 100
    // and 70 in use, a request for 40 exceeds 30 and fails.
    if (heap->maximum != 0 && size > heap->maximum - std::min(heap->maximum, heap->in_use)) {
        set_last_error(kErrorNotEnoughMemory);
        return nullptr;
    }
    // An empty request still gets one real byte, so its address is unique, but it counts as 0.
    void* block = zero_fill ? std::calloc(1, size == 0 ? 1 : size) : std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        set_last_error(kErrorNotEnoughMemory);
        return nullptr;
    }
    try {
        heap->blocks.emplace(block, size);
    } catch (...) {
        // Without a table entry the block could never be freed through this heap.
        std::free(block);
        set_last_error(kErrorNotEnoughMemory);
        return nullptr;
    }
    heap->in_use += size;
    return block;
}

bool heap_free(HeapHandle heap, void* block) noexcept {
    if (heap == nullptr || block == nullptr) {
        set_last_error(kErrorInvalidParameter);
        return false;
    }
    std::lock_guard lock(heap->mutex);
    auto it = heap->blocks.find(block);
    if (it == heap->blocks.end()) {
        set_last_error(kErrorInvalidParameter);
        return false;
    }
    heap->in_use -= it->second;
    std::free(block);
    heap->blocks.erase(it);
    return true;
}

std::size_t heap_bytes_in_use(HeapHandle heap) noexcept {
    if (heap == nullptr) {
        return 0;
    }
    std::lock_guard lock(heap->mutex);
    return heap->in_use;
}

}  // namespace host
