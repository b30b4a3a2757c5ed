// Jobs: spooling into the job file, delivery to file and device ports, job control and
// cancellation from another thread.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "host/last_error.h"
#include "spool_root.h"
#include "spooler/errors.h"
#include "spooler/spooler.h"
#include "spooler/test_hooks.h"

namespace fs = std::filesystem;

namespace {

using spooler::PrinterHandle;

// The file port "M3 Photo" delivers to. Its folder is named separately so that tests can list it
// and spot leftover temporaries next to the finished file.
constexpr std::u16string_view kPort = u"C:\\output\\photo.prn";
constexpr std::u16string_view kOutput = u"C:\\output";

// Gives each test its own spool root and one open printer handle. Derived fixtures replace SetUp
// to open a different printer but inherit TearDown, so they must keep their handle in printer_.
class Jobs : public ::testing::Test {
protected:
    void SetUp() override { printer_ = spooler::open_printer(u"M3 Photo"); }
    void TearDown() override {
        // Observers set by the tests capture locals by reference, and those are gone once the test
        // body returns. The observer therefore goes first, before close_printer can touch a job.
        spooler::set_delivery_observer({});
        spooler::close_printer(printer_);
    }

    // True only when the whole span was taken: a refused write and a short count both give false.
    bool write(PrinterHandle h, std::span<const std::uint8_t> bytes) {
        const auto n = spooler::write_printer(h, bytes);
        return n && *n == bytes.size();
    }
    std::string port_contents() const { return root_.read(root_.host_path(kPort)); }
    // Built from the iterator range, so zero bytes inside the data are kept and the result
    // compares exactly with file contents read as a string.
    static std::string text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

