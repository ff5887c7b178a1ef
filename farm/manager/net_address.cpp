/*
 * Turns host names into IPv4 addresses and back, and works out which address this machine should
 * give to others. Resolution tries the shared cache, then dotted text, then the system, and stores
 * only successes. Addresses are in host byte order everywhere except inside the socket structures,
 * so each crossing goes through ntohl or htonl.
 */
#include "farm/manager/net_address.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>

#include "farm/manager/layer_count.h"
#include "farm/manager/net_exceptions.h"

namespace {

std::mutex gCacheMutex;
std::map<std::string, std::uint32_t>& Cache() {
  static std::map<std::string, std::uint32_t> cache;
  return cache;
}
std::atomic<std::uint64_t> gLookups{0};

bool IsLoopback(std::uint32_t address) { return (address >> 24) == 127; }

// The first address of the name in host order, or 0.
std::uint32_t LookUp(const std::string& host) {
  // Failed lookups count too; cached names and dotted texts never get here.
  ++gLookups;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return 0;
  std::uint32_t result = 0;
  for (addrinfo* a = found; a; a = a->ai_next) {
    if (a->ai_family != AF_INET || !a->ai_addr) continue;
    result = ntohl(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
    break;
  }
  ::freeaddrinfo(found);
  return result;
}

std::uint32_t FirstInterfaceAddress() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return 0;
  std::uint32_t result = 0;
  // Stops at the first address that qualifies, so the system's interface order decides between
  // several.
  for (ifaddrs* i = list; i && !result; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
    const std::uint32_t a = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
    if (a && !IsLoopback(a)) result = a;
  }
  ::freeifaddrs(list);
  return result;
}

Farm_LayerCount gLayer;

}  // namespace

Net_Address::Net_Address(const std::string& host, std::uint16_t p) : port(p) { Net_Resolve(host, *this); }

// The mutex is not held during the system lookup, so a slow name does not hold up cached ones.
// Threads that miss the same name together each look it up, and the last result stored stays.
void Net_Resolve(const std::string& host, Net_Address& out) {
  {
    std::lock_guard<std::mutex> lock(gCacheMutex);
    auto cached = Cache().find(host);
    if (cached != Cache().end()) {
      out.address = cached->second;
      return;
    }
  }
  std::uint32_t address = 0;
  in_addr parsed{};
  if (::inet_pton(AF_INET, host.c_str(), &parsed) == 1) address = ntohl(parsed.s_addr);
  else if (!host.empty()) address = LookUp(host);
  // Raised before anything is stored, so a name that failed is tried afresh next time. An empty
  // host ends here too.
  if (address == 0) throw Net_BadNameX();
  std::lock_guard<std::mutex> lock(gCacheMutex);
  Cache()[host] = address;
  out.address = address;
}

Net_Address Net_LocalAddress() {
  char name[101] = {};
  // The last byte is kept out of the size passed, so the text stays terminated even if the name is
  // cut.
  if (::gethostname(name, sizeof name - 1) != 0) throw Net_ExceptionX();
  Net_Address local;
  try {
    Net_Resolve(name, local);
  } catch (const Net_BadNameX&) {
    local.address = 0;
  }
  // A container's or a laptop's name often maps to a loopback address, which
  // would name every master alike on a slave.
  if (local.address == 0 || IsLoopback(local.address)) {
    const std::uint32_t interface = FirstInterfaceAddress();
    // Without a usable interface, a loopback address that the name resolved to is kept as it is;
    // only 0 becomes kNetLoopback.
    if (interface) local.address = interface;
    else if (local.address == 0) local.address = kNetLoopback;
  }
  return local;
}

std::string Net_AddressToText(const Net_Address& a) {
  return std::to_string(int((a.address >> 24) & 0xFF)) + "." + std::to_string(int((a.address >> 16) & 0xFF)) + "." +
         std::to_string(int((a.address >> 8) & 0xFF)) + "." + std::to_string(int(a.address & 0xFF));
}

std::string Net_AddressToName(const Net_Address& a) {
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_addr.s_addr = htonl(a.address);
  char host[NI_MAXHOST] = {};
  // NI_NAMEREQD makes the call fail when there is no name, which leads to the dotted text below.
  if (::getnameinfo(reinterpret_cast<const sockaddr*>(&in), sizeof in, host, sizeof host, nullptr, 0, NI_NAMEREQD) ==
      0)
    return host;
  return Net_AddressToText(a);
}

std::uint64_t Net_SystemLookups() { return gLookups.load(); }

void Net_Startup() {
  gLayer.Start([] {});
}

void Net_Shutdown() {
  gLayer.Stop([] {});
}
