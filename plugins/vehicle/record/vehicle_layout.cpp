/*
 * Measures boxes and derives wheels from them. A box starts inverted and grows with each point
 * given to Extend; VehicleWheel::FitToBox then reads it about a pivot to find axle, radius and
 * width. Init puts a body or wheel back to its defaults before tying it to a description, so no
 * measurement of an earlier detection survives, and ObjectName works with or without that
 * description.
 */
#include "plugins/vehicle/record/vehicle_layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/fourcc.h"

namespace {

float Distance(const float a[3], const float b[3]) {
  const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

void VehicleBox::Reset() { *this = VehicleBox{}; }

bool VehicleBox::IsEmpty() const { return minimum[0] > maximum[0]; }

// The inverted start makes the first ordinary point set both corners. A coordinate that is not a
// number fails both comparisons and leaves the box as it was.
void VehicleBox::Extend(const float point[3]) {
  for (int i = 0; i < 3; ++i) {
    minimum[i] = std::min(minimum[i], point[i]);
    maximum[i] = std::max(maximum[i], point[i]);
  }
}

float VehicleBox::LargestExtent() const {
  return std::max({maximum[0] - minimum[0], maximum[1] - minimum[1], maximum[2] - minimum[2]});
}

bool VehicleBox::Matches(const VehicleBox& other, float tolerance) const {
  // A corner that is not a number matches nothing.
  return Distance(minimum, other.minimum) <= tolerance && Distance(maximum, other.maximum) <= tolerance;
}

void VehicleObject::ObjectName(std::uint8_t* counted) const {
  if (!object) {
    counted[0] = 3;
    // Four bytes: the three characters and their terminator.
    std::memcpy(counted + 1, "N/A", 4);
    return;
  }
  // 254 characters leave room for the length byte and the final zero in 256 bytes.
  const std::uint8_t n = std::min<std::uint8_t>(object->name[0], 254);
  counted[0] = n;
  std::memcpy(counted + 1, object->name + 1, n);
  counted[n + 1] = 0;
}

bool VehicleObject::HasUsableKind() const {
  if (!object) return false;
  for (const std::uint32_t kind : {Atlas::MakeFourCC("GRUP"), Atlas::MakeFourCC("PLUG"), Atlas::MakeFourCC("EFFR"),
                                   Atlas::MakeFourCC("CRSS")})
    if (object->kind == kind) return true;
  return false;
}

void VehicleBody::Init(const PlugInObjectDescription* description) {
  *this = VehicleBody{};
  if (description) object = *description;
}

void VehicleWheel::Init(const PlugInObjectDescription* description) {
  *this = VehicleWheel{};
  if (description) object = *description;
}

float ExtentRatio(float a, float b) {
  const float larger = std::max(a, b);
  return larger < 1e-5f ? 0.0f : std::min(a, b) / larger;
}

void VehicleWheel::FitToBox(const float c[3]) {
  axis = kWheelUnfitted;
  if (box.IsEmpty()) return;
  float lo[3], hi[3], extent[3];
  for (int i = 0; i < 3; ++i) {
    centre[i] = c[i];
    lo[i] = box.minimum[i] - c[i];
    hi[i] = box.maximum[i] - c[i];
    extent[i] = hi[i] - lo[i];
  }
  // A wheel looks round from along its axle, so the pair of extents nearest to equal gives the
  // axle. Extents 2, 2, 0.5 give r1 = 1 and r2 = 0.25: axle along z. A tie also goes to z.
  const float r1 = ExtentRatio(extent[0], extent[1]), r2 = ExtentRatio(extent[1], extent[2]);
  if (r1 >= r2) {
    axis = kWheelAxisZ;
    // Twice the longer side, so that a cylinder centred on the pivot still covers the box: z from
    // -1 to 2 gives 4, not 3.
    height = 2 * std::max(-lo[2], hi[2]);
    radius = std::max({-lo[0], hi[0], -lo[1], hi[1]});
    ratio = r1;
  } else {
    axis = kWheelAxisX;
    height = 2 * std::max(-lo[0], hi[0]);
    radius = std::max({-lo[1], hi[1], -lo[2], hi[2]});
    ratio = r2;
  }
}
