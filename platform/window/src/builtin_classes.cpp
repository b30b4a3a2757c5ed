// Registers the dialog class and the control classes once per process.
#include <mutex>

#include "core.h"
#include "dialog_internal.h"

namespace host::win::detail {

void register_basic_controls();
void register_list_controls();
void register_common_controls();

void ensure_builtin_classes() {
    static std::once_flag once;
    std::call_once(once, [] {
        register_dialog_class();
        register_basic_controls();
        register_list_controls();
        register_common_controls();
    });
}

}  // namespace host::win::detail
