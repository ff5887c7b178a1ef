#pragma once
// The services a deformer asks of the host through the callback in its
// message block: its own channels, and drawing and picking its handles in a
// view, and the bones of the Bones kind.
#include <cstdint>
#include <string>

#include "animator/deformers/deformer_records.h"
#include "base/fourcc.h"
#include "base/fw_rect.h"

class GeometryDrawer;
struct ViewRecord;
namespace Atlas {
struct Matrix4;
}

namespace DeformService {
using Atlas::MakeFourCC;
constexpr Atlas::FourCC kAddChannel = MakeFourCC("ACHN"), kGetChannel = MakeFourCC("GCHN"),
                        kSetChannel = MakeFourCC("SCHN"), kDrawLine = MakeFourCC("DLIN"),
                        kDrawKnob = MakeFourCC("DKNB"), kPickLine = MakeFourCC("DPKL"),
                        kPickKnob = MakeFourCC("DPKN"), kBoneListBegin = MakeFourCC("DBLB"),
                        kBoneInfo = MakeFourCC("DBLI"), kBoneActive = MakeFourCC("DBLA"),
                        kBoneListRelease = MakeFourCC("DBLR"), kRemoveChannel = MakeFourCC("DCHN");
}  // namespace DeformService

struct DeformerBoneRequest;

struct DeformerServiceRequest {
  DeformerContext* context = nullptr;
  Atlas::FourCC valueKind = 0;
  std::string name;
  void* value = nullptr;
  std::int32_t* channel = nullptr;   // 'GCHN', 'SCHN', 'DCHN': the channel's id
  std::int32_t* previous = nullptr;  // 'ACHN': the channel the new one follows
  std::int32_t* parent = nullptr;    // 'ACHN': the folder it goes in
  std::int32_t* result = nullptr;    // 'ACHN': the new channel's id
  // Handles: a segment from `start` to `end` ('DLIN', 'DPKL'), a knob at
  // `start` ('DKNB', 'DPKN'); the view, its drawer, the handle's matrix, and
  // the mouse point of a pick.
  const double* start = nullptr;
  const double* end = nullptr;
  ViewRecord* view = nullptr;
  GeometryDrawer* drawer = nullptr;
  const Atlas::Matrix4* matrix = nullptr;
  FWPoint mouse;
  // 'DBLB', 'DBLI', 'DBLA', 'DBLR': what the element side's bone services
  // take and answer.
  DeformerBoneRequest* bone = nullptr;
};
// What a pick answers when the handle is under the mouse.
constexpr std::int32_t kDeformerHandleHit = 10;
