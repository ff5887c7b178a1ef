/*
 * Turns each character's regions into a set of solid parts. Settings give the bevel's sideways
 * reach, from which the offset shapes are made first; the part builder then works out the depths
 * and picks, for each part, either the original regions or an offset. Each set owns its parts
 * through base pointers and also keeps a typed pointer to each kind, so copying must clone the
 * parts and point the typed pointers at the clones.
 */
#include "animator/text3d/character_parts.h"

#include <cmath>

namespace Glyphar {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

// Clones the part if it is of this kind and points the typed reference at the clone; otherwise it
// changes nothing and returns false, so the caller can try the next kind.
template <class Kind>
bool CopyAs(const Mod_Part& part, Kind*& reference, std::vector<std::unique_ptr<Mod_Part>>& out) {
  const auto* p = dynamic_cast<const Kind*>(&part);
  if (!p) return false;
  auto copy = std::make_unique<Kind>(*p);
  reference = copy.get();
  out.push_back(std::move(copy));
  return true;
}

// The empty list is static so that the returned reference stays valid after the call.
const std::vector<Bvl_Shape>& OrNone(const std::vector<Bvl_Shape>* offsets) {
  static const std::vector<Bvl_Shape> none;
  return offsets ? *offsets : none;
}

// Every shape of every character offset by inset, in order.
template <class Shape>
BevelShapeLists OffsetAll(const std::vector<std::vector<Shape>>& shapes, float inset) {
  BevelShapeLists out;
  out.reserve(shapes.size());
  for (const auto& character : shapes) {
    std::vector<Bvl_Shape> list;
    for (const Shape& s : character) list.push_back(MakeBevelShape(s, inset));
    out.push_back(std::move(list));
  }
  return out;
}

}  // namespace

BevelShapeLists BuildFrontOffsets(const std::vector<std::vector<Fnt_Shape>>& shapes, float inset) {
  return OffsetAll(shapes, inset);
}

BevelShapeLists BuildBackOffsets(const BevelShapeLists& frontOffsets, float inset) {
  return OffsetAll(frontOffsets, inset);
}

// A size of 10 at 30 degrees reaches 5 sideways. A negative size gives a negative inset.
float BevelInset(const TextToolSettings& settings) {
  return float(std::sin(double(settings.bevelAngle) / kDegreesPerRadian) * double(settings.bevelSize));
}

CharacterParts::CharacterParts(const CharacterParts& other) { *this = other; }

CharacterParts& CharacterParts::operator=(const CharacterParts& other) {
  if (this == &other) return *this;
  // The clones are gathered in a local set first, so an exception while copying leaves this object
  // as it was.
  CharacterParts copy;
  for (const auto& part : other.parts) {
    // The || chain stops at the first kind that matches, so a part is cloned at most once.
    CopyAs(*part, copy.extrusionPart, copy.parts) || CopyAs(*part, copy.frontFacePart, copy.parts) ||
        CopyAs(*part, copy.backFacePart, copy.parts) || CopyAs(*part, copy.frontBevelPart, copy.parts) ||
        CopyAs(*part, copy.backBevelPart, copy.parts);
  }
  // The std::move selects the move assignment; without it this operator would call itself.
  return *this = std::move(copy);
}

