#pragma once
#include "base/files/resource_source.h"

// Every encoder the compiler knows.  A subsystem that adds resource types
// keeps their encoders beside the classes that read them and adds a call to
// its registration function here (static registration would be dropped by
// the linker when the encoders live in static libraries).
void RegisterAllResourceEncoders(Atlas::ResourceEncoderRegistry& registry);
