#pragma once
// The forces of the project file: list FORM 'frcl' with one FORM 'frce' per
// force (flags, source link, name, rotation order, channels, constraints,
// and last 'forc', the force's own data, which the force record writes and
// reads itself).
#include <cstdint>

namespace Atlas {
class Strm_Stream;
}
struct Element;

void WriteForceList(Atlas::Strm_Stream& s);
void WriteForceElement(Atlas::Strm_Stream& s, Element* force);
void ReadForceList(Atlas::Strm_Stream& s, std::uint32_t size, std::int16_t version);
// The force's selection sets are found once the read's references are
// resolved; a cut 'forc' raises the stream's error.
void ReadForceElement(Atlas::Strm_Stream& s, std::uint32_t size, Element* force, std::int16_t version);

// Registers 'frcl' and the forces' step of the reference resolution.
void ForceChunks_Register();
