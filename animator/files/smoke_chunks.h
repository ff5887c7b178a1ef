#pragma once
// Smoke elements in the project file: list FORM 'smkl' with one FORM 'smke'
// per smoke (flags, name, box, display values, channels and constraints).
// Files before version 2801 kept four parameters as plain chunks; they go
// into the channels that hold them now.
#include <cstdint>

namespace Atlas {
class Strm_Stream;
}
struct Element;

void WriteSmokeList(Atlas::Strm_Stream& s);
void WriteSmokeElement(Atlas::Strm_Stream& s, Element* smoke);
void ReadSmokeList(Atlas::Strm_Stream& s, std::uint32_t size, std::int16_t version);
void ReadSmokeElement(Atlas::Strm_Stream& s, std::uint32_t size, Element* smoke, std::int16_t version);

// Registers 'smkl'.
void SmokeChunks_Register();