    // Lives from before SetUp until after TearDown, so the handle is closed while the root still
    // exists.
    m3test::SpoolRoot root_;
    PrinterHandle printer_ = PrinterHandle::None;
};

TEST_F(Jobs, BytesArriveAtTheFilePortByteForByte) {
    // Spans several delivery pieces, with writes of odd sizes.
    const auto bytes = m3test::pattern_bytes(3 * 64 * 1024 + 777);
    const std::uint32_t id = spooler::start_doc_printer(printer_, {u"Holiday.jpg"});
    ASSERT_NE(id, 0u);
    const std::u16string job_file = spooler::job_file_path(id);
    std::size_t at = 0;
    // After the loop, at is 1 + 4096 + 1024 + 100000 = 105121. The write that follows carries the
    // remaining 92264 of the 197385 bytes.
    for (const std::size_t piece : {1u, 4096u, 1024u, 100000u}) {
        ASSERT_TRUE(write(printer_, std::span(bytes).subspan(at, piece)));
        at += piece;
    }
    ASSERT_TRUE(write(printer_, std::span(bytes).subspan(at)));
    // An empty write succeeds and adds nothing, as the comparisons of contents and size below
    // confirm.
    EXPECT_TRUE(spooler::write_printer(printer_, {}).has_value());

    EXPECT_EQ(root_.read(root_.host_path(job_file)), text(bytes));  // spooled, not yet delivered
    EXPECT_FALSE(fs::exists(root_.host_path(kPort)));
    EXPECT_EQ(spooler::get_job(printer_, id)->size, bytes.size());

    ASSERT_TRUE(spooler::end_doc_printer(printer_));
    EXPECT_EQ(port_contents(), text(bytes));
    EXPECT_FALSE(fs::exists(root_.host_path(job_file)));
    // Listing the folder, rather than looking for the one file, also catches a temporary left
    // behind by the delivery.
    EXPECT_EQ(root_.files_in(kOutput), std::vector<std::string>{"photo.prn"});
    EXPECT_TRUE(spooler::enum_jobs(printer_, 0, 10)->empty());

    // The next job replaces the port file whole.
    ASSERT_NE(spooler::start_doc_printer(printer_, {u"Second"}), 0u);
    // Ten bytes after a job of 197385: if the old file were overwritten in place without being
    // cut, its tail would still follow them.
    ASSERT_TRUE(write(printer_, std::span(bytes).first(10)));
    ASSERT_TRUE(spooler::end_doc_printer(printer_));
    EXPECT_EQ(port_contents(), text(bytes).substr(0, 10));
}

TEST_F(Jobs, AnEmptyJobDeliversAnEmptyFile) {
    ASSERT_NE(spooler::start_doc_printer(printer_, {u"Nothing"}), 0u);
    ASSERT_TRUE(spooler::end_doc_printer(printer_));
    // Existence is checked by itself, so that a missing file cannot pass for an empty one.
    EXPECT_TRUE(fs::exists(root_.host_path(kPort)));
    EXPECT_EQ(port_contents(), "");
}

TEST_F(Jobs, DescribesTheJob) {
    const std::uint32_t id = spooler::start_doc_printer(printer_, {u"Holiday.jpg"});
    ASSERT_TRUE(spooler::start_page_printer(printer_));
    ASSERT_TRUE(spooler::end_page_printer(printer_));
    // This page is begun but never ended, yet total_pages is expected to be 2 below: a page counts
    // from its start.
    ASSERT_TRUE(spooler::start_page_printer(printer_));
    const auto job = spooler::get_job(printer_, id);
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(job->job_id, id);
    EXPECT_EQ(job->printer_name, u"M3 Photo");
    EXPECT_EQ(job->machine_name, u"\\\\BENCH");
    EXPECT_EQ(job->user_name, u"tester");
    EXPECT_EQ(job->notify_name, u"tester");
    EXPECT_EQ(job->document_name, u"Holiday.jpg");
    EXPECT_EQ(job->datatype, u"RAW");
    EXPECT_EQ(job->print_processor, u"m3print");
    EXPECT_EQ(job->driver_name, u"M3 Photo Driver");
    EXPECT_EQ(job->status, spooler::kJobStatusSpooling);
    EXPECT_EQ(job->position, 1u);
    EXPECT_EQ(job->total_pages, 2u);
    EXPECT_GE(job->submitted.year, 2024);
    EXPECT_EQ(spooler::get_printer(printer_)->job_count, 1u);

    // A handle holds one document at a time, so a second job needs a second handle. The job is
    // then looked up through printer_, because jobs belong to the printer and not to the handle
    // that started them.
    const PrinterHandle other = spooler::open_printer(u"M3 Photo");
    const std::uint32_t emf = spooler::start_doc_printer(other, {u"Other", u"", u"NT EMF 1.008"});
    EXPECT_EQ(spooler::get_job(printer_, emf)->datatype, u"NT EMF 1.008");
    EXPECT_GT(emf, id);
    spooler::close_printer(other);
}

TEST_F(Jobs, JobIdsSkipJobFilesLeftBehind) {
    // Takes the file name that job id 1 would use. The first job must move on to id 2 and leave
    // the old contents untouched.
    root_.write_file("C/WINDOWS/system32/spool/PRINTERS", "00001.spl", "old");
    const std::uint32_t id = spooler::start_doc_printer(printer_, {u"d"});
    EXPECT_EQ(id, 2u);
    EXPECT_EQ(root_.read(root_.host_path(spooler::job_file_path(1))), "old");
}

TEST_F(Jobs, DocumentCallsNeedADocument) {
    const std::uint8_t byte = 1;
    // Cleared before the call under test, here and in the other tests, so that a stale code from
    // an earlier call cannot satisfy the check.
    host::set_last_error(0);
    EXPECT_FALSE(spooler::write_printer(printer_, std::span(&byte, 1)).has_value());
    EXPECT_EQ(host::last_error(), spooler::kErrorSplNoStartDoc);
    EXPECT_FALSE(spooler::start_page_printer(printer_));
    EXPECT_FALSE(spooler::end_doc_printer(printer_));
    EXPECT_FALSE(spooler::abort_printer(printer_));
    // With no document there is nothing to be aborted, so this is false even after the failed
    // calls above.
    EXPECT_FALSE(spooler::job_aborted(printer_));

    ASSERT_NE(spooler::start_doc_printer(printer_, {u"d"}), 0u);
    host::set_last_error(0);
    // A second start on a handle with an open document returns 0, the value that stands for
    // failure, since job ids are never 0 here.
    EXPECT_EQ(spooler::start_doc_printer(printer_, {u"again"}), 0u);
    EXPECT_EQ(host::last_error(), spooler::kErrorInvalidPrinterState);
}

TEST_F(Jobs, AbortAndCloseRemoveTheJobAndItsFile) {
    const auto bytes = m3test::pattern_bytes(100);
    // Runs once ending the document with abort_printer and once by closing the handle with the
    // document still open. Both must leave the same state.
    for (const bool by_close : {false, true}) {
        const PrinterHandle h = spooler::open_printer(u"M3 Photo");
        const std::uint32_t id = spooler::start_doc_printer(h, {u"d"});
        ASSERT_TRUE(write(h, bytes));
        EXPECT_TRUE(by_close ? spooler::close_printer(h) : spooler::abort_printer(h));
        EXPECT_FALSE(fs::exists(root_.host_path(spooler::job_file_path(id))));
        // Asked through printer_, because h is no longer open in the closing round.
        EXPECT_FALSE(spooler::get_job(printer_, id).has_value());
        EXPECT_FALSE(fs::exists(root_.host_path(kPort)));
        // An abort ends the document but not the handle, which still has to be closed; in the
        // other round that has already happened.
        if (!by_close) {
            spooler::close_printer(h);
        }
    }
}

TEST_F(Jobs, QueueOrderPositionAndPriority) {
    std::vector<PrinterHandle> handles;
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < 3; ++i) {
        // One handle per job, each with its document left open, so that all three jobs stay in the
        // queue while they are reordered.
        handles.push_back(spooler::open_printer(u"M3 Photo"));
        ids.push_back(spooler::start_doc_printer(handles.back(), {u"doc" + std::u16string(1, u'A' + i)}));
    }
    // A job of another printer shares the queue but not the printer's list.
    const PrinterHandle prompted = spooler::open_printer(u"Prompted");
    ASSERT_NE(spooler::start_doc_printer(prompted, {u"p", u"C:\\output\\p.prn"}), 0u);

