// Copy-data messages between processes: found by class, answered, bounded by the timeout.
#include "ipc/copy_data.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>

#include "peer_process.h"
#include "support/temp_root.h"

using namespace std::chrono_literals;

namespace {

// The peer answers with tag plus length, so these 16 bytes show up in its reply.
const std::array<std::uint8_t, 16> kData{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

class CopyData : public ::testing::Test {
protected:
    // A fresh root for each test, which the peer also receives, keeps receivers of other tests out
    // of the searches.
    m3test::TempRoot root;
};

TEST_F(CopyData, AReceiverInAnotherProcessIsFoundAndAnswers) {
    ipctest::PeerProcess peer({"receive", "ZephPrtSmon", "0"});
    // The peer prints this only once its receiver has started; searching earlier could find
    // nothing.
    ASSERT_EQ(peer.read_line(), "ready");
    const auto found = ipc::find_receivers("ZephPrtSmon");
    ASSERT_EQ(found.size(), 1u);
    // Tag 100 plus 16 bytes is 116, so both reached the other process.
    EXPECT_EQ(ipc::send_copy_data(found[0], 100, kData, 2s), 116);
    EXPECT_TRUE(ipc::find_receivers("OtherClass").empty());
    // End of input ends the peer's read loop, so it exits normally with 0 and its receiver is
    // destroyed.
    peer.close_input();
    EXPECT_EQ(peer.wait(), 0);
    EXPECT_TRUE(ipc::find_receivers("ZephPrtSmon").empty());
}

TEST_F(CopyData, AReceiverTooSlowToAnswerIsNoAnswer) {
    ipctest::PeerProcess peer({"receive", "ZephPrtSmon", "3000"});
    ASSERT_EQ(peer.read_line(), "ready");
    const auto found = ipc::find_receivers("ZephPrtSmon");
    ASSERT_EQ(found.size(), 1u);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ipc::send_copy_data(found[0], 100, kData, 200ms), std::nullopt);
    // Well below the peer's 3000 ms delay, so the sender's own 200 ms limit must have ended the
    // call; the rest is slack for a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
}

TEST_F(CopyData, AKilledReceiverIsDroppedFromTheClass) {
    ipctest::PeerProcess peer({"receive", "ZephPrtSmon", "0"});
    ASSERT_EQ(peer.read_line(), "ready");
    const auto before = ipc::find_receivers("ZephPrtSmon");
    ASSERT_EQ(before.size(), 1u);
    // SIGKILL leaves the receiver no chance to unregister. The wait that follows makes sure the
    // process is gone before its old entry is used.
    peer.kill_hard();
    peer.wait();
    EXPECT_EQ(ipc::send_copy_data(before[0], 100, kData, 500ms), std::nullopt);
    EXPECT_TRUE(ipc::find_receivers("ZephPrtSmon").empty());
}

TEST_F(CopyData, ReceiversInOneProcessAreListedOldestFirst) {
    auto first = ipc::CopyDataReceiver::start("ZephPrtSmon", [](std::uint32_t, auto) { return 1; });
    auto second = ipc::CopyDataReceiver::start("ZephPrtSmon", [](std::uint32_t, auto) { return 2; });
    ASSERT_TRUE(first && second);
    const auto found = ipc::find_receivers("ZephPrtSmon");
    ASSERT_EQ(found.size(), 2u);
    // The handlers' different answers identify the receivers, so 1 then 2 proves the order. An
    // empty payload is accepted too.
    EXPECT_EQ(ipc::send_copy_data(found[0], 0, {}, 1s), 1);
    EXPECT_EQ(ipc::send_copy_data(found[1], 0, {}, 1s), 2);
}

TEST_F(CopyData, BadClassNamesAreRefused) {
    EXPECT_FALSE(ipc::CopyDataReceiver::start("", [](std::uint32_t, auto) { return 0; }));
    EXPECT_FALSE(ipc::CopyDataReceiver::start("../x", [](std::uint32_t, auto) { return 0; }));
}

}  // namespace
