#pragma once
// From a text's outlines to the solid of each character: the contours
// flattened and sorted into regions with holes, the bevel offsets, and the
// part set (sides, faces, bevels) at its depths and colours.
#include <memory>
#include <vector>

#include "animator/text3d/mod_part.h"
#include "animator/text3d/text_tool_settings.h"

namespace Glyphar {

// Per character its flattened contours, and its regions referring to them:
// the contours must not change while the shapes are in use.
struct TextShapes {
  std::vector<std::vector<Fnt_FlatContour>> contours;
  std::vector<std::vector<Fnt_Shape>> shapes;

  TextShapes() = default;
  TextShapes(const TextShapes&) = delete;
  TextShapes& operator=(const TextShapes&) = delete;
  TextShapes(TextShapes&&) = default;
  TextShapes& operator=(TextShapes&&) = default;
};

// Outer boundaries run clockwise, holes counter-clockwise, whatever the
// font's directions; an island in a hole is a region of its own.  A contour
// that flattens to no points takes part in no region.
TextShapes BuildTextShapes(const Fnt_TextOutline& outline, double maxLength, double minAngle);

using BevelShapeLists = std::vector<std::vector<Bvl_Shape>>;

BevelShapeLists BuildFrontOffsets(const std::vector<std::vector<Fnt_Shape>>& shapes, float inset);
// Each ring offset once more from the front offset's ring.
BevelShapeLists BuildBackOffsets(const BevelShapeLists& frontOffsets, float inset);
// sin(bevelAngle) x bevelSize, the bevel's reach sideways.
float BevelInset(const TextToolSettings& settings);

// Owns its parts: extrusion, front face, back face, then the bevels made.
class CharacterParts {
 public:
  CharacterParts() = default;
  CharacterParts(const CharacterParts& other);
  CharacterParts& operator=(const CharacterParts& other);
  CharacterParts(CharacterParts&&) = default;
  CharacterParts& operator=(CharacterParts&&) = default;

  std::vector<std::unique_ptr<Mod_Part>> parts;
  Mod_Extrusion* extrusionPart = nullptr;
  Mod_BackFace* backFacePart = nullptr;
  Mod_FrontFace* frontFacePart = nullptr;
  Mod_FrontBevel* frontBevelPart = nullptr;
  Mod_BackBevel* backBevelPart = nullptr;
};

using TextParts = std::vector<CharacterParts>;

// The offsets are null when none are used; the back offsets are the front
// ones again unless the back bevel continues.
CharacterParts BuildCharacterParts(const std::vector<Fnt_Shape>& shapes, const std::vector<Bvl_Shape>* frontOffsets,
                                   const std::vector<Bvl_Shape>* backOffsets, const TextToolSettings& settings);
TextParts BuildTextParts(const std::vector<std::vector<Fnt_Shape>>& shapes, const BevelShapeLists* frontOffsets,
                         const BevelShapeLists* backOffsets, const TextToolSettings& settings);

}  // namespace Glyphar