    // Returns the job ids in list order and checks on the way that positions run 1, 2, 3 without
    // gaps: out.size() after the push is the rank of the job just added.
    auto order = [&] {
        std::vector<std::uint32_t> out;
        const auto jobs = spooler::enum_jobs(printer_, 0, 10);
        for (const auto& job : *jobs) {
            out.push_back(job.job_id);
            EXPECT_EQ(job.position, out.size());
        }
        return out;
    };
    EXPECT_EQ(order(), ids);
    // The first argument is a start index counted from 0 and the second a maximum count, so (1, 1)
    // gives just the second job. Positions, in contrast, count from 1.
    const auto tail = spooler::enum_jobs(printer_, 1, 1);
    ASSERT_EQ(tail->size(), 1u);
    EXPECT_EQ((*tail)[0].job_id, ids[1]);
    // A start index past the end gives an empty list, not a failure.
    EXPECT_TRUE(spooler::enum_jobs(printer_, 5, 10)->empty());

    // Moving a job shifts the others without changing their order: A B C becomes C A B, and moving
    // C to position 3 restores A B C.
    ASSERT_TRUE(spooler::set_job(printer_, ids[2], spooler::JobUpdate{.position = 1}));
    EXPECT_EQ(order(), (std::vector<std::uint32_t>{ids[2], ids[0], ids[1]}));
    ASSERT_TRUE(spooler::set_job(printer_, ids[2], spooler::JobUpdate{.position = 3}));
    EXPECT_EQ(order(), (std::vector<std::uint32_t>{ids[0], ids[1], ids[2]}));

    ASSERT_TRUE(spooler::set_job(printer_, ids[0], {.document_name = u"renamed", .status_text = u"waiting", .priority = 99}));
    const auto job = spooler::get_job(printer_, ids[0]);
    EXPECT_EQ(job->document_name, u"renamed");
    EXPECT_EQ(job->status_text, u"waiting");
    EXPECT_EQ(job->priority, 99u);
    // Priority 99 was accepted above, while 0 and 100 are refused. Position 4 is refused although
    // the job of "Prompted" makes the shared queue four long: the limit is this printer's own
    // three jobs.
    for (const spooler::JobUpdate& bad : {spooler::JobUpdate{.priority = 0}, spooler::JobUpdate{.priority = 100},
                                         spooler::JobUpdate{.position = 0}, spooler::JobUpdate{.position = 4}}) {
        host::set_last_error(0);
        EXPECT_FALSE(spooler::set_job(printer_, ids[1], bad));
        EXPECT_EQ(host::last_error(), host::kErrorInvalidParameter);
    }
    EXPECT_FALSE(spooler::get_job(printer_, 9999).has_value());
    EXPECT_FALSE(spooler::get_job(prompted, ids[0]).has_value());  // not that printer's job
    for (const auto h : handles) {
        spooler::close_printer(h);
    }
    spooler::close_printer(prompted);
}

