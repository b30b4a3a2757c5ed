/*
 * Creates and destroys device instances and checks the handles that come back from the engine. A
 * process-wide set, guarded by a mutex, holds the live addresses; valid_instance looks there
 * before it reads any memory behind a handle. Strings belong to the heap of their instance and
 * share its lifetime.
 */
#include "device_instance.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

#include "metafile/page_metafile.h"

namespace m3::gdrv {
namespace {

constexpr std::size_t kInitialHeapSize = 8192;

std::mutex g_registry_mutex;
// Callers must hold g_registry_mutex while they use the set.
std::unordered_set<const void*>& registry() {
    static std::unordered_set<const void*> live;
    return live;
}

}  // namespace

DeviceInstance* create_instance() {
    host::HeapHandle heap = host::heap_create(kInitialHeapSize);
    if (heap == nullptr) {
        return nullptr;
    }
    void* block = host::heap_alloc(heap, sizeof(DeviceInstance), true);
    if (block == nullptr) {
        host::heap_destroy(heap);
        return nullptr;
    }
    auto* instance = new (block) DeviceInstance{};
    // The signatures are still zero here, so valid_instance refuses the instance until
    // set_up_devmode writes them.
    instance->heap = heap;
    try {
        std::lock_guard lock(g_registry_mutex);
        registry().insert(instance);
    } catch (...) {
        // Inserting can run out of memory; destroying the heap also frees the block made in it.
        host::heap_destroy(heap);
        return nullptr;
    }
    return instance;
}

void destroy_instance(DeviceInstance* instance) {
    if (instance == nullptr) {
        return;
    }
    {
        std::lock_guard lock(g_registry_mutex);
        // The address leaves the set first, so a later lookup fails before the memory is gone.
        registry().erase(instance);
    }
    discard_page_metafile(*instance);
    instance->signature_head = 0;
    instance->signature_tail = 0;
    // The instance itself lies in this heap and must not be read afterwards.
    host::heap_destroy(instance->heap);
}

DeviceInstance* valid_instance(const void* handle) {
    if (handle == nullptr) {
        return nullptr;
    }
    {
        std::lock_guard lock(g_registry_mutex);
        if (registry().count(handle) == 0) {
            return nullptr;
        }
    }
    auto* instance = static_cast<DeviceInstance*>(const_cast<void*>(handle));
    if (instance->signature_head != kInstanceSignature || instance->signature_tail != kInstanceSignature) {
        return nullptr;
    }
    return instance;
}

DeviceInstance* instance_of(const SURFOBJ* surface) {
    return surface == nullptr ? nullptr : valid_instance(surface->driver_device);
}

char16_t* heap_copy(DeviceInstance& instance, const char16_t* text) {
    if (text == nullptr) {
        return nullptr;
    }
    std::size_t length = 0;
    while (text[length] != 0) {
        ++length;
    }
    // The extra unit stays zero from the zero-filled allocation and ends the text.
    auto* copy = static_cast<char16_t*>(host::heap_alloc(instance.heap, (length + 1) * sizeof(char16_t), true));
    if (copy != nullptr) {
        std::memcpy(copy, text, length * sizeof(char16_t));
    }
    return copy;
}

void heap_release(DeviceInstance& instance, char16_t*& text) {
    if (text != nullptr) {
        host::heap_free(instance.heap, text);
        text = nullptr;
    }
}

}  // namespace m3::gdrv
