// The spool-file recovery over job files of arbitrary content and names: the first four
// bytes are the wanted tag, the next byte how many files to make; each file takes a name
// from the input (digits, dots and letters) and a piece of the rest as its bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bandconv/spool_recovery.h"
#include "host/paths.h"
#include "spooler/spooler.h"

namespace fs = std::filesystem;

namespace {

const fs::path& fuzz_root() {
    static const fs::path root = [] {
        char pattern[] = "/tmp/m3-spool-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr) std::abort();
        host::set_root_directory(made);
        return fs::path(made);
    }();
    // The root goes when the process ends.
    static const struct Cleanup {
        ~Cleanup() {
            std::error_code ignored;
            fs::remove_all(root, ignored);
        }
    } cleanup;
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& root = fuzz_root();
    const fs::path spool = root / "C/WINDOWS/system32/spool/PRINTERS";
    std::error_code error;
    fs::remove_all(root / "C", error);
    fs::create_directories(spool);
    if (size < 5) return 0;
    const std::uint32_t tag = data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24;
    const std::size_t files = 1 + data[4] % 4;
    std::size_t at = 5;
    static const char kAlphabet[] = "0123456789.splSPLx";
    for (std::size_t f = 0; f < files && at < size; ++f) {
        std::string name;
        const std::size_t length = 1 + data[at++] % 10;
        for (std::size_t i = 0; i < length && at < size; ++i) name.push_back(kAlphabet[data[at++] % (sizeof kAlphabet - 1)]);
        name += ".spl";
        const std::size_t bytes = f + 1 == files ? size - at : std::min(size - at, std::size_t{1300});
        std::ofstream(spool / name, std::ios::binary).write(reinterpret_cast<const char*>(data + at), static_cast<std::streamsize>(bytes));
        at += bytes;
    }
    std::uint32_t job = 0;
    bandconv::recover_spool_file(tag, job);
    bandconv::carries_tag({data, size}, tag);
    return 0;
}
