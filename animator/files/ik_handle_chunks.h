#pragma once
// The IK handles of the project file: list FORM 'ikhl' ('prim' with the
// display settings, then one FORM 'ikhd' per handle) with the common chunks,
// the solver kind, the saved pose ('prfa'), the pole switch ('pvll'), the
// chain's root and leaf as element references, channels and constraints.
#include <cstdint>

namespace Atlas {
class Strm_Stream;
}
struct Element;

void WriteIKHandleList(Atlas::Strm_Stream& s);
void WriteIKHandle(Atlas::Strm_Stream& s, Element* handle);
void ReadIKHandleList(Atlas::Strm_Stream& s, std::uint32_t size, std::int16_t version);
void ReadIKHandle(Atlas::Strm_Stream& s, Element* handle, std::uint32_t size, std::int16_t version);
// Binds the handles read to the elements their references name.
void IKHandleChunks_ResolveReferences();

// Registers 'ikhl' with the project container.
void IKHandleChunks_Register();
