#pragma once
// IPv4 addresses of the farm: a 32-bit number in host byte order (0 when
// unset) and a port, with name resolution through a process-wide cache.
#include <cstdint>
#include <string>

struct Net_Address {
  Net_Address() = default;
  Net_Address(std::uint32_t number, std::uint16_t port) : address(number), port(port) {}
  // Resolves the name at once (Net_Resolve); raises Net_BadNameX.
  Net_Address(const std::string& host, std::uint16_t port);

  std::uint32_t address = 0;
  std::uint16_t port = 0;
  bool operator==(const Net_Address&) const = default;
};

constexpr std::uint32_t kNetLoopback = 0x7F000001;  // 127.0.0.1

// Fills the address (the port stays) from a dotted text or a host name: a
// dotted text needs no lookup; a name is looked up once per process and
// cached.  A name that cannot be resolved, or resolves to 0, raises
// Net_BadNameX.
void Net_Resolve(const std::string& host, Net_Address& out);
// The local host: its name resolved, else (a host whose name does not
// resolve, or resolves to a loopback address) the first interface that is up
// and not a loopback, else 127.0.0.1.  Raises Net_ExceptionX when the host
// has no name.
Net_Address Net_LocalAddress();
// "a.b.c.d", most significant byte first.
std::string Net_AddressToText(const Net_Address& address);
// The name a reverse lookup finds, else the dotted text.
std::string Net_AddressToName(const Net_Address& address);
// How many host-name lookups the process has asked the system for.
std::uint64_t Net_SystemLookups();

// Use-counted start-up of the layer (nothing to prepare on this system
// beyond the count).
void Net_Startup();
void Net_Shutdown();
