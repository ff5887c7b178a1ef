#pragma once
// The messages through which the views draw a deformer's handles ('DDRW'),
// pick one under the mouse ('DPCK') and drag it ('DTRK'), and the one that
// asks a kind to remove the channels it made itself ('DRCH').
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
                        kTrackHandle = Atlas::MakeFourCC("DTRK"), kRemoveChannels = Atlas::MakeFourCC("DRCH");
// 'DTRK' phases: the drag starts, steps, ends.
constexpr Atlas::FourCC kTrackStart = Atlas::MakeFourCC("DTR1"), kTrackStep = Atlas::MakeFourCC("DTR2"),
                        kTrackEnd = Atlas::MakeFourCC("DTR3");
}  // namespace DeformMessage

// 'DTR1' answered so: the kind followed the mouse itself.
constexpr std::int32_t kDeformerTrackedItself = 9;

struct DeformerDrawBlock : DeformerMessageHeader {
  DeformerRecord* deformer = nullptr;
  DeformRegionRecord* region = nullptr;
  ViewRecord* view = nullptr;
  GeometryDrawer* drawer = nullptr;
  const Atlas::Matrix4* matrix = nullptr;  // region space to the view's world
};

struct DeformerPickBlock : DeformerMessageHeader {
  DeformerRecord* deformer = nullptr;
  DeformRegionRecord* region = nullptr;
  ViewRecord* view = nullptr;
  GeometryDrawer* drawer = nullptr;
  const Atlas::Matrix4* matrix = nullptr;
  FWPoint mouse;
  std::int32_t* handle = nullptr;  // 0 on entry; the handle hit, when one is
};

struct DeformerTrackBlock : DeformerMessageHeader {
  DeformerRecord* deformer = nullptr;
  DeformRegionRecord* region = nullptr;
  Atlas::FourCC phase = 0;
  double* position = nullptr;  // the handle, region space: filled at 'DTR1'
  double* offset = nullptr;    // 'DTR2': new position minus old
  FWPoint mouse;               // at the start
  std::int32_t handle = 0;
  std::int32_t state = 0;      // the kind's own, kept from 'DTR1' on
};
