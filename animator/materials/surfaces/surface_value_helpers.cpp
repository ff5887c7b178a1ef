/*
 * Stateless helpers: byte colours scaled to floats, a two-bit switch edited inside a word, power
 * curves, and two searches along a list of map records. One search walks back from a map, the
 * other forward from a given node, and both skip nodes of other kinds before casting.
 */
#include "animator/materials/surfaces/surface_value_helpers.h"

#include <cmath>

#include "animator/materials/maps/map_render_codes.h"
#include "animator/scene/map_record.h"
#include "base/fw_rect.h"
#include "base/object_list.h"

void ColorBytesToVec3(const std::uint8_t bytes[4], float out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = float(bytes[i]) / 255.0f;
}

void ColorBytesToFloat4(const std::uint8_t bytes[4], float out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = float(bytes[i]) / 255.0f;
}

void SetTriStateBits(std::int32_t state, int firstBit, std::uint32_t* word) {
  // Bit 30 is the highest first bit, since its partner sits one above; 31 would need a shift by
  // 32, which is undefined.
  if (!word || firstBit < 0 || firstBit > 30) return;
  const std::uint32_t first = 1u << firstBit, second = 1u << (firstBit + 1);
  switch (state) {
    case 0: *word &= ~(first | second); break;
    case 1: *word = (*word | first) & ~second; break;
    case 2: *word = (*word & ~first) | second; break;
    default: break;
  }
}

float ShapeCurveA(double a, double b) { return float(std::pow(1.0 - a, a * b)); }

float ShapeCurveB(double a, double b) {
  // Gives 0 where pow would give 1, and keeps -1 / b from dividing by zero. With a 0.25, b 2 gives
  // 0.0625 and b -2 gives 0.75 to the power 0.5, about 0.866.
  if (b == 0) return 0;
  return float(b > 0 ? std::pow(a, b) : std::pow(1.0 - a, -1.0 / b));
}

float ShapeCurveC(double a, double b) {
  if (b == 0) return 0;
  // An a of 0 is answered before b / a can divide by it.
  if (b > 0) return a == 0 ? 0.0f : float(std::pow(a, b / a));
  return float(std::pow(1.0 - a, -a / b));
}

bool RectsEqual(const FWRect& a, const FWRect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

bool FindMapSharingImage(const MapRecord* map, const VideoImage::Vid_FileLocator& image, const FWRect& crop) {
  if (!MapRecordHasImageFile(map)) return false;
  for (const Atlas::ObjectNode* n = map->previous; n; n = n->previous) {
    if (Atlas::ObjectNodeKind(n) != kObjectTextureMap) continue;
    const auto* earlier = static_cast<const MapRecord*>(n);
    if (earlier->imageFile == image && RectsEqual(earlier->cropRect, crop)) return true;
  }
  return false;
}

bool FindMapOfSameRole(const Atlas::ObjectNode* position, const MapRecord& map) {
  constexpr std::int16_t kReflection = 2;
  if (map.role != kReflection || (map.projection != 4 && map.projection != 5)) return false;
  for (const Atlas::ObjectNode* n = position; n; n = n->next) {
    // The map may already be in the list, and must not match itself.
    if (n == &map || Atlas::ObjectNodeKind(n) != kObjectTextureMap) continue;
    const auto* other = static_cast<const MapRecord*>(n);
    if (other->role == kReflection && other->projection == map.projection) return true;
  }
  return false;
}
