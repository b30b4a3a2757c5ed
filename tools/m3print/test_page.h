#pragma once
// The built-in test page: every drawing path an application uses, laid out in
// proportion to the printable page so it fits every paper.
#include "printrun/document.h"

namespace m3print {

printrun::Page make_test_page(EngSize page);

}  // namespace m3print
