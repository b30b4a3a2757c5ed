#pragma once
// Reads a metafile with an independent reader (libuemf): every record's size and
// contents must be valid for it. Returns the record types in order.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" {
#include <uemf.h>
#include <uemf_endian.h>
#include <uemf_safe.h>
}

namespace host::draw::testing {

struct EmfRecordRef {
    std::uint32_t type;
    std::size_t offset;
    std::uint32_t size;
};

inline std::vector<EmfRecordRef> checked_records(const std::vector<std::uint8_t>& bytes) {
    std::vector<EmfRecordRef> out;
    const char* base = reinterpret_cast<const char*>(bytes.data());
    const char* limit = base + bytes.size();
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        std::uint32_t size = 0, type = 0;
        const char* rec = base + offset;
        // The last argument says the record is in this machine's order (little-endian).
        if (!U_emf_record_sizeok(rec, limit, &size, &type, 1)) {
            ADD_FAILURE() << "libuemf: record at " << offset << " has a bad size";
            break;
        }
        if (!U_emf_record_safe(rec)) ADD_FAILURE() << "libuemf: record type " << type << " at " << offset << " is not safe";
        out.push_back({type, offset, size});
        offset += size;
        if (type == U_EMR_EOF) break;
    }
    EXPECT_EQ(offset, bytes.size()) << "EMR_EOF is the last record";
    return out;
}

inline std::uint32_t u32_at(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
inline std::int32_t i32_at(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::int32_t>(u32_at(b, at));
}

}  // namespace host::draw::testing
