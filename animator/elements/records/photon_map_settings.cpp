/*
 * Keeps a light's photon-map settings and the scene's bake record, moves both through streams, and
 * names the map files. The mode setters turn small numbers into flag bits, but the bake target
 * lives in the one shared record, so setting it through one light changes it for the others. The
 * chunk readers parse into locals and store only after their checks pass. Unique naming adds the
 * extension, counts the other lights that hold an equal locator, and renumbers the leaf until that
 * count is zero.
 */
#include "animator/elements/records/photon_map_settings.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "animator/elements/records/light_record.h"
#include "animator/files/fields/field_transfer.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_stream.h"

namespace {

// A leaf of this length or more gets no extension; one of 27 characters still takes ".phm" and
// ends at 31.
constexpr std::uint32_t kLongestWithoutExtension = 28;

// Sees only three-character extensions: the dot of "a.phm" is fourth from the end, that of
// "a.jpeg" is not.
bool HasExtensionAt(const std::string& leaf) {
  return leaf.size() > 4 && leaf[leaf.size() - 4] == '.';
}

void ApplyExtension(std::string& leaf, const char* extension) {
  if (leaf.size() >= kLongestWithoutExtension) return;
  if (leaf.size() <= 4 || !HasExtensionAt(leaf)) {
    leaf += '.';
    leaf += extension;
  }
}

std::string LeafOf(const Atlas::FS_Locator& file) {
  if (file.IsEmpty()) return {};
  const FWDynamicString& leaf = file.Leaf();
  return std::string(leaf.Data(), leaf.Length());
}

void ReplaceLeaf(Atlas::FS_Locator* file, const std::string& leaf) {
  // The kind is carried across the edit, so a rename changes nothing but the leaf.
  const std::uint32_t kind = file->Kind();
  file->RemoveLeaf();
  file->Append(leaf.c_str());
  file->SetKind(kind);
}

}  // namespace

void PhotonMapSettings::SetFileMode(std::int32_t mode) {
  // A mode out of range leaves the flags alone. Otherwise both bits are written, so at most one is
  // set and 0 clears both.
  if (mode < 0 || mode > 2) return;
  SetFlag(kFileMode1, mode == 1);
  SetFlag(kFileMode2, mode == 2);
}

void PhotonMapSettings::SetModeMirror(std::int32_t mode) {
  if (mode < 0 || mode > 2) return;
  SetFlag(kModeMirror1, mode == 1);
  SetFlag(kModeMirror2, mode == 2);
}

void PhotonMapSettings::SetBakeMode(std::int32_t mode) {
  if (mode == 0) {
    // Only this light's flag is cleared; the shared target stays as it is for lights that still
    // bake.
    SetFlag(kBaking, false);
  } else if (mode == 1 || mode == 2) {
    SetFlag(kBaking, true);
    PhotonBakeSettings::Current().bakeTarget = mode;
  }
}

bool PhotonMapSettings::RendererNeedsDirectLight() const {
  // The stored map can stand in for direct light only when it is on and the scene mode is 2. Then
  // a baking light needs none, and any other needs it unless kStoreDirectLight is set.
  if (!IsOn() || PhotonBakeSettings::Current().mode != 2) return true;
  if (IsBaking()) return false;
  return !TestFlag(kStoreDirectLight);
}

void PhotonMapSettings::Write(Atlas::Strm_Stream& s) const {
  Atlas::Strm_Write32(s, flags);
  Atlas::FS_WriteLocator(s, file);
  Atlas::Strm_WriteFloat(s, factor);
}

void PhotonMapSettings::Read(Atlas::Strm_Stream& s, std::uint32_t size) {
  // Every count and length is held against the chunk before anything is
  // allocated or stored.
  std::uint32_t left = size;
  auto take = [&](std::uint32_t n) {
    // Testing before subtracting keeps the unsigned remainder from wrapping round to a huge value.
    if (n > left) throw Atlas::FS_EndOfDataX();
    left -= n;
  };
  take(12);
  const std::uint32_t newFlags = Atlas::Strm_Read32(s);
  const std::uint32_t kind = Atlas::Strm_Read32(s);
  const std::uint32_t count = Atlas::Strm_Read32(s);
  // Each component takes at least its 4-byte length, so with 40 bytes left a count above 10 is
  // refused before the loop starts.
  if (count > left / 4) throw Atlas::FS_EndOfDataX();
  Atlas::FS_Locator newFile;
  std::string component;
  for (std::uint32_t i = 0; i < count; ++i) {
    take(4);
    const std::uint32_t length = Atlas::Strm_Read32(s);
    take(length);
    component.resize(length);
    if (length) s.Read(component.data(), length);
    newFile.Append(component.c_str());
  }
  newFile.SetKind(kind);
  take(4);
  const float newFactor = Atlas::Strm_ReadFloat(s);
  // The members change only here, after the last read that can throw.
  flags = newFlags;
  file = newFile;
  factor = newFactor;
}

void PhotonMapSettings::Transfer(Atlas::Strm_Stream& s, int mode) {
  // One sequence serves reading, writing and skipping, so the field order cannot differ between
  // them.
  TransferInt32(s, &flags, mode);
  TransferLocator(s, &file, mode);
  TransferFloat(s, &factor, mode);
}

void PhotonBakeSettings_WritePhm3(Atlas::Strm_Stream& s, const PhotonBakeSettings& p) {
  Atlas::Strm_Write32(s, std::uint32_t(p.mode));
  Atlas::Strm_Write32(s, std::uint32_t(p.bakeTarget));
  Atlas::Strm_WriteFloat(s, p.segmentLength);
  Atlas::Strm_Write32(s, std::uint32_t(p.showEdges));
  // The edge colour as the fourth byte, red, green, blue.
  const std::uint8_t bytes[4] = {p.edgeColor[3], p.edgeColor[2], p.edgeColor[1], p.edgeColor[0]};
  s.Write(bytes, 4);
}

