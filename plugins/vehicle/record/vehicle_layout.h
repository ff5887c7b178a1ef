#pragma once
// The layout records of a vehicle: the box of an object's geometry, the
// chassis (body) and the wheels, each tied to the host's description of its
// object while a detection's scene is known.  Coordinates are the plug-in
// object's own frame, y up.
#include <cstdint>
#include <optional>

#include "plugins/abi/plugin_records.h"

// Minimum x, y, z then maximum x, y, z.
struct VehicleBox {
  float minimum[3] = {1e8f, 1e8f, 1e8f};
  float maximum[3] = {-1e8f, -1e8f, -1e8f};

  void Reset();
  // Only x is compared: a flat object still has a box.
  bool IsEmpty() const;
  void Extend(const float point[3]);
  float LargestExtent() const;
  // Both corners within the tolerance (distances as floats).
  bool Matches(const VehicleBox& other, float tolerance) const;
};

// What body and wheel share: the object (its description while the scene of
// a detection is known, never stored), its box and its pivot.
struct VehicleObject {
  std::optional<PlugInObjectDescription> object;
  VehicleBox box;
  float centre[3] = {0, 0, 0};

  PlugInObjectId ObjectId() const { return object ? object->id : 0; }
  bool IsVisible() const { return object && (object->flags & 1u) != 0; }
  // Into a 256-byte counted string: the name (at most 254 characters), or
  // "N/A" without an object.
  void ObjectName(std::uint8_t* counted) const;
  // Groups, model plug-ins and box or cross effectors.
  bool HasUsableKind() const;
};

struct VehicleBody : VehicleObject {
  std::int32_t childIndex = -1;  // among the plug-in's direct children
  void Init(const PlugInObjectDescription* description);
};

inline constexpr std::int32_t kWheelAxisX = 0;
inline constexpr std::int32_t kWheelAxisZ = 2;
inline constexpr std::int32_t kWheelUnfitted = -1;

struct VehicleWheel : VehicleObject {
  float radius = 0;
  float height = 0;  // width along the axle
  std::int32_t axis = kWheelUnfitted;
  float ratio = 0;  // the two extents across the axle, smaller over larger; not stored

  void Init(const PlugInObjectDescription* description);
  // Axle, radius, width and ratio from the box about the pivot c; an empty
  // box leaves the wheel unfitted.
  void FitToBox(const float c[3]);
  bool IsFitted() const { return axis != kWheelUnfitted; }
};

// min / max, 0 when both are below 1e-5.
float ExtentRatio(float a, float b);
