// Stands in for M3KVCMD.dll: hands every call on to the real command library (installed
// beside it as M3REAL.dll, so it still finds its siblings by its "M3" prefix) and keeps a
// copy of what went in and came out.
#include <cstdint>
#include <cstring>

#include "common/band_info.h"
#include "common/command_library_exports.h"
#include "host/api.h"
#include "host/modules.h"
#include "host/paths.h"
#include "recording_command_library.h"

namespace {

// Each forwarding export appends one entry after the real call has returned, so the list is in
// order of completion. Growth can move the entries, so references into it do not outlive the next
// call.
std::vector<m3test::RecordedCall> g_calls;
host::ModuleHandle g_real = nullptr;

// Lets go of the real library when the recorder is unloaded.
struct RealLibraryRelease {
    ~RealLibraryRelease() {
        if (g_real != nullptr) {
            host::free_module(g_real);
        }
    }
} g_release;

// Loads the real library on first use, not when this module attaches. A failed load leaves g_real
// null, so the next call tries again, and the callers turn a null function into the result 0.
template <typename Fn>
Fn real(const char* name) {
    if (g_real == nullptr) {
        g_real = host::load_module(host::driver_directory() + m3test::kRecordedLibrary);
    }
    return g_real == nullptr ? nullptr : host::find_export_as<Fn>(g_real, name);
}

// Copies only the record's own bytes. A pointer inside it is kept as an address, not as the data
// it points to, and a null record becomes an empty vector.
template <typename T>
std::vector<std::uint8_t> copy_of(const T* record) {
    if (record == nullptr) {
        return {};
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(record);
    return {bytes, bytes + sizeof(T)};
}

std::int32_t set_info(const char* name, const m3::JobPageInfo* info, const m3::ShotInfo* shot,
                      const m3::ImageSettings* settings) {
    auto fn = real<m3::SetJobInfoFn>(name);
    // The records are copied before the real function runs, so they show what the driver passed
    // even if the call were to change them.
    m3test::RecordedCall call{name, {copy_of(info), copy_of(shot), copy_of(settings)}, {}, 0, {}};
    call.result = fn != nullptr ? fn(info, shot, settings) : 0;
    g_calls.push_back(std::move(call));
    return g_calls.back().result;
}

std::int32_t piece(const char* name, std::uint8_t* buffer, std::uint32_t* length) {
    auto fn = real<m3::GetStreamPieceFn>(name);
    m3test::RecordedCall call{name, {}, {}, 0, {}};
    call.result = fn != nullptr ? fn(buffer, length) : 0;
    // The length is read after the call, when it tells how many bytes were written. A failed call
    // leaves `returned` empty, because buffer and length then say nothing reliable.
    if (call.result != 0 && length != nullptr) {
        call.returned.assign(buffer, buffer + *length);
    }
    g_calls.push_back(std::move(call));
    return g_calls.back().result;
}

}  // namespace

// Hands out the live list, not a snapshot: calls made later show up through the same pointer,
// which is valid only while this module stays loaded.
M3_EXPORT const std::vector<m3test::RecordedCall>* RecordedCalls() { return &g_calls; }

M3_EXPORT std::int32_t SetJobInfo(const m3::JobPageInfo* job, const m3::ShotInfo* shot,
                                  const m3::ImageSettings* settings) {
    return set_info("SetJobInfo", job, shot, settings);
}

M3_EXPORT std::int32_t SetPageInfo(const m3::JobPageInfo* page, const m3::ShotInfo* shot,
                                   const m3::ImageSettings* settings) {
    return set_info("SetPageInfo", page, shot, settings);
}

M3_EXPORT std::int32_t CacheBandData(const m3::BandInfo* band) {
    auto fn = real<m3::CacheBandDataFn>("CacheBandData");
    m3test::RecordedCall call{"CacheBandData", {copy_of(band)}, {}, 0, {}};
    // The record copy holds just the address in Bits, so the rows are copied separately, and
    // before the real call. Without bits, or with a height or stride that is not positive, `band`
    // stays empty but the call is still forwarded and recorded.
    if (band != nullptr && band->Bits != nullptr && band->Height > 0 && band->Stride > 0) {
        // The product is formed in size_t: 1504 rows of 6000 bytes make 9,024,000 bytes, padding
        // included.
        call.band.assign(band->Bits, band->Bits + static_cast<std::size_t>(band->Height) * band->Stride);
    }
    call.result = fn != nullptr ? fn(band) : 0;
    g_calls.push_back(std::move(call));
    return g_calls.back().result;
}

M3_EXPORT std::int32_t ConvertPageData() {
    auto fn = real<m3::ConvertPageDataFn>("ConvertPageData");
    // The real function runs while the entry is being built, so its result is known before the
    // entry is appended.
    g_calls.push_back({"ConvertPageData", {}, {}, fn != nullptr ? fn() : 0, {}});
    return g_calls.back().result;
}

M3_EXPORT std::int32_t GetJobHeader(std::uint8_t* buffer, std::uint32_t* length) {
    return piece("GetJobHeader", buffer, length);
}
M3_EXPORT std::int32_t GetPageHeader(std::uint8_t* buffer, std::uint32_t* length) {
    return piece("GetPageHeader", buffer, length);
}
M3_EXPORT std::int32_t GetImageData(std::uint8_t* buffer, std::uint32_t* length) {
    return piece("GetImageData", buffer, length);
}
M3_EXPORT std::int32_t GetPageEnd(std::uint8_t* buffer, std::uint32_t* length) {
    return piece("GetPageEnd", buffer, length);
}
M3_EXPORT std::int32_t GetJobEnd(std::uint8_t* buffer, std::uint32_t* length) {
    return piece("GetJobEnd", buffer, length);
}
