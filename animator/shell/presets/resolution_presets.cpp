/*
 * Reads the numbered resolution presets from resources and finds the one that best fits a given
 * size. ResolutionPreset_Read does the decoding and checking, and the other lookups go through it,
 * so an unreadable preset makes them answer false and leave their outputs alone.
 */
#include "animator/shell/presets/resolution_presets.h"

#include <cstdlib>
#include <limits>

#include "base/byte_order.h"
#include "base/fourcc.h"
#include "base/string_lists.h"

namespace {

const Atlas::FourCC kType = Atlas::MakeFourCC("RSOL");

// The size a preset is compared by.
bool ComparedSize(std::int32_t preset, std::int32_t screenW, std::int32_t screenH, std::int32_t* w,
                  std::int32_t* h) {
  if (!ResolutionPreset_Size(preset, w, h)) return false;
  // The screen preset stands for the current screen, so its stored size is replaced, though it
  // must still be readable.
  if (preset == kScreenPreset) *w = screenW, *h = screenH;
  return true;
}

}  // namespace

std::int32_t ResolutionPreset_Count() { return CountResources(kType, 1, 10000); }

bool ResolutionPreset_Read(std::int32_t preset, ResolutionPreset* out) {
  const ResourceData data(kType, int(preset));
  // A length short of a full record is refused before any byte is looked at.
  if (data.Length() < kResolutionPresetSize) return false;
  const std::uint8_t* b = data.Data();
  // A length byte beyond the field would read into the size fields.
  if (b[0] > 31) return false;
  out->name.Set(b + 1, b[0]);
  out->width = Atlas::LoadBE16(b + 32);
  out->height = Atlas::LoadBE16(b + 34);
  out->aspect = std::int16_t(Atlas::LoadBE16(b + 36));
  return true;
}

bool ResolutionPreset_Aspect(std::int32_t preset, double* aspect) {
  ResolutionPreset p;
  if (!ResolutionPreset_Read(preset, &p)) return false;
  *aspect = p.aspect / 10000.0;
  return true;
}

bool ResolutionPreset_Size(std::int32_t preset, std::int32_t* width, std::int32_t* height) {
  ResolutionPreset p;
  if (!ResolutionPreset_Read(preset, &p)) return false;
  *width = p.width;
  *height = p.height;
  return true;
}

std::int32_t ResolutionPreset_FindForScreen(std::int32_t width, std::int32_t height, std::int32_t screenWidth,
                                            std::int32_t screenHeight) {
  const std::int32_t n = ResolutionPreset_Count();
  std::int32_t w = 0, h = 0;
  // An exact match wins at once, the lowest number first.
  for (std::int32_t i = 1; i <= n; ++i)
    if (ComparedSize(i, screenWidth, screenHeight, &w, &h) && w == width && h == height) return i;
  double best = std::numeric_limits<double>::infinity();
  std::int32_t result = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    if (!ComparedSize(i, screenWidth, screenHeight, &w, &h)) continue;
    // Width decides and height in effect breaks ties, its difference being divided by 65535. For
    // 1900 by 1000, a 1920 by 1080 preset scores about 20.001 and a 1280 by 720 one about 620.004.
    const double d = std::abs(w - width) + std::abs(h - height) / 65535.0;
    // The strict comparison keeps the earlier of two equal presets; 0 remains when none could be
    // read.
    if (d < best) best = d, result = i;
  }
  return result;
}
