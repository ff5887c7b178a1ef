#pragma once
// Materials in the project file: FORM 'matl' (no 'prim') with one FORM
// 'matr' per material: flags, name, the shading settings groups linked to
// it take over, channels and texture maps.
#include <cstdint>

namespace Atlas {
class Strm_Stream;
}
struct Element;

void WriteMaterialElement(Atlas::Strm_Stream& s, Element* material);
void ReadMaterialElement(Atlas::Strm_Stream& s, std::uint32_t size, Element* material, std::int16_t version);
void WriteMaterialList(Atlas::Strm_Stream& s);
void ReadMaterialList(Atlas::Strm_Stream& s, std::uint32_t size, std::int16_t version);
void MaterialChunks_Register();
