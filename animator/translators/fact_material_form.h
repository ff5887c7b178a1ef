#pragma once
// A group's material in a FACT file: FORM 'GMAT', one chunk a field.  The
// layout is the object file's surface record (animator/files'
// surface_optics_chunks), so that both readers take the same colours: a
// colour is four doubles alpha, blue, green, red.
#include <cstdint>

#include "animator/translators/bab_material.h"
#include "animator/translators/chunk_streams.h"

namespace BabelLib {

// The whole FORM 'GMAT' of the material's values (not its textures).
void WriteFactMaterial(Strm_ByteOrderAdapter& a, const Bab_Material& material);
// The chunks of a 'GMAT' body from the stream's position to `end` into a
// material the caller initialised; a chunk too short for its field is
// passed over, so nothing past `end` is read.
void ReadFactMaterial(Strm_ByteOrderAdapter& a, std::uint32_t end, Bab_Material& material);

}  // namespace BabelLib
