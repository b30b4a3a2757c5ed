/*
 * Checks the host heap's accounting and its refusals. Each test creates its own heaps, allocates
 * from them and compares returned pointers, byte counts and the last error. Injected faults then
 * make chosen calls fail, to show that the heap works normally again afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "host/fault_injection.h"
#include "host/heap.h"
#include "host/last_error.h"

namespace {

TEST(Heap, DestroyReleasesEveryBlock) {
    host::HeapHandle heap = host::heap_create(8192);
    ASSERT_NE(heap, nullptr);
    auto* a = static_cast<unsigned char*>(host::heap_alloc(heap, 100, true));
    ASSERT_NE(a, nullptr);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(a[i], 0);
    }
    ASSERT_NE(host::heap_alloc(heap, 5000, false), nullptr);
    // The figure counts the bytes asked for, 100 + 5000, with no headers or rounding.
    EXPECT_EQ(host::heap_bytes_in_use(heap), 5100u);
    EXPECT_TRUE(host::heap_free(heap, a));
    EXPECT_EQ(host::heap_bytes_in_use(heap), 5000u);
    EXPECT_TRUE(host::heap_destroy(heap));  // frees the 5000-byte block; LeakSanitizer checks
}

TEST(Heap, ForeignAndDoubleFreesAreRefused) {
    host::HeapHandle a = host::heap_create(0);
    host::HeapHandle b = host::heap_create(0);
    void* block = host::heap_alloc(a, 16, false);
    // Only the heap that gave out a block may free it. The refusal must leave the block live, as
    // its owner frees it on the next line.
    EXPECT_FALSE(host::heap_free(b, block));
    EXPECT_TRUE(host::heap_free(a, block));
    EXPECT_FALSE(host::heap_free(a, block));
    EXPECT_EQ(host::last_error(), host::kErrorInvalidParameter);
    host::heap_destroy(a);
    host::heap_destroy(b);
}

TEST(Heap, MaximumSizeLimitsAllocations) {
    host::HeapHandle heap = host::heap_create(0, 1000);
    EXPECT_NE(host::heap_alloc(heap, 600, false), nullptr);
    // The limit applies to the total: 600 fits within 1000, but another 600 would make 1200.
    EXPECT_EQ(host::heap_alloc(heap, 600, false), nullptr);
    EXPECT_EQ(host::last_error(), host::kErrorNotEnoughMemory);
    host::heap_destroy(heap);
}

TEST(Heap, InjectedFailuresFireOnce) {
    host::inject_fault(host::Fault::HeapCreate);
    EXPECT_EQ(host::heap_create(0), nullptr);
    host::HeapHandle heap = host::heap_create(0);
    ASSERT_NE(heap, nullptr);
    // The count is the number of calls let through first: one allocation succeeds, the second
    // fails and the third succeeds again.
    host::inject_fault(host::Fault::HeapAlloc, 1);
    EXPECT_NE(host::heap_alloc(heap, 8, false), nullptr);
    EXPECT_EQ(host::heap_alloc(heap, 8, false), nullptr);
    EXPECT_NE(host::heap_alloc(heap, 8, false), nullptr);
    host::heap_destroy(heap);
}

}  // namespace
