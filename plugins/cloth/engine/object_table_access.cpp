// The object table as the solver and the shell reach it, the simulation
// record's life, and the status of long phases.
#include <cstring>

#include "plugins/cloth/engine/engine_services.h"
#include "plugins/cloth/veltrix_tag.h"
#include "plugins/kit/library_services.h"

// The first match wins if an id occurs twice. The result points at the table's own entry, so edits
// through it change the table.
CMeshTW* FindClothObjectEntry(CMeshVec& table, PlugInObjectId id) {
  for (std::int32_t i = 0; i < table.Count(); ++i)
    if (table.At(i).mesh.groupBlock.group == id) return &table.At(i);
  return nullptr;
}

// Null can also mean that the selected row has no settings.
CVXItem* CurrentClothObjectInfo(CMeshVec& table) {
  const std::int32_t row = table.FirstSelected();
  return row >= 0 ? table.At(row).Settings : nullptr;
}

PStr255 GetClothObjectName(const CMeshTW& entry) {
  PStr255 name;
  if (!entry.Settings) return name;
  // At most 253 characters: the host's callers append to the name.
  PStrCopy(name, entry.Settings->GetName(), 254);
  PStrSetLength(name, name.Length());
  return name;
}

RGB16* ColorToRGB16(RGB16* out, std::uint32_t color) {
  // Reading through bytes follows memory order, not the numeric value of the word; byte 0, the
  // alpha, is not used.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&color);
  out->red = std::uint16_t(bytes[1] << 8);
  out->green = std::uint16_t(bytes[2] << 8);
  out->blue = std::uint16_t(bytes[3] << 8);
  return out;
}

std::uint32_t HSLToRGB(std::uint32_t color) {
  std::uint8_t bytes[4];
  std::memcpy(bytes, &color, 4);
  // The bytes are scaled to 0..1. Below, m2 is the largest colour component and m1 the smallest;
  // hue picks which channel gets which.
  const double h = bytes[1] / 255.0, s = bytes[2] / 255.0, l = bytes[3] / 255.0;
  const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
  double rgb[3] = {0, 0, 0};
  if (m2 > 0) {
    const double m1 = 2 * l - m2, sector = 6 * h;
    const int i = int(sector);
    // Within a sector one channel climbs from m1 to m2 or drops back, by the fraction f. Hue 0,
    // saturation 255, lightness 51 gives m2 = 0.4, m1 = 0, and so the bytes 102, 0, 0.
    const double f = sector - i, rise = m1 + (m2 - m1) * f, fall = m2 - (m2 - m1) * f;
    const double table[6][3] = {{m2, rise, m1}, {fall, m2, m1}, {m1, m2, rise},
                                {m1, fall, m2}, {rise, m1, m2}, {m2, m1, fall}};
    if (i >= 0 && i < 6)
      for (int k = 0; k < 3; ++k) rgb[k] = table[i][k];
  }
  // The conversion drops the fraction instead of rounding; byte 0 is left alone, which keeps the
  // alpha.
  for (int k = 0; k < 3; ++k) bytes[1 + k] = std::uint8_t(int(rgb[k] * 255));
  std::uint32_t out;
  std::memcpy(&out, bytes, 4);
  return out;
}

// A null argument leaves that half of the entry as it was.
void SetClothObjectTransforms(CMeshTW& entry, const HostGroupBlock* group, CVXItem* item) {
  if (group) entry.mesh.SetGroupBlock(*group);
  if (item) entry.Settings = item;
}

void ImportClothObjectMesh(CMeshTW& entry) {
  const std::uint32_t flags = entry.Settings ? entry.Settings->Flags : 0;
  // An unset flag passes -1 for its map: with only kUseWeightMap2 set the array is {1 replaced by
  // -1, 2, 0}, that is {-1, 2, 0}.
  const std::int32_t weights[3] = {flags & kUseWeightMap1 ? 1 : -1, flags & kUseWeightMap2 ? 2 : -1, 0};
  const bool follow = (flags & kInheritedFlag) != 0;
  // Freed before the import, so neither a failure nor an entry that does not follow the host keeps
  // old indices.
  entry.sourceIndices.Free();
  ObjectMesh& mesh = entry.mesh;
  // A copy, so the argument does not point into the mesh being rebuilt.
  const HostGroupBlock block = mesh.groupBlock;
  // A failed import leaves the host's error as the call's last error: any
  // further host call (even an allocation) would overwrite it.
  if (!mesh.BuildObjectMesh(&block, weights, kSolverFacetOptions, follow ? &entry.sourceIndices : nullptr)) return;
  for (std::int32_t n = 0; n < 2; ++n)
    if (VertexMap* map = mesh.WeightMap(n)) mesh.MaxCornerValuesToVertices(*map);
  // The shape kept here is what ReadClothObjectVertices restores for entries that do not follow
  // the host.
  if (!follow) entry.rest = mesh.vertices;
}

// Needs an earlier ImportClothObjectMesh, which fills sourceIndices or rest depending on the same
// flag. Only the live read can fail.
bool ReadClothObjectVertices(CMeshTW& entry) {
  if (entry.Settings && (entry.Settings->Flags & kInheritedFlag))
    return entry.mesh.ReadHostGroupVertices(entry.sourceIndices);
  entry.mesh.vertices = entry.rest;
  return true;
}

void SetStatusText(PStr255 text, std::int32_t total) { LibraryStatus().SetText(text, total, false); }

bool SimProgressTick(std::int32_t) { return true; }