// The printing thread writes until the spooler refuses; a status monitor thread deletes
// the job once some bytes are in. Nothing reaches the port, and nothing is left over.
TEST_F(Jobs, CancelFromAnotherThreadWhileSpoolingDeliversNothing) {
    const std::uint32_t id = spooler::start_doc_printer(printer_, {u"Long"});
    ASSERT_NE(id, 0u);
    const auto piece = m3test::pattern_bytes(4096);

    std::thread monitor([&] {
        const PrinterHandle h = spooler::open_printer(u"M3 Photo");
        // Polls until the job holds at least 64 KiB, which is sixteen pieces of 4096 bytes, so
        // that the delete hits a job that is well under way.
        for (;;) {
            const auto jobs = spooler::enum_jobs(h, 0, 10);
            if (!jobs->empty() && (*jobs)[0].size >= 64 * 1024) {
                break;
            }
            std::this_thread::yield();
        }
        EXPECT_TRUE(spooler::set_job(h, id, spooler::JobCommand::Delete));
        spooler::close_printer(h);
    });
    // Stays 0 if no write is ever refused, and the comparison after the join then fails.
    std::uint32_t error = 0;
    for (int i = 0; i < 20'000; ++i) {  // the cancel lands long before: 80 MB at most
        if (!spooler::write_printer(printer_, piece)) {
            error = host::last_error();
            break;
        }
    }
    // Joined before the checks, so that the delete has returned and the monitor's handle is closed
    // when the queue and folders are inspected.
    monitor.join();
    EXPECT_EQ(error, spooler::kErrorPrintCancelled);
    EXPECT_TRUE(spooler::job_aborted(printer_));
    // Fails because the job is gone, but the handle is free for a new document afterwards, as the
    // start further down shows.
    EXPECT_FALSE(spooler::end_doc_printer(printer_));
    EXPECT_FALSE(fs::exists(root_.host_path(kPort)));
    EXPECT_TRUE(root_.files_in(kOutput).empty());
    EXPECT_FALSE(fs::exists(root_.host_path(spooler::job_file_path(id))));
    EXPECT_TRUE(spooler::enum_jobs(printer_, 0, 10)->empty());

    // The handle prints again afterwards.
    ASSERT_NE(spooler::start_doc_printer(printer_, {u"Next"}), 0u);
    // The aborted state belongs to the cancelled document and is cleared by the next successful
    // start.
    EXPECT_FALSE(spooler::job_aborted(printer_));
}

// A cancel that arrives while the job is being copied to a file port leaves the port as it
// was: the earlier job's complete file, never a part of the new one.
TEST_F(Jobs, CancelDuringDeliveryLeavesThePortFileAsItWas) {
    root_.write_file("C/output", "photo.prn", "previous job");
    const std::uint32_t id = spooler::start_doc_printer(printer_, {u"Big"});
    // Four times 64 KiB, so that delivery takes more than one piece and there is something left to
    // stop after the first.
    ASSERT_TRUE(write(printer_, m3test::pattern_bytes(4 * 64 * 1024)));

    std::atomic<int> pieces = 0;
    spooler::set_delivery_observer([&](std::uint32_t job, std::uint64_t) {
        // Other jobs are not counted, and the cancel is sent only once, on the first piece.
        if (job == id && ++pieces == 1) {
            // The cancel comes from a second thread and is joined inside the observer, so it has
            // fully taken effect before delivery goes on. This works only while the spooler calls
            // the observer without holding a lock that set_job needs; otherwise the join would
            // never return.
            std::thread([&] {
                const PrinterHandle h = spooler::open_printer(u"M3 Photo");
                EXPECT_TRUE(spooler::set_job(h, id, spooler::JobCommand::Cancel));
                spooler::close_printer(h);
            }).join();
        }
    });
    host::set_last_error(0);
    EXPECT_FALSE(spooler::end_doc_printer(printer_));
    EXPECT_EQ(host::last_error(), spooler::kErrorPrintCancelled);
    // Delivery must notice the cancel before it reports a second piece.
    EXPECT_EQ(pieces, 1);
    EXPECT_EQ(port_contents(), "previous job");
    EXPECT_EQ(root_.files_in(kOutput), std::vector<std::string>{"photo.prn"});
    EXPECT_FALSE(fs::exists(root_.host_path(spooler::job_file_path(id))));
    EXPECT_TRUE(spooler::enum_jobs(printer_, 0, 10)->empty());
}

TEST_F(Jobs, AFailedDeliveryKeepsTheJobUntilItIsDeleted) {
    fs::remove_all(root_.host_path(kOutput));  // the port's folder is gone
    const std::uint32_t id = spooler::start_doc_printer(printer_, {u"d"});
    ASSERT_TRUE(write(printer_, m3test::pattern_bytes(10)));
    host::set_last_error(0);
    EXPECT_FALSE(spooler::end_doc_printer(printer_));
    EXPECT_EQ(host::last_error(), host::kErrorPathNotFound);
    const auto job = spooler::get_job(printer_, id);
    ASSERT_TRUE(job.has_value());
    // Unlike a cancelled job, one whose port failed stays queued in the error state and keeps its
    // job file. It goes away when it is deleted, below.
    EXPECT_EQ(job->status, spooler::kJobStatusError);
    const fs::path job_file = root_.host_path(spooler::job_file_path(id));
    EXPECT_TRUE(fs::exists(job_file));

    EXPECT_TRUE(spooler::set_job(printer_, id, spooler::JobCommand::Delete));
    EXPECT_FALSE(fs::exists(job_file));
    EXPECT_FALSE(spooler::get_job(printer_, id).has_value());
}

