#pragma once
// A host root with printers for the monitor tests: "M3 Photo" on a file port, "To File"
// on "FILE:", the spooler's user "tester".
#include <string>

#include "support/temp_root.h"

namespace montest {

class MonitorRoot : public m3test::TempRoot {
public:
    MonitorRoot();
    // Rewrites printers.ini with `extra` added at its end.
    void configure(const std::string& extra = {}) const;
    std::string port_contents() const;
    bool port_exists() const;
};

}  // namespace montest
