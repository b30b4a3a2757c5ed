// Every query under memory exhaustion at each allocation in turn: it returns 0 or -1,
// never throws, and a failed record query still hands out a whole record.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <cstdlib>
#include <new>

#include "modelspec/spec_queries.h"
#include "store_fixture.h"

// The replacement pairs malloc with free on purpose; GCC cannot see that the two
// replaced operators belong together.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {

// Allocations left before operator new fails; negative: never fail.
std::atomic<long> g_allocations_left{-1};

}  // namespace

void* operator new(std::size_t size) {
    if (g_allocations_left.load() == 0) {
        throw std::bad_alloc();
    }
    if (g_allocations_left.load() > 0) {
        --g_allocations_left;
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using namespace m3;

constexpr const char* kModel =
    "[DeviceCapabilities]\nFiledePendenciesNum=2\nFiledePendencies01=A.DLL\nFiledePendencies02=B.DLL\n"
    "Copies=5\nPapersNum=2\nPapers01=9\nPapers02=43\nDataTypeNum=1\nDataType01=RAW\n"
    "[DefaultDevmode]\nCopies=3\n[DefaultPrivateDevmode]\nFrame=1\n"
    "[PaperInfo]\nPaperInfoNum=2\nPaperInfo01=A4,9,2480,3508\nPaperInfo02=Postcard,43\n"
    "[DeviceInfo]\nSrcPaperInfoNum=1\nSrcPaperInfo01=A4,9\n";

// Runs `query` with the n-th allocation failing for n = 0, 1, ... until it succeeds;
// `check` looks at each outcome once allocations work again.
template <typename Query, typename Check>
int failures_until_success(Query query, Check check) {
    for (int n = 0; n < 1000; ++n) {
        g_allocations_left = n;
        const int result = query();
        g_allocations_left = -1;
        EXPECT_TRUE(result == 0 || result == -1) << "allocation " << n;
        check(result);
        if (result == 0) {
            return n;
        }
    }
    ADD_FAILURE() << "never succeeded";
    return -1;
}

class AllocationFailureTest : public ::testing::Test {
protected:
    spec::SpecStore store_ = m3test::store_of(kModel);
};

TEST_F(AllocationFailureTest, RecordQueriesFailCleanlyAndKeepTheirDefaults) {
    DeviceCapability caps;
    const int allocations = failures_until_success(
        [&] {
            std::memset(&caps, 0xEE, sizeof caps);
            return spec::get_device_capability(&store_, &caps);
        },
        [&](int) {
            // Without a reader the buffer stays as it was; otherwise it holds a whole
            // record: the defaults, and what was read before memory ran out.
            if (caps.Orientation != static_cast<std::int16_t>(0xEEEE)) {
                EXPECT_EQ(caps.Orientation, 90);
                EXPECT_TRUE(caps.Copies == 999 || caps.Copies == 5);
            }
        });
    EXPECT_GT(allocations, 0);
    EXPECT_EQ(caps.Copies, 5);
    EXPECT_EQ(caps.DataTypeNum, 1);

    DevmodeSetting devmode;
    failures_until_success([&] { return spec::get_devmode_setting(&store_, &devmode); },
                           [&](int result) {
                               if (result == 0) {
                                   EXPECT_EQ(devmode.Public.Copies, 3);
                               }
                           });
    EXPECT_EQ(devmode.Private.Frame, 1);
}

TEST_F(AllocationFailureTest, ListQueriesFailCleanly) {
    PaperInfo papers[2];
    const auto no_check = [](int) {};
    failures_until_success([&] { return spec::enum_paper_info(&store_, 2, papers); }, no_check);
    EXPECT_EQ(papers[1].Code, 43);
    NamedCode sources[1];
    failures_until_success([&] { return spec::enum_src_paper_info(&store_, 1, sources); }, no_check);
    EXPECT_EQ(sources[0].Code, 9);
    NameSlot files[2];
    failures_until_success([&] { return spec::enum_file_dependencies(&store_, 2, files); }, no_check);
    EXPECT_EQ(name_of(files[1]), "B.DLL");
}

}  // namespace