TEST_F(Jobs, FilePortPrintsToTheDocumentsOutputFile) {
    const PrinterHandle h = spooler::open_printer(u"Prompted");
    host::set_last_error(0);
    // This printer has no fixed file to fall back on, so the missing output name is reported at
    // the start, before any data is spooled. The same handle can then start properly.
    EXPECT_EQ(spooler::start_doc_printer(h, {u"d"}), 0u);  // nowhere to print to
    EXPECT_EQ(host::last_error(), host::kErrorInvalidParameter);

    ASSERT_NE(spooler::start_doc_printer(h, {u"d", u"C:\\output\\mine.prn"}), 0u);
    ASSERT_TRUE(write(h, m3test::pattern_bytes(5)));
    ASSERT_TRUE(spooler::end_doc_printer(h));
    EXPECT_EQ(root_.read(root_.host_path(u"C:\\output\\mine.prn")), text(m3test::pattern_bytes(5)));
    spooler::close_printer(h);
}

// Output files and ports that climb out of the host root are refused; nothing is written
// beside the root.
TEST_F(Jobs, PathsClimbingOutOfTheRootAreRefused) {
    // A sibling of the root. The root's own directory name is part of it, so that it does not
    // clash with files of other roots in the same parent.
    const fs::path outside = root_.path().parent_path() / (root_.path().filename().string() + "-escape.prn");

    // Two paths that climb above the drive, one directly and one after entering a folder, and one
    // with no drive at all. Only the fact that an error is set is checked, not which one.
    for (const char16_t* output : {u"C:\\..\\x.prn", u"C:\\output\\..\\..\\x.prn", u"output.prn"}) {
        host::set_last_error(0);
        EXPECT_EQ(spooler::start_doc_printer(printer_, {u"d", output}), 0u);
        EXPECT_NE(host::last_error(), 0u);
    }

    // Drive C: is the folder C inside the root, so the two steps up lead out of C and then out of
    // the root: exactly to the path in outside.
    root_.write_configuration("[Printer P]\nPort = C:\\..\\..\\" + outside.filename().string() + "\nDriver = D\n");
    const PrinterHandle h = spooler::open_printer(u"P");
    const std::uint32_t id = spooler::start_doc_printer(h, {u"d"});
    // A configured port path is not judged when a job is spooled. The refusal comes at delivery,
    // which leaves the job in the error state.
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(write(h, m3test::pattern_bytes(5)));
    host::set_last_error(0);
    EXPECT_FALSE(spooler::end_doc_printer(h));
    EXPECT_EQ(host::last_error(), host::kErrorAccessDenied);
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_EQ(spooler::get_job(h, id)->status, spooler::kJobStatusError);
}

TEST_F(Jobs, AnOfflinePrinterHoldsJobsUntilItIsBackOnline) {
    // Kept so that the printer can be put back exactly as it was, with only the offline bit
    // changed in between.
    const std::uint32_t attributes = spooler::get_printer(printer_)->attributes;
    ASSERT_TRUE(spooler::set_printer_attributes(printer_, attributes | spooler::kAttributeWorkOffline));
    std::vector<std::uint32_t> ids;
    // Each job gets its own seed, so the contents of the port file tell which job was printed
    // last.
    for (const unsigned seed : {1u, 2u, 3u}) {
        ids.push_back(spooler::start_doc_printer(printer_, {u"d"}));
        ASSERT_TRUE(write(printer_, m3test::pattern_bytes(1000, seed)));
        // Ending a document succeeds while the printer is offline: the job is complete and simply
        // waits.
        ASSERT_TRUE(spooler::end_doc_printer(printer_));
    }
    EXPECT_FALSE(fs::exists(root_.host_path(kPort)));
    const auto held = spooler::enum_jobs(printer_, 0, 10);
    ASSERT_EQ(held->size(), 3u);
    // A held job is in neither the spooling nor the error state.
    EXPECT_EQ((*held)[0].status, 0u);
    // A held job that is deleted is never printed.
    ASSERT_TRUE(spooler::set_job(printer_, ids[2], spooler::JobCommand::Delete));
    EXPECT_FALSE(fs::exists(root_.host_path(spooler::job_file_path(ids[2]))));

    std::vector<std::uint32_t> delivered;
    // Each job is only 1000 bytes and reported in a single piece, so the list gets one entry per
    // delivered job, in order of delivery.
    spooler::set_delivery_observer([&](std::uint32_t job, std::uint64_t) { delivered.push_back(job); });
    // Held jobs are delivered before this call returns, oldest first, which is why the results can
    // be checked straight away.
    ASSERT_TRUE(spooler::set_printer_attributes(printer_, attributes));
    EXPECT_EQ(delivered, (std::vector<std::uint32_t>{ids[0], ids[1]}));
    // Both remaining jobs went to the same port file, so it holds the later one, made with seed 2.
    EXPECT_EQ(port_contents(), text(m3test::pattern_bytes(1000, 2)));
    EXPECT_TRUE(spooler::enum_jobs(printer_, 0, 10)->empty());
    for (const auto id : ids) {
        EXPECT_FALSE(fs::exists(root_.host_path(spooler::job_file_path(id))));
    }
}

