#pragma once
// Collects the faults and notes of one stream. A damaged stream can produce a fault
// for nearly every byte; the list stops at kMaxDiagnostics and says so.
#include <string>

#include "stream_model.h"

namespace m3::stream {

inline constexpr std::size_t kMaxDiagnostics = 500;

class DiagnosticSink {
public:
    explicit DiagnosticSink(Stream& stream) noexcept : stream_(stream) {}

    void fault(std::size_t offset, std::string message) { add(Severity::Fault, offset, std::move(message)); }
    void note(std::size_t offset, std::string message) { add(Severity::Note, offset, std::move(message)); }
    bool full() const noexcept { return stream_.truncated_diagnostics; }

private:
    void add(Severity severity, std::size_t offset, std::string message) {
        if (stream_.diagnostics.size() >= kMaxDiagnostics) {
            stream_.truncated_diagnostics = true;
            return;
        }
        stream_.diagnostics.push_back({severity, offset, std::move(message)});
    }

    Stream& stream_;
};

}  // namespace m3::stream
