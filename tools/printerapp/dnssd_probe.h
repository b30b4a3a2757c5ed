#pragma once
// Whether a DNS-SD daemon answers on this machine. Without one the server registers
// nothing (and says so once) instead of failing each registration.
namespace printerapp {

bool dnssd_daemon_running();

}  // namespace printerapp
