#pragma once
// The world of the project file: list FORM 'wrll' with one FORM 'wrld' per
// world (its flags, name, scene-wide settings and channel list).
#include <cstdint>

namespace Atlas {
class Strm_Stream;
}
struct Element;

void WriteWorldList(Atlas::Strm_Stream& s);
void WriteWorldElement(Atlas::Strm_Stream& s, Element* world);
void ReadWorldList(Atlas::Strm_Stream& s, std::uint32_t size, std::int16_t version);
void ReadWorldElement(Atlas::Strm_Stream& s, Element* world, std::uint32_t size, std::int16_t version);
// Older files kept the level as the ratio of channels 2530 and 2520.
void WorldDeriveGil2Level(Element* world);

// Registers 'wrll' and the resolver of the world's selection set.
void WorldChunks_Register();
