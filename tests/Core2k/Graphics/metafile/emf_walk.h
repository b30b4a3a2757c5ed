#pragma once
// Reads back what the driver recorded: the spool file's page records, and each page
// metafile's records checked by an independent EMF reader.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace m3test {

struct SpoolRecord {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
};

// The records after the spool file's header; fails the test on a malformed file.
std::vector<SpoolRecord> spool_records(const std::vector<std::uint8_t>& spool);

struct StretchRecord {
    int dest_x, dest_y, dest_width, dest_height;
    int src_x, src_y, src_width, src_height;
};

struct GradientRecord {
    std::uint32_t mode;
    std::vector<std::pair<int, int>> vertices;  // x, y
};

struct EmfSummary {
    bool valid = false;  // every record passed the reader's safety check
    std::uint32_t records = 0;
    std::vector<std::uint32_t> types;
    std::vector<StretchRecord> stretches;
    std::vector<GradientRecord> gradients;
    int frame_right = 0, frame_bottom = 0;  // 0.01 mm
};
EmfSummary summarise_emf(const std::vector<std::uint8_t>& emf);

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path);

}  // namespace m3test
