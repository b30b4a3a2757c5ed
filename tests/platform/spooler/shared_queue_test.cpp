// One queue for every process of a root: jobs printed by another process are listed,
// cancelled from here and reported failed when their process dies; printer data written
// elsewhere is read here.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "../ipc/peer_process.h"
#include "host/last_error.h"
#include "spool_root.h"
#include "spooler/errors.h"
#include "spooler/spooler.h"

namespace fs = std::filesystem;

namespace {

using spooler::PrinterHandle;

// The port of the fixture's M3 Photo. Whether this file exists, and how long it is, tells the
// tests if a job was delivered.
constexpr std::u16string_view kPort = u"C:\\output\\photo.prn";

// This process holds printer_ open on the same root as the peers it starts. The root is a member,
// so it is ready before SetUp opens the printer.
class SharedQueue : public ::testing::Test {
protected:
    void SetUp() override { printer_ = spooler::open_printer(u"M3 Photo"); }
    void TearDown() override { spooler::close_printer(printer_); }

    // The caller owns the result; the tests put it into a unique_ptr at once.
    static ipctest::PeerProcess* peer(std::vector<std::string> args) {
        return new ipctest::PeerProcess(M3_SPOOL_PEER, std::move(args));
    }
    // Waits for the peer's first line and takes the number after the eight characters of "started
    // ", so "started 12" gives 12. Any other line gives 0, the value start_doc_printer returns on
    // failure, so the tests need to check for just that.
    static std::uint32_t started_id(ipctest::PeerProcess& p) {
        const std::string line = p.read_line();
        return line.rfind("started ", 0) == 0 ? static_cast<std::uint32_t>(std::stoul(line.substr(8))) : 0;
    }

    m3test::SpoolRoot root_;
    PrinterHandle printer_ = PrinterHandle::None;
};

TEST_F(SharedQueue, AJobOfAnotherProcessIsListedHere) {
    // The peer writes half of the bytes, 50000, before it reports its id and then waits for input.
    // The job is therefore open and partly written while the checks below run.
    std::unique_ptr<ipctest::PeerProcess> p(peer({"print", "M3 Photo", "100000"}));
    const auto id = started_id(*p);
    ASSERT_NE(id, 0u);
    const auto jobs = spooler::enum_jobs(printer_, 0, 10);
    ASSERT_TRUE(jobs);
    ASSERT_EQ(jobs->size(), 1u);
    EXPECT_EQ((*jobs)[0].job_id, id);
    EXPECT_EQ((*jobs)[0].document_name, u"Peer document");
    EXPECT_EQ((*jobs)[0].user_name, u"tester");
    EXPECT_EQ((*jobs)[0].status & spooler::kJobStatusError, 0u);
    EXPECT_EQ(spooler::get_printer(printer_)->job_count, 1u);
    ASSERT_TRUE(spooler::get_job(printer_, id));
    // End of input releases the peer's getline just as a line would, and it goes on to write the
    // second half.
    p->close_input();
    EXPECT_EQ(p->read_line(), "ended 1");
    EXPECT_EQ(p->wait(), 0);
    EXPECT_TRUE(spooler::enum_jobs(printer_, 0, 10)->empty());
    // Both halves arrived: 2 x 50000 bytes.
    EXPECT_EQ(fs::file_size(root_.host_path(kPort)), 100000u);
}

TEST_F(SharedQueue, CancelHereStopsTheJobThereAndNothingIsDelivered) {
    std::unique_ptr<ipctest::PeerProcess> p(peer({"print", "M3 Photo", "100000"}));
    const auto id = started_id(*p);
    ASSERT_NE(id, 0u);
    // The peer is blocked on its input at this point, so it learns of the cancellation when it
    // next writes or ends the document.
    ASSERT_TRUE(spooler::set_job(printer_, id, spooler::JobCommand::Cancel));
    EXPECT_TRUE(spooler::enum_jobs(printer_, 0, 10)->empty());
    p->close_input();
    EXPECT_EQ(p->read_line(), "ended 0 " + std::to_string(spooler::kErrorPrintCancelled));
    // The peer exits with 0 once it has reported how the document ended, even if it failed. The
    // line read above carries the result.
    EXPECT_EQ(p->wait(), 0);
    EXPECT_FALSE(fs::exists(root_.host_path(kPort)));
    EXPECT_TRUE(root_.files_in(spooler::default_spool_directory()).empty());
}

TEST_F(SharedQueue, AJobWhoseProcessDiedIsFailedNeverDeliveredAndCanBeDeleted) {
    std::unique_ptr<ipctest::PeerProcess> p(peer({"print", "M3 Photo", "100000"}));
    const auto id = started_id(*p);
    ASSERT_NE(id, 0u);
    p->kill_hard();
    // The peer must be gone before the job is queried, or it could still look alive.
    p->wait();
    const auto job = spooler::get_job(printer_, id);
    ASSERT_TRUE(job);
    EXPECT_NE(job->status & spooler::kJobStatusError, 0u);
    EXPECT_EQ(job->status & spooler::kJobStatusPrinting, 0u);
    EXPECT_FALSE(fs::exists(root_.host_path(kPort)));
    // The failed job stays in the queue until it is deleted, and its spool file goes with it.
    ASSERT_TRUE(spooler::set_job(printer_, id, spooler::JobCommand::Delete));
    EXPECT_TRUE(spooler::enum_jobs(printer_, 0, 10)->empty());
    EXPECT_TRUE(root_.files_in(spooler::default_spool_directory()).empty());
}

TEST_F(SharedQueue, PrinterDataWrittenByAnotherProcessIsReadHere) {
    ASSERT_TRUE(spooler::get_printer_data(printer_, u"PriorMode"));  // loaded before the change
    std::unique_ptr<ipctest::PeerProcess> p(peer({"set-data", "M3 Photo", "UniqueID"}));
    ASSERT_EQ(p->wait(), 0);
    const auto value = spooler::get_printer_data(printer_, u"UniqueID");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->bytes, (std::vector<std::uint8_t>{1, 2, 3}));
    // The peer changed one value; the others in printers.ini must have survived its rewrite.
    EXPECT_EQ(spooler::get_printer_data(printer_, u"Title")->type, spooler::kDataString);
}

TEST_F(SharedQueue, ProcessesStartingJobsAtOnceGetDistinctIds) {
    std::vector<std::unique_ptr<ipctest::PeerProcess>> peers;
    // The peers are all launched before any id is read, so their starts can overlap with each
    // other and with the one below. Each then holds its document open until its input closes.
    for (int i = 0; i < 4; ++i) peers.emplace_back(peer({"start", "M3 Photo"}));
    std::set<std::string> ids;
    const auto own = spooler::start_doc_printer(printer_, {u"mine"});
    ASSERT_NE(own, 0u);
    ids.insert(std::to_string(own));
    for (auto& p : peers) ids.insert(p->read_line());
    // Four peers and this process make five. A repeated id would shrink the set.
    EXPECT_EQ(ids.size(), 5u);
    // A peer that fails prints 0, which would still count as one distinct entry, so it is ruled
    // out separately.
    EXPECT_EQ(ids.count("0"), 0u);
    for (auto& p : peers) p->close_input();
    spooler::abort_printer(printer_);
}

}  // namespace
