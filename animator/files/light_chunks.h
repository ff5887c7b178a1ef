#pragma once
// The lights of the project file: list FORM 'litl' ('prim' with the icon
// sizes, then one FORM 'lite' per light) with the switches packed into
// 'bflg' and 'bfl2', the light's settings, references to other elements
// (kept as numbers until the read's references are resolved), its shadow
// settings, object set, picture map and channels; older lights are brought
// up to date after their FORM (light_conversions.h).
#include <cstdint>

namespace Atlas {
class Strm_Stream;
}
struct Element;

void WriteLightList(Atlas::Strm_Stream& s);
void WriteLightElement(Atlas::Strm_Stream& s, Element* light);
void ReadLightList(Atlas::Strm_Stream& s, std::uint32_t size, std::int16_t version);
void ReadLightElement(Atlas::Strm_Stream& s, Element* light, std::uint32_t size, std::int16_t version);

// Registers 'litl' and the resolvers of the lights' stored references.
void LightChunks_Register();
