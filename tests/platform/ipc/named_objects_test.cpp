// Named shared memory, mutex and event, within a process and across real processes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "host/paths.h"
#include "ipc/named_event.h"
#include "ipc/named_mutex.h"
#include "ipc/names.h"
#include "ipc/shared_memory.h"
#include "peer_process.h"
#include "shared_record.h"
#include "support/temp_root.h"

using namespace std::chrono_literals;

namespace {

class NamedObjects : public ::testing::Test {
protected:
    // Objects are named within the current root, so a new one per test keeps leftover names from
    // colliding.
    m3test::TempRoot root;
};

TEST_F(NamedObjects, NamesAreFilesOfTheRootWithGlobalAsAFolder) {
    const auto path = ipc::object_path("Global\\abc_SEM");
    ASSERT_TRUE(path) << path.message();
    EXPECT_EQ(*path, root.path() / ".ipc" / "Global" / "abc_SEM");
}

class BadNames : public NamedObjects, public ::testing::WithParamInterface<const char*> {};
// Inherits the fixture so that a valid root exists and the name alone can cause the refusal. The
// cases cover an empty name, an empty or foreign prefix, nesting, climbing, a slash and a control
// character.
TEST_P(BadNames, AreRefused) { EXPECT_FALSE(ipc::object_path(GetParam())); }
INSTANTIATE_TEST_SUITE_P(, BadNames,
                         ::testing::Values("", "Global\\", "Other\\x", "Global\\a\\b", "Global\\..", "a/b", "..",
                                           "Global\\a\nb"));

TEST_F(NamedObjects, SecondOpenSeesTheFirstsContents) {
    auto first = ipc::SharedMemory::open("Global\\m", 64);
    ASSERT_TRUE(first) << first.message();
    EXPECT_FALSE(first->existed());
    // Six bytes include the terminating zero, which the string comparison below relies on.
    std::memcpy(first->data(), "hello", 6);
    auto second = ipc::SharedMemory::open("Global\\m", 64);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->existed());
    EXPECT_STREQ(static_cast<const char*>(second->data()), "hello");
}

TEST_F(NamedObjects, MemoryNobodyHoldsStartsAgainZeroFilled) {
    {
        // The inner scope closes the only handle. The non-zero fill would show up if the next open
        // reused the old contents.
        auto first = ipc::SharedMemory::open("Global\\m", 64);
        ASSERT_TRUE(first);
        std::memset(first->data(), 0x5A, 64);
    }
    auto again = ipc::SharedMemory::open("Global\\m", 64);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->existed());
    const auto* bytes = static_cast<const unsigned char*>(again->data());
    for (int i = 0; i < 64; ++i) ASSERT_EQ(bytes[i], 0) << i;
}

TEST_F(NamedObjects, ExistingMemoryTooSmallIsRefused) {
    // Stays open during the second call; mapping 32 bytes over this 16-byte object would reach
    // past its end.
    auto small = ipc::SharedMemory::open("Global\\m", 16);
    ASSERT_TRUE(small);
    EXPECT_FALSE(ipc::SharedMemory::open("Global\\m", 32));
}

TEST_F(NamedObjects, TwoRootsNeverMeet) {
    auto here = ipc::SharedMemory::open("Global\\m", 8);
    ASSERT_TRUE(here);
    // Creating another root makes it the current one, so the same name now leads to a different
    // object while the first is still held.
    m3test::TempRoot other;
    auto there = ipc::SharedMemory::open("Global\\m", 8);
    ASSERT_TRUE(there);
    EXPECT_FALSE(there->existed());
}

TEST_F(NamedObjects, MutexWaitIsBoundedWhileAnotherProcessHoldsIt) {
    ipctest::PeerProcess peer({"hold-mutex", "Global\\x_SEM"});
    // The peer reports only after taking the mutex; without this line the wait below could win it.
    ASSERT_EQ(peer.read_line(), "held");
    auto mutex = ipc::NamedMutex::open("Global\\x_SEM");
    ASSERT_TRUE(mutex);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(mutex->wait(200ms), ipc::WaitResult::TimedOut);
    // Slightly under 200 ms, to allow for timer rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 190ms);
}

TEST_F(NamedObjects, MutexOfAKilledOwnerIsAbandonedOnceThenWhole) {
    auto mutex = ipc::NamedMutex::open("Global\\x_SEM");
    ASSERT_TRUE(mutex);
    ipctest::PeerProcess peer({"hold-mutex", "Global\\x_SEM"});
    ASSERT_EQ(peer.read_line(), "held");
    // The peer dies without releasing. The handle here was opened beforehand, so it must notice
    // the dead owner by itself.
    peer.kill_hard();
    EXPECT_EQ(peer.wait(), -SIGKILL);
    // Abandoned still grants ownership, so it needs a release like Acquired does. It is reported
    // once; the next wait finds an ordinary mutex.
    EXPECT_EQ(mutex->wait(2s), ipc::WaitResult::Abandoned);
    mutex->release();
    EXPECT_EQ(mutex->wait(2s), ipc::WaitResult::Acquired);
    mutex->release();
}

