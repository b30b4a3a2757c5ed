/*
 * Detects the Avahi daemon by connecting to its local socket, then closes it without sending
 * anything.
 */
#include "dnssd_probe.h"

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace printerapp {

bool dnssd_daemon_running() {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Stopping one byte short keeps the zeroed last byte as terminator.
    std::strncpy(address.sun_path, "/run/avahi-daemon/socket", sizeof address.sun_path - 1);
    const bool up = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return up;
}

}  // namespace printerapp
