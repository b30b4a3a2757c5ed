/*
 * Turns a spool file into a list of records, and one page metafile into a summary that tests can
 * compare. spool_records starts at the offset held in the header's second word and steps over
 * records made of a type, a size and that many bytes. The data of a page record can then go to
 * summarise_emf, which steps by each record's own size and stops at the first one that fails a
 * check. The spool walk reports trouble as test failures, the metafile walk only through the
 * summary's valid flag.
 */
#include "emf_walk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

extern "C" {
#include <uemf.h>
#include <uemf_safe.h>
}

namespace m3test {
namespace {

// Copies the bytes because a record may start at any offset, aligned or not. The caller must have
// checked that four bytes remain.
std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

}  // namespace

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<SpoolRecord> spool_records(const std::vector<std::uint8_t>& spool) {
    std::vector<SpoolRecord> out;
    if (spool.size() < 16) {
        ADD_FAILURE() << "spool file of " << spool.size() << " bytes";
        return out;
    }
    std::size_t at = u32(spool, 4);
    while (at + 8 <= spool.size()) {
        const std::uint32_t type = u32(spool, at);
        const std::uint32_t size = u32(spool, at + 4);
        // The records read before a bad one are still returned, so callers check the count as
        // well.
        if (at + 8 + size > spool.size()) {
            ADD_FAILURE() << "record at " << at << " runs past the file";
            return out;
        }
        out.push_back({type, std::vector<std::uint8_t>(spool.begin() + at + 8, spool.begin() + at + 8 + size)});
        at += 8 + size;
    }
    // Catches one to seven leftover bytes, and a start offset beyond the file, since both end the
    // loop without a record.
    EXPECT_EQ(at, spool.size()) << "trailing bytes";
    return out;
}

EmfSummary summarise_emf(const std::vector<std::uint8_t>& emf) {
    EmfSummary s;
    s.valid = true;
    std::size_t at = 0;
    // The reader's checks may look at a record's full declared size: give it a copy with
    // room after the last record.
    std::vector<char> bytes(emf.begin(), emf.end());
    while (at + 8 <= bytes.size()) {
        const char* record = bytes.data() + at;
        std::uint32_t type, size;
        std::memcpy(&type, record, 4);
        std::memcpy(&size, record + 4, 4);
        // The size tests come first: a size of 0 would keep the walk in place, and the reader's
        // check may only run on a record that lies wholly in the buffer.
        if (size < 8 || size % 4 != 0 || at + size > bytes.size() || U_emf_record_safe(record) == 0) {
            s.valid = false;
            break;
        }
        ++s.records;
        s.types.push_back(type);
        if (type == U_EMR_HEADER) {
            const auto* h = reinterpret_cast<const U_EMRHEADER*>(record);
            s.frame_right = h->rclFrame.right;
            s.frame_bottom = h->rclFrame.bottom;
        } else if (type == U_EMR_STRETCHDIBITS) {
            const auto* r = reinterpret_cast<const U_EMRSTRETCHDIBITS*>(record);
            s.stretches.push_back({r->Dest.x, r->Dest.y, r->cDest.x, r->cDest.y, r->Src.x, r->Src.y, r->cSrc.x,
                                   r->cSrc.y});
        }
        if (type == U_EMR_GRADIENTFILL) {
            const auto* g = reinterpret_cast<const U_EMRGRADIENTFILL*>(record);
            const auto* v = reinterpret_cast<const U_TRIVERTEX*>(record + sizeof(U_EMRGRADIENTFILL));
            GradientRecord gradient{g->ulMode, {}};
            for (std::uint32_t i = 0; i < g->nTriVert; ++i) {
                gradient.vertices.emplace_back(v[i].x, v[i].y);
            }
            s.gradients.push_back(std::move(gradient));
        }
        at += size;
        if (type == U_EMR_EOF) {
            break;
        }
    }
    // Bytes after the end record leave the offset short of the size, and empty input leaves no
    // types; both make the metafile invalid.
    if (at != bytes.size() || s.types.empty() || s.types.back() != U_EMR_EOF) {
        s.valid = false;
    }
    return s;
}

}  // namespace m3test
