#pragma once
// The status channel between the status writer and the monitor of one printer: the shared
// StatusRecord, a mutex that guards every field access and an event either side pulses
// after a change, all named after the printer's "UniqueID".
//
// Every access waits a bounded time for the mutex (kMutexWait); a wait that times out, or
// ends because the last owner died, is a failed access: the caller gets no value and
// skips what needed it. So one hung peer never freezes the other side.
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ipc/guid.h"
#include "ipc/named_event.h"
#include "ipc/named_mutex.h"
#include "ipc/shared_memory.h"
#include "spooler/spooler.h"
#include "statusmon/status_record.h"

namespace statusmon {

inline constexpr std::chrono::milliseconds kMutexWait{2000};

struct ChannelNames {
    std::string memory;  // "Global\" and the formatted identifier
    std::string mutex;   // memory name, "_SEM"
    std::string event;   // memory name, "_EVENT"
};
ChannelNames channel_names(const ipc::Guid& identifier);

// Reads "UniqueID" (binary, exactly 16 bytes); anything else is replaced by a new GUID,
// written back. nullopt when that write fails.
std::optional<ipc::Guid> GetOrCreateUniqueId(spooler::PrinterHandle printer);

class StatusChannel {
public:
    StatusChannel(StatusChannel&&) = default;
    StatusChannel& operator=(StatusChannel&&) = default;
    ~StatusChannel() = default;

    bool WaitStatusChange(std::chrono::milliseconds timeout);
    void SignalStatusChange();

    std::optional<std::array<std::uint8_t, 16>> GetIdentifier();
    std::optional<std::int16_t> GetCommand();
    bool SetCommand(std::int16_t value);
    bool SetMonitorAlive(std::uint32_t value);
    std::optional<std::uint32_t> GetMonitorAlive();
    std::optional<std::uint32_t> GetButtonEnabled();
    bool SetButtonEnabled(std::uint32_t value);
    std::optional<std::uint32_t> GetWriterActive();
    std::optional<std::u16string> GetDocumentName();
    std::optional<std::uint32_t> GetOffline();
    bool SetOffline(std::uint32_t value);
    std::optional<std::uint32_t> GetStatusCode();

    // The writer's side.
    bool SetWriterActive(std::uint32_t value);
    bool SetDocumentName(std::u16string_view name);  // cut to 254 units and its zero
    bool SetStatusCode(std::uint32_t value);
    bool SetProgress(std::uint32_t bytes, std::u16string_view text);

    // Opens the objects for the identifier (see OpenStatusChannel).
    static std::optional<StatusChannel> open_for(const ipc::Guid& identifier);

private:
    StatusChannel(ipc::SharedMemory memory, ipc::NamedMutex mutex, ipc::NamedEvent event)
        : memory_(std::move(memory)), mutex_(std::move(mutex)), event_(std::move(event)) {}
    StatusRecord& record() { return *static_cast<StatusRecord*>(memory_.data()); }
    template <typename F>
    bool guarded(F&& access);

    ipc::SharedMemory memory_;
    ipc::NamedMutex mutex_;
    ipc::NamedEvent event_;
};

// Opens the printer, gets its identifier and opens or creates the channel's objects;
// nullopt when the name is empty, the printer is unknown, or anything cannot be had.
std::optional<StatusChannel> OpenStatusChannel(std::u16string_view printer_name);
// Closing is releasing the channel; this spells it out where the monitor ends.
inline void CloseStatusChannel(std::optional<StatusChannel>& channel) { channel.reset(); }

}  // namespace statusmon
