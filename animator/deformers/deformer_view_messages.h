#pragma once
// The message blocks through which the views ask a deformer kind for its
// handles: 'DDRW' draws them, 'DPCK' picks one, 'DTRK' tracks a handle's
// drag.  A kind draws and picks through the service callback in the block
// ('DLIN', 'DKNB', 'DPKL', 'DPKN') with the view, drawer and matrix it was
// given.
#include <cstdint>

#include "animator/deformers/deformer_messages.h"
#include "base/fw_rect.h"

class GeometryDrawer;
struct ViewRecord;
namespace Atlas {
struct Matrix4;
}

namespace DeformMessage {
constexpr Atlas::FourCC kDrawHandles = Atlas::MakeFourCC("DDRW"), kPickHandle = Atlas::MakeFourCC("DPCK"),
                        kTrackHandle = Atlas::MakeFourCC("DTRK");
// 'DTRK' phases.
constexpr Atlas::FourCC kTrackStart = Atlas::MakeFourCC("DTR1"), kTrackStep = Atlas::MakeFourCC("DTR2"),
                        kTrackEnd = Atlas::MakeFourCC("DTR3");
}  // namespace DeformMessage

// The answer to 'DTR1' of a kind that followed the mouse itself.
constexpr std::int32_t kDeformerTrackedItself = 9;

// 'DDRW': the matrix carries region space to the view's world space.
struct DeformerDrawBlock : DeformerMessageHeader {
  DeformerRecord* deformer = nullptr;
  DeformRegionRecord* region = nullptr;
  ViewRecord* view = nullptr;
  GeometryDrawer* drawer = nullptr;
  const Atlas::Matrix4* matrix = nullptr;
};

// 'DPCK': the kind stores a positive handle number when the mouse hits one.
struct DeformerPickBlock : DeformerMessageHeader {
  DeformerRecord* deformer = nullptr;
  DeformRegionRecord* region = nullptr;
  ViewRecord* view = nullptr;
  GeometryDrawer* drawer = nullptr;
  const Atlas::Matrix4* matrix = nullptr;
  FWPoint mouse;
  std::int32_t* handle = nullptr;
};

// 'DTRK': at 'DTR1' the kind writes the handle's position (region space);
// each 'DTR2' carries the step's offset (new minus old, region space).
// `state` is the kind's own between the phases.
struct DeformerTrackBlock : DeformerMessageHeader {
  DeformerRecord* deformer = nullptr;
  DeformRegionRecord* region = nullptr;
  Atlas::FourCC phase = 0;
  double* position = nullptr;
  double* offset = nullptr;
  FWPoint start;
  std::int32_t handle = 0;
  std::int32_t state = 0;
};
