#pragma once
// Handles of the host API: 32-bit ids of the host's objects, never their
// addresses, so a handle means the same to a 32-bit plug-in record, a
// forwarded call and the host.  Each handle names its kind; looking one up
// as another kind finds nothing.
#include <cstdint>

#include "base/fourcc.h"

// A new handle for the object (0 when none is free).
std::uint32_t HostHandleAdd(Atlas::FourCC kind, void* object);
// The object of a live handle of that kind, else null.
void* HostHandleGet(Atlas::FourCC kind, std::uint32_t handle);
// Forgets the handle and answers its object (null when it was not live).
void* HostHandleRemove(Atlas::FourCC kind, std::uint32_t handle);