// A write the disk cuts short leaves part of the bytes in the job file: that job must never
// reach the port, not even when the caller carries on and ends the document.
TEST_F(Jobs, AShortWriteMeansTheJobIsNeverDelivered) {
    const std::uint32_t id = spooler::start_doc_printer(printer_, {u"d"});
    ASSERT_TRUE(write(printer_, m3test::pattern_bytes(1000)));

    // Writing past the file size limit raises this signal, and its default action ends the
    // process. When it is ignored, the write reports an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    // The job file already holds 1000 bytes, so only 2000 of the next 4096 fit.
    small.rlim_cur = 3000;  // the file may grow to 3000 bytes: the next write is cut short
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    host::set_last_error(0);
    const auto written = spooler::write_printer(printer_, m3test::pattern_bytes(4096));
    // Saved before anything else runs. The limit applies to the whole process and is lifted before
    // the checks, so that no other file is affected.
    const std::uint32_t error = host::last_error();
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &previous), 0);

    EXPECT_FALSE(written.has_value());
    EXPECT_EQ(error, spooler::kErrorDiskFull);
    // There is room again by now, but the job file has a gap in its data, so further writes are
    // refused as well.
    EXPECT_FALSE(spooler::write_printer(printer_, m3test::pattern_bytes(10)).has_value());
    EXPECT_FALSE(spooler::end_doc_printer(printer_));
    EXPECT_FALSE(fs::exists(root_.host_path(kPort)));
    EXPECT_FALSE(fs::exists(root_.host_path(spooler::job_file_path(id))));
    // Here the failed end removes the job, unlike a failed delivery, where the spooled data is
    // whole and the job is kept.
    EXPECT_TRUE(spooler::enum_jobs(printer_, 0, 10)->empty());
}

// Uses a named pipe in place of a printer's device node, so a test can play the device by opening
// the reading end.
class DevicePort : public Jobs {
protected:
    // Does not call Jobs::SetUp, so "USB" is the only handle opened. The configuration must be
    // written first, because open_printer looks the printer up in it.
    void SetUp() override {
        device_ = root_.path() / "lp0";
        ASSERT_EQ(::mkfifo(device_.c_str(), 0600), 0);
        root_.write_configuration("[Ports]\nUSB001 = " + device_.string() +
                                  "\n[Printer USB]\nPort = USB001\nDriver = D\n");
        printer_ = spooler::open_printer(u"USB");
    }
    fs::path device_;
};

