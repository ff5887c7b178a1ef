#pragma once
// From a text's outlines to its characters' part sets as the settings ask:
// flattened into regions with holes, bevel offsets when there is a bevel,
// then the parts.  The part sets own their geometry.
#include "animator/text3d/character_parts.h"

namespace Glyphar {

// Raises the geometry's exceptions (Mod_ExceptionX, Bvl_ExceptionX kinds).
TextParts BuildTextModel(const Fnt_TextOutline& outlines, const TextToolSettings& settings);

}  // namespace Glyphar
