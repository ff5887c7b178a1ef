#pragma once
// One forwarder of the kit's binding (host_api_binding.h).  A source that
// defines TW_FORWARD_PICK_<name> as "~, 1" and includes this defines the
// forwarder of TW_<name> alone: each forwarder is an object of its own, so
// a program that defines some host functions itself (a test host, the host
// API) takes from the kit only the forwarders of the names it lacks.
#include "plugins/abi/host_api.h"

// The program's own export of the name, or null (each call is a lookup).
void* PlugInFindHostFunction(const char* name);

#define TW_FORWARD_SECOND(a, b, ...) b
#define TW_FORWARD_SECOND_OF(...) TW_FORWARD_SECOND(__VA_ARGS__)
#define TW_FORWARD_PICKED(name) TW_FORWARD_SECOND_OF(TW_FORWARD_PICK_##name, 0, ~)
#define TW_FORWARD_CAT_(a, b) a##b
#define TW_FORWARD_CAT(a, b) TW_FORWARD_CAT_(a, b)
#define TW_FORWARD_0(result, name, parameters, arguments, failure)
// The cache stays null until the host has the name.
#define TW_FORWARD_1(result, name, parameters, arguments, failure)                      \
  extern "C" result TW_##name parameters {                                             \
    using Function = result(*) parameters;                                             \
    static Function cache = nullptr;                                                   \
    if (!cache) cache = reinterpret_cast<Function>(PlugInFindHostFunction("TW_" #name)); \
    if (cache) return cache arguments;                                                 \
    return failure;                                                                    \
  }
#define TW_FORWARD(result, name, parameters, arguments, failure) \
  TW_FORWARD_CAT(TW_FORWARD_, TW_FORWARD_PICKED(name))(result, name, parameters, arguments, failure)
TW_HOST_API_FUNCTIONS(TW_FORWARD)
#undef TW_FORWARD
