#pragma once
// The groups of the project file: list FORM 'grpl' with one FORM 'grup' per
// group (flags, source link, display mesh number, name, the source record's
// values, the attribute FORM 'attr', material link, skin, display switches,
// tessellation and channels), with the upgrades older files need.
#include <cstdint>

namespace Atlas {
class Strm_Stream;
}
struct Element;

void WriteGroupList(Atlas::Strm_Stream& s);
void WriteGroupElement(Atlas::Strm_Stream& s, Element* group);
void ReadGroupList(Atlas::Strm_Stream& s, std::uint32_t size, std::int16_t version);
void ReadGroupElement(Atlas::Strm_Stream& s, std::uint32_t size, Element* group, std::int16_t version);
void ReadGroupAttributes(Atlas::Strm_Stream& s, Element* group, std::uint32_t size);

// Registers 'grpl'.
void GroupChunks_Register();
