/*
 * Finds or makes a printer's 16-byte identifier, derives three object names from it and opens the
 * shared record, mutex and event under those names. Opening runs from OpenStatusChannel through
 * GetOrCreateUniqueId to open_for, and a failed step ends it with nullopt. Afterwards the field
 * accessors go through guarded, which holds the mutex for a single access. Storing a field does
 * not pulse the event; callers do that with SignalStatusChange once their changes are in.
 */
#include "statusmon/status_channel.h"

#include <algorithm>
#include <cstring>

namespace statusmon {

ChannelNames channel_names(const ipc::Guid& identifier) {
    ChannelNames names;
    names.memory = "Global\\" + ipc::format_guid(identifier);
    names.mutex = names.memory + "_SEM";
    names.event = names.memory + "_EVENT";
    return names;
}

std::optional<ipc::Guid> GetOrCreateUniqueId(spooler::PrinterHandle printer) {
    // The size is tested before the span is built, because a span of fixed extent 16 requires
    // exactly 16 bytes.
    if (const auto value = spooler::get_printer_data(printer, u"UniqueID");
        value && value->type == spooler::kDataBinary && value->bytes.size() == 16) {
        return ipc::guid_from_bytes(std::span<const std::uint8_t, 16>(value->bytes.data(), 16));
    }
    const ipc::Guid guid = ipc::new_guid();
    const auto bytes = ipc::to_bytes(guid);
    // The new identifier counts only once it is stored. Otherwise the next caller would make a
    // different one and open objects under other names.
    if (!spooler::set_printer_data(printer, u"UniqueID", spooler::binary_data(bytes))) {
        return std::nullopt;
    }
    return guid;
}

std::optional<StatusChannel> StatusChannel::open_for(const ipc::Guid& identifier) {
    const auto names = channel_names(identifier);
    const auto id_bytes = ipc::to_bytes(identifier);
    // The callback leaves a zeroed record that carries just the identifier, so Command starts as
    // STATUS_CMD_NONE and the flags start at 0.
    auto memory = ipc::SharedMemory::open(names.memory, sizeof(StatusRecord), std::chrono::seconds(2), [&](void* data) {
        std::memset(data, 0, sizeof(StatusRecord));
        std::memcpy(static_cast<StatusRecord*>(data)->Identifier, id_bytes.data(), 16);
    });
    if (!memory) return std::nullopt;
    auto mutex = ipc::NamedMutex::open(names.mutex);
    if (!mutex) return std::nullopt;
    auto event = ipc::NamedEvent::open(names.event);
    if (!event) return std::nullopt;
    // The channel takes over the three objects. On an early return above, the ones already opened
    // are destroyed with their locals.
    return StatusChannel(std::move(*memory), std::move(*mutex), std::move(*event));
}

std::optional<StatusChannel> OpenStatusChannel(std::u16string_view printer_name) {
    if (printer_name.empty()) return std::nullopt;
    const auto printer = spooler::open_printer(printer_name);
    if (printer == spooler::PrinterHandle::None) return std::nullopt;
    const auto identifier = GetOrCreateUniqueId(printer);
    // The handle is closed before the identifier is tested, so the failure path does not leak it.
    spooler::close_printer(printer);
    if (!identifier) return std::nullopt;
    return StatusChannel::open_for(*identifier);
}

// Runs access on the record while the lock is held and returns false without running it when the
// lock is not acquired. The reference is meant for the duration of the call; keeping it would
// bypass the mutex.
template <typename F>
bool StatusChannel::guarded(F&& access) {
    ipc::MutexLock lock(mutex_, kMutexWait);
    if (!lock.acquired()) {
        return false;  // timed out, failed, or abandoned: the record may be half-written
    }
    access(record());
    return true;
}

bool StatusChannel::WaitStatusChange(std::chrono::milliseconds timeout) { return event_.wait(timeout); }
void StatusChannel::SignalStatusChange() { event_.pulse(); }

// Each generated getter locks on its own, so two getters in a row may see the record before and
// after a change by the other side. Fields that must agree need one guarded call, as in
// SetProgress.
#define STATUSMON_GETTER(Type, Name, Field)                       \
    std::optional<Type> StatusChannel::Name() {                   \
        Type value{};                                             \
        if (!guarded([&](StatusRecord& r) { value = r.Field; })) { \
            return std::nullopt;                                  \
        }                                                         \
        return value;                                             \
    }
#define STATUSMON_SETTER(Type, Name, Field) \
    bool StatusChannel::Name(Type value) { return guarded([&](StatusRecord& r) { r.Field = value; }); }

STATUSMON_GETTER(std::int16_t, GetCommand, Command)
STATUSMON_SETTER(std::int16_t, SetCommand, Command)
STATUSMON_GETTER(std::uint32_t, GetMonitorAlive, MonitorAlive)
STATUSMON_SETTER(std::uint32_t, SetMonitorAlive, MonitorAlive)
STATUSMON_GETTER(std::uint32_t, GetButtonEnabled, ButtonEnabled)
STATUSMON_SETTER(std::uint32_t, SetButtonEnabled, ButtonEnabled)
STATUSMON_GETTER(std::uint32_t, GetWriterActive, WriterActive)
STATUSMON_SETTER(std::uint32_t, SetWriterActive, WriterActive)
STATUSMON_GETTER(std::uint32_t, GetOffline, Offline)
STATUSMON_SETTER(std::uint32_t, SetOffline, Offline)
STATUSMON_GETTER(std::uint32_t, GetStatusCode, StatusCode)
STATUSMON_SETTER(std::uint32_t, SetStatusCode, StatusCode)

#undef STATUSMON_GETTER
#undef STATUSMON_SETTER

std::optional<std::array<std::uint8_t, 16>> StatusChannel::GetIdentifier() {
    std::array<std::uint8_t, 16> id{};
    if (!guarded([&](StatusRecord& r) { std::memcpy(id.data(), r.Identifier, 16); })) return std::nullopt;
    return id;
}

namespace {
// Copies up to the terminating zero, never beyond the field.
std::u16string read_text(const char16_t* field) {
    std::u16string text;
    // The index is tested first, so a field filled with 255 non-zero units ends the loop without
    // reading past it.
    for (std::size_t i = 0; i < kDocumentNameUnits && field[i] != u'\0'; ++i) text += field[i];
    return text;
}
void write_text(char16_t* field, std::u16string_view text) {
    // At most 254 units are copied: a 300-unit name keeps its first 254 and index 254 stays zero.
    // Clearing the whole field first also removes the tail of a longer earlier text.
    const std::size_t n = std::min(text.size(), kDocumentNameUnits - 1);
    std::fill(field, field + kDocumentNameUnits, u'\0');
    std::copy_n(text.begin(), n, field);
}
}  // namespace

std::optional<std::u16string> StatusChannel::GetDocumentName() {
    std::u16string name;
    if (!guarded([&](StatusRecord& r) { name = read_text(r.DocumentName); })) return std::nullopt;
    return name;
}

bool StatusChannel::SetDocumentName(std::u16string_view name) {
    return guarded([&](StatusRecord& r) { write_text(r.DocumentName, name); });
}

bool StatusChannel::SetProgress(std::uint32_t bytes, std::u16string_view text) {
    // Both fields change under one lock, so a reader that holds the mutex cannot see a new count
    // beside an old text.
    return guarded([&](StatusRecord& r) {
        r.reserved1 = bytes;
        write_text(r.reserved_text, text);
    });
}

}  // namespace statusmon
