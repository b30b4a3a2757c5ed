#pragma once
// A job's status session: the status writer follows the job on the printer's status
// channel, and, when asked for, prnmon is started for the printer the way the driver
// family's own starter does: as its own program with the printer's name on its command
// line ($M3_PRNMON names the program, else "prnmon" on the PATH).
#include <cstdint>
#include <memory>
#include <string>

#include "statuswriter/status_writer.h"

namespace m3print {

class StatusSession {
public:
    // `script` (may be empty) plays a scripted printer session over the job.
    StatusSession(std::u16string document, bool start_monitor, const std::string& script, bool monitor_reads_stdin);
    ~StatusSession();
    StatusSession(const StatusSession&) = delete;
    StatusSession& operator=(const StatusSession&) = delete;

    void page(std::size_t number, std::size_t count);
    // The delivery failed with the spooler's last error (nothing when the monitor cancelled).
    void failed(std::uint32_t spooler_error);
    bool cancelled() const { return writer_ && writer_->cancelled(); }

private:
    std::unique_ptr<statuswriter::StatusWriter> writer_;
    int monitor_pid_ = -1;
};

}  // namespace m3print
