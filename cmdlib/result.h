#pragma once
// The command library's internal result codes. Every export reports 1 for Ok and 0 for
// anything else; the finer codes tell the library's own layers (and its tests) why.
namespace m3::cmd {

enum class [[nodiscard]] Result : int {
    Ok = 1,
    NoJob = 0,             // an export that needs SetJobInfo came before it
    BadArgument = -1,      // a null pointer or a value that cannot be encoded
    NoMemory = -2,         // a buffer could not be allocated
    BufferFull = -3,       // the page or converted-image buffer has no room left
    NoImageLibrary = -5,   // the image library or one of its entries is missing
};

// What an export returns for a result.
constexpr int export_result(Result result) noexcept { return result == Result::Ok ? 1 : 0; }

}  // namespace m3::cmd
