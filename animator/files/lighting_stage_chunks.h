#pragma once
// Lighting stages in the project file: FORM 'lisl' with its 'prim' chunk and
// one FORM 'list' per stage.
#include <cstdint>

#include "base/files/strm_stream.h"

struct Element;

void WriteLightingStageElement(Atlas::Strm_Stream& s, Element* stage);
void WriteLightingStageList(Atlas::Strm_Stream& s);
// Reads a stage FORM body; damage (a light count above the stage's limit,
// tables of another size than the count asks) raises the stream's format
// error, which fails the open.
void ReadLightingStageElement(Atlas::Strm_Stream& s, Element* stage, std::uint32_t size, std::int16_t version);
void ReadLightingStageList(Atlas::Strm_Stream& s, std::uint32_t size, std::int16_t version);
// Registers the list with the project's container and the stages' master
// lights and object sets with the reference resolution.
void LightingStageChunks_Register();