TEST_F(DevicePort, BytesArriveAtTheDeviceNode) {
    // More than a pipe holds by default on Linux (64 KiB), so delivery can finish only while the
    // reader keeps taking bytes.
    const auto bytes = m3test::pattern_bytes(200'000);
    // The reader holds the node open before the spooler opens it, as a printer would, and
    // a second writer keeps it from seeing the end before the spooler has even begun.
    const int fd = ::open(device_.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // A non-blocking open for writing fails on a pipe nobody reads, so this has to come after the
    // reading end is open.
    int keep_open = ::open(device_.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(keep_open, 0);
    std::string received;
    std::thread reader([&] {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            // A read returns 0 once every writer has closed the pipe, which here means both the
            // spooler and keep_open.
            if (n <= 0) break;
            received.append(buffer, static_cast<std::size_t>(n));
        }
    });
    // The checks are non-fatal until the join: a fatal one would leave the test with the reader
    // thread still joinable, and destroying it would end the process.
    EXPECT_NE(spooler::start_doc_printer(printer_, {u"d"}), 0u);
    EXPECT_TRUE(write(printer_, bytes));
    EXPECT_TRUE(spooler::end_doc_printer(printer_));
    ::close(keep_open);
    // Comes after keep_open is closed. The other way round, the reader would never see the end and
    // the join would wait for ever.
    reader.join();
    ::close(fd);
    EXPECT_EQ(received, text(bytes));
}

TEST_F(DevicePort, ADeviceNobodyListensToFailsWithoutBlocking) {
    // The device is not needed for spooling, so the start succeeds and the missing reader shows
    // only at the end. An ordinary open for writing would wait there for a reader to appear.
    ASSERT_NE(spooler::start_doc_printer(printer_, {u"d"}), 0u);
    host::set_last_error(0);
    EXPECT_FALSE(spooler::end_doc_printer(printer_));
    EXPECT_EQ(host::last_error(), spooler::kErrorNotReady);
}

TEST_F(DevicePort, ARegularFileIsNotADevice) {
    // Puts a plain file at the path the port is configured with. Delivery must refuse it and leave
    // its contents alone.
    fs::remove(device_);
    root_.write_file(".", "lp0", "keep me");
    ASSERT_NE(spooler::start_doc_printer(printer_, {u"d"}), 0u);
    ASSERT_TRUE(write(printer_, m3test::pattern_bytes(5)));
    EXPECT_FALSE(spooler::end_doc_printer(printer_));
    EXPECT_EQ(host::last_error(), host::kErrorAccessDenied);
    EXPECT_EQ(root_.read(device_), "keep me");
}

// A device that stops taking bytes fails the job after the port's timeout, and one whose
// reader goes away fails it at once; neither hangs nor kills the process.
class DeviceFailure : public DevicePort {
protected:
    void SetUp() override {
        DevicePort::SetUp();
        // The base set-up opened the printer under the configuration without a timeout. That
        // handle is closed and a new one opened once the new configuration is in place.
        spooler::close_printer(printer_);
        root_.write_configuration("[Ports]\nUSB001 = " + device_.string() +
                                  "\n[Printer USB]\nPort = USB001\nDriver = D\nTransmissionTimeout = 1\n");
        printer_ = spooler::open_printer(u"USB");
    }
};

TEST_F(DeviceFailure, ADeviceThatNeverReadsTimesOut) {
    const int fd = ::open(device_.c_str(), O_RDONLY | O_NONBLOCK);  // open, never read
    ASSERT_GE(fd, 0);
    ASSERT_NE(spooler::start_doc_printer(printer_, {u"d"}), 0u);
    // 1 MiB is far more than the pipe can buffer, so delivery stalls part of the way through
    // instead of finishing unread.
    ASSERT_TRUE(write(printer_, m3test::pattern_bytes(1 << 20)));
    host::set_last_error(0);
    EXPECT_FALSE(spooler::end_doc_printer(printer_));
    EXPECT_EQ(host::last_error(), spooler::kErrorTimeout);
    ::close(fd);
}

// With SIGPIPE at its default action, which would end the process.
TEST_F(DeviceFailure, AReaderThatGoesAwayIsABrokenPipe) {
    // The old action is kept and put back at the end, because signal settings are shared by the
    // whole test process.
    const auto previous = std::signal(SIGPIPE, SIG_DFL);
    const int fd = ::open(device_.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    const int keep_open = ::open(device_.c_str(), O_WRONLY | O_NONBLOCK);  // no end before the job
    ASSERT_GE(keep_open, 0);
    // Takes 1000 bytes in all and closes the only reading end. keep_open does not count as a
    // reader, so the spooler's next write finds a broken pipe.
    std::thread reader([fd] {
        char buffer[1000];
        std::size_t taken = 0;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        while (taken < sizeof buffer) {
            // Each read starts again at the front of the buffer: only the number of bytes matters,
            // and their contents are dropped.
            const ssize_t n = ::read(fd, buffer, sizeof buffer - taken);
            if (n <= 0) break;
            taken += static_cast<std::size_t>(n);
        }
        ::close(fd);
    });
    ASSERT_NE(spooler::start_doc_printer(printer_, {u"d"}), 0u);
    ASSERT_TRUE(write(printer_, m3test::pattern_bytes(1 << 20)));
    host::set_last_error(0);
    EXPECT_FALSE(spooler::end_doc_printer(printer_));
    // Taken before the clean-up calls, which must not get the chance to change it.
    const std::uint32_t error = host::last_error();
    ::close(keep_open);
    reader.join();
    EXPECT_EQ(error, spooler::kErrorBrokenPipe);
    std::signal(SIGPIPE, previous);
}

// A printer with the "direct" attribute writes the document to its port as it comes: no
// job file, the file port complete or absent, never half there.
class DirectPrinting : public Jobs {
protected:
    void SetUp() override {
        root_.write_configuration("[Printer Direct]\nPort = C:\\output\\photo.prn\nDriver = D\nAttributes = 0x42\n");
        // A direct printer opens its port when the document starts, so the folder must exist by
        // then.
        fs::create_directories(root_.host_path(kOutput));
        printer_ = spooler::open_printer(u"Direct");
    }
    std::vector<std::string> output_files() const { return root_.files_in(kOutput); }
    std::vector<std::string> spool_files() const { return root_.files_in(u"C:\\WINDOWS\\system32\\spool\\PRINTERS"); }
};

TEST_F(DirectPrinting, BytesGoToThePortWithoutAJobFile) {
    const auto bytes = m3test::pattern_bytes(300'000);
    const std::uint32_t id = spooler::start_doc_printer(printer_, {u"d"});
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(write(printer_, std::span(bytes).first(100'000)));
    ASSERT_TRUE(write(printer_, std::span(bytes).subspan(100'000)));
    EXPECT_TRUE(spool_files().empty());
    EXPECT_FALSE(fs::exists(root_.host_path(kPort)));  // not under its name before the end
    EXPECT_EQ(output_files().size(), 1u);               // the port's own temporary
    // The size counts bytes sent to the port just as it counts spooled ones, although no job file
    // exists.
    EXPECT_EQ(spooler::get_job(printer_, id)->size, bytes.size());
    ASSERT_TRUE(spooler::end_doc_printer(printer_));
    EXPECT_EQ(port_contents(), text(bytes));
    EXPECT_EQ(output_files(), std::vector<std::string>{"photo.prn"});
    EXPECT_TRUE(spooler::enum_jobs(printer_, 0, 10)->empty());
}

TEST_F(DirectPrinting, AnAbandonedOrCancelledJobLeavesNothing) {
    // Both rounds use the same handle, so the second also shows that an abort leaves it ready for
    // another document.
    for (const bool cancel : {false, true}) {
        const std::uint32_t id = spooler::start_doc_printer(printer_, {u"d"});
        ASSERT_NE(id, 0u);
        ASSERT_TRUE(write(printer_, m3test::pattern_bytes(10'000)));
        if (cancel) {
            ASSERT_TRUE(spooler::set_job(printer_, id, spooler::JobCommand::Cancel));
            // After the cancel the handle still has its document, but writing to it and ending it
            // both fail.
            EXPECT_FALSE(write(printer_, m3test::pattern_bytes(10)));
            EXPECT_FALSE(spooler::end_doc_printer(printer_));
        } else {
            ASSERT_TRUE(spooler::abort_printer(printer_));
        }
        EXPECT_TRUE(output_files().empty()) << (cancel ? "cancelled" : "aborted");
        EXPECT_TRUE(spool_files().empty());
    }
}

TEST_F(DirectPrinting, APortThatCannotBeOpenedFailsTheStart) {
    fs::remove_all(root_.host_path(kOutput));
    host::set_last_error(0);
    // A spooled job meets a missing folder only at its end. A direct one fails at once, gets no id
    // and leaves nothing in the queue.
    EXPECT_EQ(spooler::start_doc_printer(printer_, {u"d"}), 0u);
    EXPECT_EQ(host::last_error(), host::kErrorPathNotFound);
    EXPECT_TRUE(spooler::enum_jobs(printer_, 0, 10)->empty());
}

// A status monitor reads the queue and printer data while jobs print.
TEST_F(Jobs, MonitorAndPrinterThreadsShareTheSpooler) {
    std::atomic<bool> done = false;
    std::thread monitor([&] {
        const PrinterHandle h = spooler::open_printer(u"M3 Photo");
        while (!done) {
            if (const auto jobs = spooler::enum_jobs(h, 0, 10)) {
                // A job may finish between the listing and the lookup, so a failed lookup is
                // normal here and the result is ignored.
                for (const auto& job : *jobs) {
                    (void)spooler::get_job(h, job.job_id);
                }
            }
            (void)spooler::get_printer(h);
            (void)spooler::get_printer_data(h, u"UniqueID");
        }
        spooler::close_printer(h);
    });
    const auto bytes = m3test::pattern_bytes(70'000);
    for (int i = 0; i < 20; ++i) {
        ASSERT_NE(spooler::start_doc_printer(printer_, {u"d"}), 0u);
        ASSERT_TRUE(write(printer_, bytes));
        ASSERT_TRUE(spooler::end_doc_printer(printer_));
    }
    // Must be set before the join, since the monitor's loop has no other way to end.
    done = true;
    monitor.join();
    // All twenty jobs carry the same bytes, so the file must match whichever delivery came last.
    EXPECT_EQ(port_contents(), text(bytes));
}

}  // namespace
