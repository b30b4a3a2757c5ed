// m3specdump: loads a model specification library the way the drivers do and prints
// every record and list it answers, so a model author can check a new model file.
#include <cstring>
#include <iostream>
#include <string>

#include "host/codepage.h"
#include "host/paths.h"
#include "spec_dump.h"
#include "staged_library.h"
#include "tool_cli.h"

namespace {

// Takes the tool from its arguments to its exit status: parse, open the library as a
// StagedLibrary, name the library and its model file, then dump the queries to standard output. A
// library that cannot be opened is reported on standard error instead. The host root is
// process-wide state that both the option and the staging may set.
constexpr const char* kDescription = R"(Loads a model specification library (for example M3KVSPEC.DLL) through the host
loader and prints every record and list it answers: names, codes, and paper
geometry in dots and in millimetres.)";

constexpr const char* kFooter = R"(LIBRARY is either
  a host path, such as build/modules/M3KVSPEC.DLL: the library and the model file
  beside it (the library's name with ".ini", letter case ignored, for example
  modelspec/M3KVSPEC.ini next to a copy of the library) are copied into a temporary
  host root and loaded from there; or
  a drive path, such as "C:\WINDOWS\system32\spool\drivers\w32x86\3\M3KVSPEC.DLL":
  loaded in place from the host root, which is DIR when --root is given, else
  $M3_ROOT, else the build's root image.

Every query of a library without a model file answers -1 with its built-in
defaults; the exit status is 0 when every query succeeded, 1 when any failed and
2 when the library could not be loaded or the arguments are wrong.
)";

}  // namespace

int main(int argc, char** argv) {
    std::string library;
    m3cli::ToolApp tool("m3specdump", kDescription);
    CLI::App& app = tool.app();
    app.footer(kFooter);
    app.add_option("library", library, "the specification library, a host path or a drive path")
        ->type_name("LIBRARY")
        ->required();
    // Runs during parsing, so the root is in place before open() resolves a drive path. For a host
    // path, open() replaces it with the temporary root.
    app.add_option_function<std::string>("--root", [](const std::string& v) { host::set_root_directory(v); },
                                         "host root for a drive path ($M3_ROOT, else the build's root image)")
        ->type_name("DIR");
    if (auto stop = tool.parse(argc, argv)) return stop->status;

    // Has to outlive the dump: its destructor unloads the module and removes the temporary root.
    auto staged = m3::specdump::StagedLibrary::open(library);
    if (!staged) {
        std::cerr << "m3specdump: " << staged.message() << "\n";
        return 2;
    }
    std::cout << "Specification library " << host::utf16_to_utf8(staged->drive_path()) << "\n";
    // For a host path this is the file beside the user's library, not the staged copy.
    if (staged->model_file()) {
        std::cout << "Model file " << staged->model_file()->string() << "\n";
    } else {
        std::cout << "No model file beside the library: every query answers with its defaults and -1.\n";
    }
    const int failures = m3::specdump::dump_library(staged->module(), std::cout);
    if (failures > 0) {
        std::cout << "\n" << failures << " queries failed.\n";
    }
    // The count is folded to 1, because two failed queries returned as 2 would read as a library
    // that did not load.
    return failures == 0 ? 0 : 1;
}
