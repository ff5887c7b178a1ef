#include "plugins/kit/api/host_api_binding.h"

#include <dlfcn.h>

#include "plugins/kit/api/host_api_forwarder.h"

namespace {

int gLookups = 0;

#define TW_COUNT_ONE(result, name, parameters, arguments, failure) +1
constexpr int kNames = 0 TW_HOST_API_FUNCTIONS(TW_COUNT_ONE);
#undef TW_COUNT_ONE
// The build makes one forwarder source per name it reads in host_api.h.
static_assert(kNames == TW_KIT_FORWARDER_COUNT, "a host-API name has no forwarder of its own");

}  // namespace

// The program's own exports: the host API is defined by the executable,
// never by a library, and the forwarders are hidden, so a lookup never
// finds the plug-in's own forwarder.
void* PlugInFindHostFunction(const char* name) {
  static void* const program = dlopen(nullptr, RTLD_LAZY);
  ++gLookups;
  return program ? dlsym(program, name) : nullptr;
}

int PlugInHostApiLookups() { return gLookups; }
