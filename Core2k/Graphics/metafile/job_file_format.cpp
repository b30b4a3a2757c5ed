/*
 * Lays out the spool and shadow files as byte vectors, with numbers and UTF-16 text stored low
 * byte first. Both headers start as zeroed blocks; texts are appended behind them and their start
 * offsets patched back in, so an offset left at 0 marks an absent item. Page records are built
 * separately, each as type, size and data. The shadow file's submission time and spool size stay
 * zero until complete_shadow_header fills them.
 */
#include "job_file_format.h"

#include <array>
#include <chrono>
#include <cstring>
#include <ctime>

#include "common/emf_spool.h"

namespace m3::gdrv {
namespace {

// Overwrites four existing bytes, so the vector must already reach offset + 4. The value
// 0x00050000 is stored as 00 00 05 00.
void put_u32(Bytes& out, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

void append_u32(Bytes& out, std::uint32_t value) {
    out.resize(out.size() + 4);
    put_u32(out, out.size() - 4, value);
}

// Appends the text with its terminating zero; returns where it starts.
std::uint32_t append_text(Bytes& out, std::u16string_view text) {
    const auto at = static_cast<std::uint32_t>(out.size());
    for (char16_t c : text) {
        out.push_back(static_cast<std::uint8_t>(c & 0xFF));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    out.push_back(0);
    out.push_back(0);
    return at;
}

// The stored size counts the data only, not the 8 bytes of type and size before it, and no padding
// follows. The data must not lie inside `out`, whose storage can move as it grows.
void append_record(Bytes& out, std::uint32_t type, std::span<const std::uint8_t> data) {
    append_u32(out, type);
    append_u32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

}  // namespace

Bytes spool_file_header(std::u16string_view document_name, const Text& port_name) {
    Bytes out(kSpoolFixedHeaderSize, 0);
    put_u32(out, 0, kSpoolVersion);
    // The name is appended directly behind the fixed header, so this constant has to equal
    // kSpoolFixedHeaderSize.
    put_u32(out, 8, kSpoolDocumentNameOffset);
    append_text(out, document_name);
    if (port_name) {
        // append_text finishes before put_u32 starts, and put_u32 indexes the vector afresh, so a
        // reallocation in between does no harm.
        put_u32(out, 12, append_text(out, *port_name));
    }
    // Set last because the size covers the header and the texts behind it.
    put_u32(out, 4, static_cast<std::uint32_t>(out.size()));
    return out;
}

Bytes page_records(std::span<const std::uint8_t> metafile, const DriverDevmode* changed_devmode) {
    Bytes out;
    // The 24 is three record headers of 8 bytes. A 100-byte metafile without a device mode takes
    // 108 + 8 = 116 bytes.
    out.reserve(metafile.size() + sizeof(DriverDevmode) + 24);
    append_record(out, kSpoolRecordPageMetafile, metafile);
    if (changed_devmode != nullptr) {
        const auto* raw = reinterpret_cast<const std::uint8_t*>(changed_devmode);
        append_record(out, kSpoolRecordDevmode, {raw, sizeof(DriverDevmode)});
    }
    append_record(out, kSpoolRecordEndOfPage, {});
    return out;
}

Bytes shadow_file(const ShadowItems& items) {
    Bytes out(kShadowHeaderSize, 0);
    auto item = [&](const Text& text, std::size_t header_offset) {
        if (text) {
            put_u32(out, header_offset, append_text(out, *text));
        }
    };
    item(items.document_name, kShadowDocumentName);
    item(items.user_name, kShadowUserName);
    item(items.notify_name, kShadowNotifyName);
    item(items.machine_name, kShadowMachineName);
    item(items.printer_name, kShadowPrinterName);
    item(items.driver_name, kShadowDriverName);
    item(items.print_processor, kShadowPrintProcessor);
    item(items.datatype, kShadowDatatype);
    item(items.port_name, kShadowOutputName);
    // Taken before the insert, the current size is the offset at which the device mode starts.
    put_u32(out, kShadowDevmode, static_cast<std::uint32_t>(out.size()));
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&items.devmode);
    out.insert(out.end(), raw, raw + sizeof(DriverDevmode));
    return out;
}

std::array<std::uint8_t, 16> system_time_now() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    // The order is that of the Windows SYSTEMTIME, with the weekday before the day. tm_year counts
    // from 1900 and tm_mon from 0, so March 2024 arrives as 124 and 2 and becomes 2024 and 3; 2024
    // is 0x07E8, stored as E8 07.
    const std::uint16_t fields[8] = {static_cast<std::uint16_t>(utc.tm_year + 1900),
                                     static_cast<std::uint16_t>(utc.tm_mon + 1),
                                     static_cast<std::uint16_t>(utc.tm_wday),
                                     static_cast<std::uint16_t>(utc.tm_mday),
                                     static_cast<std::uint16_t>(utc.tm_hour),
                                     static_cast<std::uint16_t>(utc.tm_min),
                                     static_cast<std::uint16_t>(utc.tm_sec),
                                     static_cast<std::uint16_t>(millis)};
    std::array<std::uint8_t, 16> out{};
    for (int i = 0; i < 8; ++i) {
        out[2 * i] = static_cast<std::uint8_t>(fields[i] & 0xFF);
        out[2 * i + 1] = static_cast<std::uint8_t>(fields[i] >> 8);
    }
    return out;
}

// Touches only these two fields, so the item offsets already in the header survive. The span must
// reach past both of them.
void complete_shadow_header(std::span<std::uint8_t> header, std::span<const std::uint8_t, 16> submitted,
                            std::uint32_t spool_size) {
    std::memcpy(header.data() + kShadowSubmitted, submitted.data(), submitted.size());
    for (int i = 0; i < 4; ++i) {
        header[kShadowSpoolSize + i] = static_cast<std::uint8_t>(spool_size >> (8 * i));
    }
}

}  // namespace m3::gdrv
