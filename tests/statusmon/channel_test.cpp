// The status channel: its names, the printer's identifier, the record and bounded access
// across processes.
#include "statusmon/status_channel.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include "../platform/ipc/peer_process.h"
#include "ipc/names.h"
#include "monitor_root.h"

using namespace std::chrono_literals;

namespace {

using statusmon::OpenStatusChannel;

class Channel : public ::testing::Test {
protected:
    // Reads the stored value through the spooler and not through the channel, so a test can
    // compare what was saved with what the channel reports.
    std::optional<spooler::PrinterData> unique_id() {
        const auto h = spooler::open_printer(u"M3 Photo");
        auto value = spooler::get_printer_data(h, u"UniqueID");
        spooler::close_printer(h);
        return value;
    }
    montest::MonitorRoot root_;
};

TEST(ChannelNames, AreTheFormattedIdentifierInTheGlobalNamespace) {
    const ipc::Guid g{0x00112233, 0x4455, 0x6677, {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}};
    const auto names = statusmon::channel_names(g);
    // The identifier is written in lower case with its fields in reading order, and the mutex and
    // event only add a suffix to the memory's name.
    EXPECT_EQ(names.memory, "Global\\00112233-4455-6677-8899-aabbccddeeff");
    EXPECT_EQ(names.mutex, "Global\\00112233-4455-6677-8899-aabbccddeeff_SEM");
    EXPECT_EQ(names.event, "Global\\00112233-4455-6677-8899-aabbccddeeff_EVENT");
}

TEST_F(Channel, AStoredIdentifierNamesTheObjects) {
    // The first three fields are stored low byte first: 33221100 reads as 00112233, 5544 as 4455
    // and 7766 as 6677. The last eight bytes keep their order.
    root_.configure("\n[PrinterData M3 Photo]\nUniqueID = binary:33221100554477668899AABBCCDDEEFF\n");
    auto channel = OpenStatusChannel(u"M3 Photo");
    ASSERT_TRUE(channel);
    EXPECT_TRUE(std::filesystem::exists(root_.path() / ".ipc/Global/00112233-4455-6677-8899-aabbccddeeff"));
    EXPECT_TRUE(std::filesystem::exists(root_.path() / ".ipc/Global/00112233-4455-6677-8899-aabbccddeeff_SEM"));
    EXPECT_TRUE(std::filesystem::exists(root_.path() / ".ipc/Global/00112233-4455-6677-8899-aabbccddeeff_EVENT"));
    const auto id = channel->GetIdentifier();
    ASSERT_TRUE(id);
    // GetIdentifier hands back the bytes as stored, so the first is 0x33 and not the 0x00 that
    // opens the name.
    EXPECT_EQ((*id)[0], 0x33);
    EXPECT_EQ((*id)[15], 0xFF);
}

class BadUniqueId : public Channel, public ::testing::WithParamInterface<const char*> {};

TEST_P(BadUniqueId, IsReplacedByANewOneThatIsKept) {
    root_.configure(GetParam());
    auto channel = OpenStatusChannel(u"M3 Photo");
    ASSERT_TRUE(channel);
    const auto stored = unique_id();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, spooler::kDataBinary);
    ASSERT_EQ(stored->bytes.size(), 16u);
    const auto id = channel->GetIdentifier();
    ASSERT_TRUE(id);
    EXPECT_EQ(std::vector<std::uint8_t>(id->begin(), id->end()), stored->bytes);
    // After the reset the value has to be read again from where it was saved, so equality shows
    // that the new identifier was kept.
    spooler::reset_spooler();  // a later process reads the same one
    EXPECT_EQ(unique_id(), stored);
}

// The stored values are wrong in type (a dword), one byte short (15) and one byte long (17); only
// a binary value of exactly 16 bytes is usable.
INSTANTIATE_TEST_SUITE_P(
    , BadUniqueId,
    ::testing::Values("", "\n[PrinterData M3 Photo]\nUniqueID = dword:00000010\n",
                      "\n[PrinterData M3 Photo]\nUniqueID = binary:00112233445566778899AABBCCDDEE\n",
                      "\n[PrinterData M3 Photo]\nUniqueID = binary:00112233445566778899AABBCCDDEEFF00\n"));

TEST_F(Channel, NoChannelWithoutAPrinter) {
    EXPECT_FALSE(OpenStatusChannel(u""));
    EXPECT_FALSE(OpenStatusChannel(u"Nobody's printer"));
}

TEST_F(Channel, TheFirstOpenerFindsEverythingZeroButTheIdentifier) {
    auto channel = OpenStatusChannel(u"M3 Photo");
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->GetCommand(), 0);
    EXPECT_EQ(channel->GetMonitorAlive(), 0u);
    EXPECT_EQ(channel->GetButtonEnabled(), 0u);
    EXPECT_EQ(channel->GetWriterActive(), 0u);
    EXPECT_EQ(channel->GetDocumentName(), u"");
    EXPECT_EQ(channel->GetOffline(), 0u);
    EXPECT_EQ(channel->GetStatusCode(), 0u);
}

