/*
 * Loads the data part of a stored metafile, proving the size in its header against the real file
 * length before allocating for it. The stream is read strictly forward, header first and data
 * right behind it, and each failed step returns its own error text.
 */
#include "bandconv/metafile_file.h"

#include <filesystem>
#include <fstream>

#include "host/paths.h"

namespace bandconv {

host::Result<std::vector<std::uint8_t>> read_metafile_bits(std::u16string_view drive_path) {
    const auto path = host::to_host_path(drive_path);
    if (!path) return host::Error{"not a drive path"};
    std::error_code error;
    const std::uintmax_t file_size = std::filesystem::file_size(*path, error);
    if (error) return host::Error{"cannot read the file: " + error.message()};
    // Has to precede the unsigned subtraction further down, which would wrap for a shorter file.
    if (file_size < kMetafileHeaderBytes) return host::Error{"the file is shorter than its header"};
    std::ifstream in(*path, std::ios::binary);
    std::uint8_t header[kMetafileHeaderBytes];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return host::Error{"cannot read the header"};
    // Little-endian. The top byte is widened first because 0x80 << 24 does not fit a signed int.
    const std::uint32_t size = header[kMetafileSizeOffset] | header[kMetafileSizeOffset + 1] << 8 |
                               header[kMetafileSizeOffset + 2] << 16 |
                               static_cast<std::uint32_t>(header[kMetafileSizeOffset + 3]) << 24;
    if (size == 0) return host::Error{"the file holds no metafile data"};
    if (size > kMaxMetafileBytes) return host::Error{"the stored size is beyond the limit"};
    if (size > file_size - kMetafileHeaderBytes) return host::Error{"the stored size is beyond the end of the file"};
    std::vector<std::uint8_t> bits(size);
    if (!in.read(reinterpret_cast<char*>(bits.data()), size)) return host::Error{"cannot read the metafile data"};
    return bits;
}

}  // namespace bandconv
