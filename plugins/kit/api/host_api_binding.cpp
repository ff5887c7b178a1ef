#include "plugins/kit/api/host_api_binding.h"

#include <dlfcn.h>

namespace {

int gLookups = 0;

// The program's own exports: the host API is defined by the executable,
// never by a library, and the forwarders here are hidden, so a lookup never
// finds the plug-in's own forwarder.
void* FindInProgram(const char* name) {
  static void* const program = dlopen(nullptr, RTLD_LAZY);
  ++gLookups;
  return program ? dlsym(program, name) : nullptr;
}

// One cache word per name: null until the host has the name.
template <class F>
F Bound(F& cache, const char* name) {
  if (!cache) cache = reinterpret_cast<F>(FindInProgram(name));
  return cache;
}

}  // namespace

int PlugInHostApiLookups() { return gLookups; }

#define TW_HOST_API_FORWARD(result, name, parameters, arguments, failure) \
  extern "C" result TW_##name parameters {                                 \
    using Function = result(*) parameters;                                 \
    static Function cache = nullptr;                                       \
    if (const Function f = Bound(cache, "TW_" #name)) return f arguments;  \
    return failure;                                                        \
  }
TW_HOST_API_FUNCTIONS(TW_HOST_API_FORWARD)
#undef TW_HOST_API_FORWARD