TEST_F(NamedObjects, MutexExcludesThreadsOfOneProcess) {
    auto mutex = ipc::NamedMutex::open("Global\\x_SEM");
    ASSERT_TRUE(mutex);
    ASSERT_EQ(mutex->wait(1s), ipc::WaitResult::Acquired);
    std::atomic<int> seen{-1};
    std::thread other([&] {
        auto again = ipc::NamedMutex::open("Global\\x_SEM");
        // The thread stores its result for the main thread to check after the join. -2 marks a
        // failed open, so it cannot pass for a timeout.
        seen = again ? static_cast<int>(again->wait(100ms)) : -2;
    });
    other.join();
    EXPECT_EQ(seen, static_cast<int>(ipc::WaitResult::TimedOut));
    mutex->release();
}

// Two writers in other processes rewrite the record while this one reads it; every read
// under the mutex sees a text and number of the same round.
TEST_F(NamedObjects, RecordHammeredByOtherProcessesIsNeverTorn) {
    // Opened before the writers start. The new memory is zero-filled, and a record with number 0
    // and empty text counts as consistent, so early reads pass.
    auto memory = ipc::SharedMemory::open("Global\\rec", sizeof(ipctest::SharedRecord));
    // The writers append _SEM to the memory's name, so this must match for all three to share one
    // mutex.
    auto mutex = ipc::NamedMutex::open("Global\\rec_SEM");
    ASSERT_TRUE(memory && mutex);
    ipctest::PeerProcess a({"hammer", "Global\\rec", "700"});
    ipctest::PeerProcess b({"hammer", "Global\\rec", "700"});
    const auto* record = static_cast<const ipctest::SharedRecord*>(memory->data());
    // Reads on for 200 ms beyond the writers' 700 ms, so their last rounds are covered too.
    const auto end = std::chrono::steady_clock::now() + 900ms;
    int reads = 0, changes = 0;
    std::uint32_t last = 0;
    while (std::chrono::steady_clock::now() < end) {
        // Released at the end of each pass, which gives the writers their turn.
        ipc::MutexLock lock(*mutex, 1s);
        ASSERT_TRUE(lock.acquired());
        ASSERT_TRUE(ipctest::consistent(*record)) << "torn at round " << record->number;
        // Each writer counts its own rounds from 1, so the number may go down as well as up; any
        // difference counts as a change.
        changes += record->number != last;
        last = record->number;
        ++reads;
    }
    EXPECT_EQ(a.wait(), 0);
    EXPECT_EQ(b.wait(), 0);
    EXPECT_GT(changes, 1) << "the writers never got the mutex between " << reads << " reads";
}

TEST_F(NamedObjects, EventWaitTimesOutWithoutASignal) {
    auto event = ipc::NamedEvent::open("Global\\e_EVENT");
    ASSERT_TRUE(event);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(event->wait(100ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 95ms);
}

TEST_F(NamedObjects, PulseFromAnotherProcessWakesAWaiterAndLeavesTheEventClear) {
    auto event = ipc::NamedEvent::open("Global\\e_EVENT");
    ASSERT_TRUE(event);
    // 500 pulses 2 ms apart last about a second. A pulse reaches only those already waiting, so
    // the repeats make up for any sent before the wait begins.
    ipctest::PeerProcess peer({"pulse", "Global\\e_EVENT", "500"});
    EXPECT_TRUE(event->wait(5s));
    // The peer must have finished before the event is checked as clear, or a late pulse could
    // satisfy that wait.
    EXPECT_EQ(peer.wait(), 0);
    EXPECT_FALSE(event->wait(20ms));
}

TEST_F(NamedObjects, SetEventStaysSignalledUntilReset) {
    auto event = ipc::NamedEvent::open("Global\\e_EVENT");
    ASSERT_TRUE(event);
    event->set();
    // A zero timeout only polls. The second success shows that waiting does not use up the signal.
    EXPECT_TRUE(event->wait(0ms));
    EXPECT_TRUE(event->wait(0ms));
    event->reset();
    EXPECT_FALSE(event->wait(10ms));
}

TEST_F(NamedObjects, PulseWakesEveryWaiter) {
    auto event = ipc::NamedEvent::open("Global\\e_EVENT");
    ASSERT_TRUE(event);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i) {
        waiters.emplace_back([&] {
            auto mine = ipc::NamedEvent::open("Global\\e_EVENT");
            if (mine && mine->wait(5s)) ++woken;
        });
    }
    // There is just one pulse, so all four threads need time to be waiting; one that came late
    // would sleep out its 5 s and not be counted.
    std::this_thread::sleep_for(100ms);
    event->pulse();
    for (auto& t : waiters) t.join();
    EXPECT_EQ(woken, 4);
}

}  // namespace