TEST_F(Channel, ALaterOpenerKeepsTheWritersRecord) {
    auto writer = OpenStatusChannel(u"M3 Photo");
    ASSERT_TRUE(writer);
    writer->SetStatusCode(0x87);
    writer->SetDocumentName(u"Holiday.jpg");
    writer->SetWriterActive(1);
    // The writer is still open here, so this second open joins an existing record and must not
    // zero it as a first open would.
    auto monitor = OpenStatusChannel(u"M3 Photo");
    ASSERT_TRUE(monitor);
    EXPECT_EQ(monitor->GetStatusCode(), 0x87u);
    EXPECT_EQ(monitor->GetDocumentName(), u"Holiday.jpg");
    EXPECT_EQ(monitor->GetWriterActive(), 1u);
}

TEST_F(Channel, DocumentNamesKeep254UnitsAndTheirZero) {
    auto channel = OpenStatusChannel(u"M3 Photo");
    ASSERT_TRUE(channel);
    const std::u16string exact(254, u'x');
    channel->SetDocumentName(exact);
    EXPECT_EQ(channel->GetDocumentName(), exact);
    // 300 units are cut to 254, and the call leaves a readable name instead of failing.
    channel->SetDocumentName(std::u16string(300, u'y'));
    EXPECT_EQ(channel->GetDocumentName(), std::u16string(254, u'y'));
}

TEST_F(Channel, APulseWakesAWaiterOnce) {
    auto a = OpenStatusChannel(u"M3 Photo");
    auto b = OpenStatusChannel(u"M3 Photo");
    ASSERT_TRUE(a && b);
    std::thread pulser([&] {
        // Gives the other thread time to be waiting already, since a pulse is meant for whoever
        // waits at that moment.
        std::this_thread::sleep_for(50ms);
        b->SignalStatusChange();
    });
    EXPECT_TRUE(a->WaitStatusChange(5s));
    pulser.join();
    // The pulse leaves nothing signalled behind it, so a second wait runs out.
    EXPECT_FALSE(a->WaitStatusChange(10ms));
}

// Call it with the channel already open: the identifier is then stored, and this finds the same
// one and so the name of the mutex the channel uses.
std::string mutex_name() {
    const auto h = spooler::open_printer(u"M3 Photo");
    const auto id = statusmon::GetOrCreateUniqueId(h);
    spooler::close_printer(h);
    return statusmon::channel_names(*id).mutex;
}

TEST_F(Channel, AHungPeerMakesAccessFailInBoundedTimeNotHang) {
    auto channel = OpenStatusChannel(u"M3 Photo");
    ASSERT_TRUE(channel);
    ipctest::PeerProcess holder(M3_MUTEX_PEER, {"hold-mutex", mutex_name()});
    // Waiting for this line makes sure the other process owns the mutex before the channel is
    // used.
    ASSERT_EQ(holder.read_line(), "held");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(channel->GetStatusCode(), std::nullopt);
    EXPECT_FALSE(channel->SetCommand(statusmon::STATUS_CMD_CANCEL));
    // Two accesses, each giving up after about kMutexWait, leave one more wait as slack for a slow
    // machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3 * statusmon::kMutexWait);
}

TEST_F(Channel, AWriterKilledHoldingTheMutexFailsOneAccessThenTheMonitorGoesOn) {
    auto channel = OpenStatusChannel(u"M3 Photo");
    ASSERT_TRUE(channel);
    // Written before the mutex is taken, so that the last read can show the record outlived the
    // killed process.
    channel->SetStatusCode(0x202);
    ipctest::PeerProcess holder(M3_MUTEX_PEER, {"hold-mutex", mutex_name()});
    ASSERT_EQ(holder.read_line(), "held");
    holder.kill_hard();
    EXPECT_EQ(holder.wait(), -SIGKILL);
    EXPECT_EQ(channel->GetStatusCode(), std::nullopt);  // abandoned: reported, not trusted
    // The failed access took over the abandoned mutex and released it, so the next one works
    // normally and finds the old value.
    EXPECT_EQ(channel->GetStatusCode(), 0x202u);
}

// A writer process rewrites the name and the code as fast as it can while this process
// reads them: every read is one of the values written, whole.
TEST_F(Channel, HammeredByAWriterProcessNoReadIsTorn) {
    auto channel = OpenStatusChannel(u"M3 Photo");
    ASSERT_TRUE(channel);
    // The writer runs for 800 ms and the reader for a second, so reading covers the writing and
    // goes on after it.
    ipctest::PeerProcess writer(M3_CHANNEL_PEER, {"hammer", "M3 Photo", "800"});
    const std::u16string long_name(254, u'A');
    const auto end = std::chrono::steady_clock::now() + 1s;
    int names = 0, codes = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (const auto name = channel->GetDocumentName()) {
            // The two names differ in length and letters, so a mixture would match neither. Empty
            // is allowed because a read may come before the first write, as is code 0 below.
            ASSERT_TRUE(*name == long_name || *name == u"BB" || name->empty()) << name->size();
            ++names;
        }
        if (const auto code = channel->GetStatusCode()) {
            ASSERT_TRUE(*code == 0x7A || *code == 0x202 || *code == 0) << *code;
            ++codes;
        }
    }
    // The writer exits with 3 as soon as one of its writes fails, so 0 means that none did.
    EXPECT_EQ(writer.wait(), 0);
    // Reads that return nothing are skipped in the loop, so without these counts the test could
    // pass with every read failing.
    EXPECT_GT(names, 0);
    EXPECT_GT(codes, 0);
}

}  // namespace