CharacterParts BuildCharacterParts(const std::vector<Fnt_Shape>& shapes, const std::vector<Bvl_Shape>* frontOffsets,
                                   const std::vector<Bvl_Shape>* backOffsets, const TextToolSettings& s) {
  // The bevel's reach in depth. At size 10, 60 degrees and depth 50 it is 5: the front face lies
  // at -5, the sides run from 0 to 50 and the back face lies at 55.
  const double c = double(s.bevelSize) * std::cos(double(s.bevelAngle) / kDegreesPerRadian);
  const bool bevel = s.bevelSize != 0;
  double zFront = -c, zSideStart = 0, zSideEnd = s.depth, zBack = s.depth + c;
  // A negative size makes c negative too: with -10 in the same example the faces stay at 0 and 50
  // while the sides run from -5 to 55.
  if (s.bevelSize < 0) {
    zFront = 0;
    zSideStart = c;
    zSideEnd = s.depth - c;
    zBack = s.depth;
  }
  if (!s.backBevel) zSideEnd = zBack = s.depth;
  // A bevel without front offsets gets empty lists, so its sides and front bevel are built from no
  // shapes.
  const std::vector<Bvl_Shape>& front = OrNone(frontOffsets);
  // Without a continuing back bevel the back offsets are the front ones.
  const std::vector<Bvl_Shape>& back = backOffsets ? *backOffsets : front;

  CharacterParts set;
  // With a bevel the sides follow the offset shapes, without one the original regions.
  std::unique_ptr<Mod_Extrusion> extrusion =
      bevel ? std::make_unique<Mod_Extrusion>(front, float(zSideStart), float(zSideEnd), s.smooth,
                                              double(s.smoothingAngle), s.extrusionColor)
            : std::make_unique<Mod_Extrusion>(shapes, float(zSideStart), float(zSideEnd), s.smooth,
                                              double(s.smoothingAngle), s.extrusionColor);
  // The typed pointer is taken before the move empties the unique_ptr; the part itself stays at
  // the same address.
  set.extrusionPart = extrusion.get();
  set.parts.push_back(std::move(extrusion));

  auto frontFace = std::make_unique<Mod_FrontFace>(shapes, float(zFront), s.frontFaceColor);
  set.frontFacePart = frontFace.get();
  set.parts.push_back(std::move(frontFace));

  // The back face must match the outline that ends at zBack: the original regions without a bevel
  // or when the back bevel returns to them, the front offsets when the sides end there, and the
  // back offsets when the bevel continues.
  std::unique_ptr<Mod_BackFace> backFace;
  if (!bevel)
    backFace = std::make_unique<Mod_BackFace>(shapes, float(zBack), s.backFaceColor);
  else if (!s.backBevel)
    backFace = std::make_unique<Mod_BackFace>(front, float(zBack), s.backFaceColor);
  else if (s.backBevelContinues)
    backFace = std::make_unique<Mod_BackFace>(back, float(zBack), s.backFaceColor);
  else
    backFace = std::make_unique<Mod_BackFace>(shapes, float(zBack), s.backFaceColor);
  set.backFacePart = backFace.get();
  set.parts.push_back(std::move(backFace));

  if (!bevel) return set;
  auto frontBevel = std::make_unique<Mod_FrontBevel>(front, float(zFront), float(zSideStart), s.smooth,
                                                     double(s.smoothingAngle), s.bevelSteps, s.frontBevelColor);
  set.frontBevelPart = frontBevel.get();
  set.parts.push_back(std::move(frontBevel));

  if (!s.backBevel) return set;
  // A continuing bevel starts at the sides and ends with its ring at the back, 50 to 55 in the
  // example. Otherwise the ring is where the sides end and the original outline lies at the back,
  // so the depths swap.
  const double outlineDepth = s.backBevelContinues ? zSideEnd : zBack;
  const double ringDepth = s.backBevelContinues ? zBack : zSideEnd;
  auto backBevel = std::make_unique<Mod_BackBevel>(back, float(outlineDepth), float(ringDepth), s.smooth,
                                                   double(s.smoothingAngle), s.bevelSteps, s.backBevelContinues,
                                                   s.backBevelColor);
  set.backBevelPart = backBevel.get();
  set.parts.push_back(std::move(backBevel));
  return set;
}

TextParts BuildTextParts(const std::vector<std::vector<Fnt_Shape>>& shapes, const BevelShapeLists* frontOffsets,
                         const BevelShapeLists* backOffsets, const TextToolSettings& settings) {
  TextParts parts;
  parts.reserve(shapes.size());
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    // A list shorter than the text gives null for the remaining characters instead of being read
    // past its end.
    const auto* front = frontOffsets && i < frontOffsets->size() ? &(*frontOffsets)[i] : nullptr;
    const auto* back = backOffsets && i < backOffsets->size() ? &(*backOffsets)[i] : nullptr;
    if (settings.bevelSize == 0)
      parts.push_back(BuildCharacterParts(shapes[i], nullptr, nullptr, settings));
    else if (settings.backBevel)
      parts.push_back(BuildCharacterParts(shapes[i], front, back, settings));
    else
      parts.push_back(BuildCharacterParts(shapes[i], front, nullptr, settings));
  }
  return parts;
}

}  // namespace Glyphar
