#pragma once
// A texture layer of a group's material in a FACT file: FORM 'MAPT' (or
// 'MAPR' for a reflection map) with the image and alpha image locators, one
// chunk a setting and the projection FORM 'mapg' (with the shader's
// parameters, FORM 'TPRO', for projection 1000).  The object file's own map
// reader takes the same chunks.
#include <cstdint>

#include "animator/translators/bab_material.h"
#include "animator/translators/chunk_streams.h"

namespace BabelLib {

// The form type of a texture: 'MAPR' for map class 2, else 'MAPT'.
FourCC FactTextureFormType(const Bab_Texture& texture);
void WriteFactTexture(Strm_ByteOrderAdapter& a, const Bab_Texture& texture);
// The chunks of a 'MAPT' or 'MAPR' body from the stream's position to `end`
// into a default texture; the form type gives the map class (2 or 1).
// Every read is bounded by its chunk: a chunk too short for its setting is
// passed over, a locator or parameter that does not fit raises
// Bab_FormatErrorX "Bad chunk size".
void ReadFactTexture(Strm_ByteOrderAdapter& a, std::uint32_t end, FourCC formType, Bab_Texture& texture);

}  // namespace BabelLib