void PhotonBakeSettings_ReadPhm3(Atlas::Strm_Stream& s, PhotonBakeSettings& p) {
  // Read whole before anything is stored: a cut chunk leaves the record.
  PhotonBakeSettings r = p;
  r.mode = std::int32_t(Atlas::Strm_Read32(s));
  r.bakeTarget = std::int32_t(Atlas::Strm_Read32(s));
  r.segmentLength = Atlas::Strm_ReadFloat(s);
  r.showEdges = std::int32_t(Atlas::Strm_Read32(s));
  std::uint8_t bytes[4] = {};
  s.Read(bytes, 4);
  // Undoes the writer's reversal: blue, first in memory, comes last in the stream.
  r.edgeColor[3] = bytes[0];
  r.edgeColor[2] = bytes[1];
  r.edgeColor[1] = bytes[2];
  r.edgeColor[0] = bytes[3];
  // The renderer cuts the database's edges to the bake step: a step that is
  // not a positive number would never end.
  if (r.mode < 0 || r.mode > 2 || r.bakeTarget < 1 || r.bakeTarget > 2 || !(r.segmentLength > 0) ||
      !std::isfinite(r.segmentLength))
    throw Atlas::Strm_FormatErrorX();
  p = r;
}

void PhotonBakeSettings_ReadPhm4(Atlas::Strm_Stream& s, PhotonBakeSettings& p) {
  const auto count = std::int32_t(Atlas::Strm_Read32(s));
  // A stored word with its top bit set turns negative in the cast and is refused here as well.
  if (count < 1) throw Atlas::Strm_FormatErrorX();
  p.segmentsCount = count;
}

void PhotonBakeSettings_ReadPhm5(Atlas::Strm_Stream& s, PhotonBakeSettings& p) {
  const float percent = Atlas::Strm_ReadFloat(s);
  const auto use = std::int32_t(Atlas::Strm_Read32(s));
  // The negated comparison also refuses NaN, which compares false with everything; infinity passes
  // it and is caught by isfinite.
  if (!(percent > 0) || !std::isfinite(percent)) throw Atlas::Strm_FormatErrorX();
  p.segmentPercent = percent;
  p.useSegmentPercent = use;
}

// ---------------------------------------------------------------------------
// Naming

std::int32_t CountLightsUsingPhotonMap(const Element* light, const Atlas::FS_Locator& file, FWString* firstName) {
  std::int32_t count = 0;
  for (Element* e = Element_FirstOfKind(kKindLight); e; e = Element_NextOfKind(e)) {
    const LightElement* other = Light_Record(e);
    // The light itself is left out, so its own reference never counts as a clash; a null light
    // leaves none out.
    if (!other || other == light || !other->photonMapSettings.file.Equals(file)) continue;
    // The name comes from the first match in registry order and is untouched when nothing matches.
    if (count++ == 0 && firstName) Element_GetName(other, *firstName);
  }
  return count;
}

bool ParseNumberSuffix(const FWString& name, std::int32_t* prefixLength, std::int32_t* position) {
  const std::string text(name.Data(), name.Length());
  const std::size_t open = text.rfind('(');
  if (open == std::string::npos) return false;
  std::size_t i = open + 1;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  // Needs at least one digit and the bracket straight after. "map(7).phm" gives position 3 and
  // prefix length 4, since text may follow; "map()" fails, and an earlier '(' is not tried.
  if (i == open + 1 || i >= text.size() || text[i] != ')') return false;
  if (prefixLength) *prefixLength = std::int32_t(open + 1);
  if (position) *position = std::int32_t(open);
  return true;
}

void SetNumberSuffix(FWString& name, std::int32_t number) {
  std::string text(name.Data(), name.Length());
  std::int32_t prefix = 0;
  const std::string digits = std::to_string(number);
  if (ParseNumberSuffix(name, &prefix, nullptr)) {
    // Only the digits are replaced: "map(7).phm" with 12 becomes "map(12).phm", while "map"
    // without a suffix becomes "map(12)".
    const std::size_t close = text.find(')', std::size_t(prefix));
    text = text.substr(0, std::size_t(prefix)) + digits + text.substr(close);
  } else {
    text += "(" + digits + ")";
  }
  name = text.c_str();
}

void AddPhotonMapExtension(Atlas::FS_Locator* file, const char* extension) {
  if (!file || file->IsEmpty()) return;
  std::string leaf = LeafOf(*file);
  const std::string before = leaf;
  ApplyExtension(leaf, extension);
  if (leaf != before) ReplaceLeaf(file, leaf);
}

void MakePhotonMapNameUnique(Element* light, Atlas::FS_Locator* file) {
  if (!file || file->IsEmpty()) return;
  AddPhotonMapExtension(file, "phm");
  // Each candidate is built from this fixed leaf, so suffixes do not pile up from one round to the
  // next.
  const std::string base = LeafOf(*file);
  std::int32_t k = 0;
  while (const std::int32_t c = CountLightsUsingPhotonMap(light, *file, nullptr)) {
    // Numbering starts past the lights already sharing the name: one other user gives 2, three
    // give 4. Later rounds just count up.
    if (k == 0) k = c + 1;
    FWDynamicString candidate;
    candidate = base.c_str();
    SetNumberSuffix(candidate, k);
    std::string leaf(candidate.Data(), candidate.Length());
    // A suffix added at the end hides the extension: "a.phm" becomes "a.phm(2)", then
    // "a.phm(2).phm".
    ApplyExtension(leaf, "phm");
    ReplaceLeaf(file, leaf);
    ++k;
  }
}
