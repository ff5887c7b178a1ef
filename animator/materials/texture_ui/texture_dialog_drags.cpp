#include "animator/materials/texture_ui/texture_dialog_drags.h"

#include <cmath>
#include <functional>
#include <memory>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/display/drawing/geometry_drawer.h"
#include "animator/display/manipulators/manipulators.h"
#include "animator/display/preview/dialog_preview.h"
#include "animator/display/preview/dialog_preview_interaction.h"
#include "animator/display/preview/texel_filter.h"
#include "animator/handoff/map_list_provider.h"
#include "animator/materials/maps/map_face_fit.h"
#include "animator/materials/maps/map_record_values.h"
#include "animator/materials/placement/texture_placement.h"
#include "animator/materials/texture_ui/texture_dialog.h"
#include "animator/materials/texture_ui/texture_gizmo_preview.h"
#include "animator/materials/texture_ui/texture_gizmos.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/map_record_fields.h"
#include "animator/scene/drag_frame.h"
#include "animator/scene/scene_undo_step.h"
#include "base/math/rotation_order.h"
#include "base/math/scalar.h"
#include "framework/platform_utilities.h"
#include "framework/window.h"

using namespace MapChannels;

namespace {

constexpr std::uint32_t kAlt = 1u << 0, kControl = 1u << 2, kF1 = 1u << 3;
constexpr std::int32_t kPivotViewKind = 7;
// Pixels of mouse travel that double (or halve) a size.
constexpr float kSizeDoublingPixels = 40;
// Manipulator modes that turn about one axis.
constexpr std::int32_t kTurnX = 13, kTurnZ = 15;

Channel* ChannelOf(const MapRecord& m, std::int32_t id) {
  return id && m.owner ? Channel_FindById(Element_GetChannels(m.owner), id) : nullptr;
}

// The first size slot and the count the projection drags, with the codes
// the fields are recorded under.
struct SizeSlots {
  int first = 0, count = 0;
  std::int32_t base = 0;
};
SizeSlots SlotsOf(const MapRecord& m) {
  switch (m.projection) {
    case 1: return {0, 3, 200};
    case 4: return m.role == 2 ? SizeSlots{} : SizeSlots{0, 3, 200};
    case kProjectionShaderMap: return {0, 3, 380};
    case 2: return {1, 2, 240};
    case 3: return {1, 2, 270};
    case 7: case 8: case 9: return {0, 1, 500};
    default: return {};
  }
}

// The values a drag works on, read at the press.
struct Working {
  double offset[3] = {0, 0, 0};
  double rotation[3] = {0, 0, 0};
  double sizes[3] = {0, 0, 0};
};

void ReadStart(MapRecord& m, Working& w) {
  std::copy(m.offset, m.offset + 3, w.offset);
  if (!MapChannelVector(m, m.placementChannels[kOffset], MapTime(), w.offset)) {
    if (m.placementChannels[kOffsetX]) {
      for (int i = 0; i < 3; ++i) MapChannelScalar(m, m.placementChannels[kOffsetX + i], MapTime(), &w.offset[i]);
    } else {
      MapRecordUndoField(&m, 20);
    }
  }
  for (int i = 0; i < 3; ++i) {
    w.rotation[i] = m.rotation[i];
    if (!MapChannelScalar(m, m.placementChannels[kRotationX + i], MapTime(), &w.rotation[i]))
      MapRecordUndoField(&m, 30 + 10 * i);
  }
  const SizeSlots s = SlotsOf(m);
  for (int i = 0; i < s.count; ++i) {
    const int slot = s.first + i;
    w.sizes[i] = m.params.doubles[slot];
    if (!MapChannelScalar(m, m.projectionChannels[slot], MapTime(), &w.sizes[i]))
      MapRecordUndoField(&m, s.base + 10 * i);
  }
}

// Sizes while they are dragged: the channel's current value or the field.
void StoreSizes(MapRecord& m, const double* sizes, int first, int count) {
  for (int i = 0; i < count; ++i) {
    const int slot = first + i;
    if (Channel* c = ChannelOf(m, m.projectionChannels[slot])) Channel_StoreCurrent(c, ValueTypeDouble, &sizes[i]);
    else m.params.doubles[slot] = sizes[i];
  }
}

void Put(MapRecord& m, std::int32_t id, double& field, double value) {
  if (Channel* c = ChannelOf(m, id)) Channel_SetValue(c, ValueTypeDouble, &value, 0);
  else field = value;
}

void Commit(MapRecord& m, const Working& start, const Working& w) {
  // The sizes shown live go back first, so that a channel's undo keeps the
  // value from before the drag.
  const SizeSlots slots = SlotsOf(m);
  StoreSizes(m, start.sizes, slots.first, slots.count);
  if (Channel* c = ChannelOf(m, m.placementChannels[kOffset])) {
    double v[3] = {w.offset[0], w.offset[1], w.offset[2]};
    Channel_SetValue(c, ValueTypeThree, v, 0);
  } else if (m.placementChannels[kOffsetX]) {
    for (int i = 0; i < 3; ++i) Put(m, m.placementChannels[kOffsetX + i], m.offset[i], w.offset[i]);
  } else {
    std::copy(w.offset, w.offset + 3, m.offset);
  }
  for (int i = 0; i < 3; ++i) Put(m, m.placementChannels[kRotationX + i], m.rotation[i], w.rotation[i]);
  for (int axis = 0; axis < 3; ++axis) LinkedEnvironmentMapsSetRotation(&m, axis, w.rotation[axis]);
  const SizeSlots s = SlotsOf(m);
  for (int i = 0; i < s.count; ++i)
    Put(m, m.projectionChannels[s.first + i], m.params.doubles[s.first + i], w.sizes[i]);
}

// Draws the gizmo with the drag's matrix on every pass.
class DragAction : public DialogDrawView::Action {
 public:
  DragAction(TexturePrimitive* gizmo, const Atlas::Matrix4* matrix) : gizmo_(gizmo), matrix_(matrix) {}
  void Draw(DialogDrawView* view) override { TexturePrimitiveDrawWithMatrix(view, gizmo_, matrix_); }

 private:
  TexturePrimitive* gizmo_;
  const Atlas::Matrix4* matrix_;
};

FWPoint Mouse(DialogDrawView* view) {
  FWPoint p;
  view->dialog->GetMouse(p);
  return p;
}

// Until the release: `step` for each new mouse point, the preview drawn.
void DragLoop(DialogDrawView* view, DialogDrawView::Action* action, std::uint32_t flags, FWPoint press,
              const std::function<void(FWPoint)>& step) {
  BeginDrag(view);
  FWPoint last = press;
  while (FWIsMouseButtonDown()) {
    const FWPoint p = Mouse(view);
    if (p.h != last.h || p.v != last.v) {
      step(p);
      last = p;
    }
    DrawDuringDrag(view, action, flags);
  }
  EndDrag(view);
}

// What a drag changes while it runs: the map is written only at the release,
// so the gizmo, the texture on the owner and the preview's framing follow
// the working values step by step.
class Follower {
 public:
  Follower(DialogDrawEngine3D* view, TexturePrimitive* gizmo, MapRecord& m, Atlas::Matrix4& matrix, std::uint32_t flags)
      : view_(view), gizmo_(gizmo), m_(m), matrix_(matrix), flags_(flags) {}

  // The drawing matrix follows a position or rotation drag.
  void Moved(const double* offset, const double* rotation) {
    TextureProjectionMatrix(nullptr, m_, MapTime(), offset, rotation, &matrix_);
    if (DialogDrawTexel* texel = view_->GetTexel()) {
      TextureSpaceTransform(nullptr, m_, MapTime(), offset, rotation, &texel->matrix, nullptr, nullptr, false);
      if (offset) RotatedFlatAspectAdjust(m_, true, &texel->matrix.m[3][0], &texel->matrix.m[3][1]);
    }
    Reframe();
  }
  // Sizes are the map's current values already; the matrix stays.
  void Resized() {
    if (DialogDrawTexel* texel = view_->GetTexel())
      TextureSpaceTransform(nullptr, m_, MapTime(), nullptr, nullptr, &texel->matrix, texel->sizes, nullptr, false);
    Reframe();
  }
  // The map was written (placed on a face).
  void Placed() {
    TextureProjectionMatrix(nullptr, m_, MapTime(), nullptr, nullptr, &matrix_);
    if (DialogDrawTexel* texel = view_->GetTexel())
      TextureSpaceTransform(nullptr, m_, MapTime(), nullptr, nullptr, &texel->matrix, nullptr, nullptr, false);
    Reframe();
  }

 private:
  // The preview's camera keeps the owner and the gizmo in view.
  void Reframe() {
    RegionBox bounds;
    view_->ComputeBounds(&bounds, flags_);
    TexturePrimitiveAccumulateExtent(view_, gizmo_, &bounds, &matrix_);
    view_->SetBounds(bounds);
    view_->RestartDrawing();
  }

  DialogDrawEngine3D* view_;
  TexturePrimitive* gizmo_;
  MapRecord& m_;
  Atlas::Matrix4& matrix_;
  std::uint32_t flags_;
};

bool MovedBeforeRelease(DialogDrawView* view, FWPoint press) {
  while (FWIsMouseButtonDown()) {
    const FWPoint p = Mouse(view);
    if (p.h != press.h || p.v != press.v) return true;
  }
  return false;
}

double PixelSize(DialogDrawView* view) {
  ViewRecord* record = view->GetViewRecord();
  const double k = record ? record->GetScale() : 0;
  return k > 0 ? 1 / k : 1;
}

// In the orbiting view a difference turns back by the view's rotation.
void OrbitTurn(DialogDrawView* view, double d[3]) {
  if (view->viewKind != kPivotViewKind) return;
  Atlas::Matrix4 r;
  BuildRotation(view, r);
  const double v[3] = {d[0], d[1], d[2]};
  for (int i = 0; i < 3; ++i) d[i] = r.m[i][0] * v[0] + r.m[i][1] * v[1] + r.m[i][2] * v[2];
}

// Type 1 free in the view's plane, 2 to 4 along x, y, z.
void OffsetDrag(DialogDrawView* view, DragAction& action, Follower& follow, std::uint32_t flags, MapRecord& m,
                FWPoint press, std::int32_t type, double offset[3]) {
  double s[3] = {0, 0, 0};
  PreviewWindowToWorld(view, press, s);
  const double start[3] = {offset[0], offset[1], offset[2]};
  const double pixel = PixelSize(view);
  DragLoop(view, &action, flags, press, [&](FWPoint p) {
    double at[3] = {0, 0, 0};
    PreviewWindowToWorld(view, p, at);
    double d[3] = {at[0] - s[0], at[1] - s[1], at[2] - s[2]};
    if (view->viewKind == 2 || view->viewKind == 6) d[0] = -d[0];
    if (view->viewKind == 3) d[2] = -d[2];
    for (int i = 0; i < 3; ++i)
      if (type >= 2 && type - 2 != i) d[i] = 0;
    OrbitTurn(view, d);
    for (int i = 0; i < 3; ++i) offset[i] = Atlas::RoundToDecade(pixel, start[i] + d[i]);
    follow.Moved(offset, nullptr);
    TextureDialog_ChannelChanged(&m, 1, offset);
  });
}

void AxisRotateDrag(DialogDrawView* view, DragAction& action, Follower& follow, std::uint32_t flags, MapRecord& m,
                    FWPoint press, int axis, double rotation[3]) {
  const double start = rotation[axis];
  DragLoop(view, &action, flags, press, [&](FWPoint p) {
    rotation[axis] = start + (p.h - press.h);  // a degree a pixel
    follow.Moved(nullptr, rotation);
    TextureDialog_ChannelChanged(&m, 20 + axis, &rotation[axis]);
  });
}

// The rotation part of m turned over its diagonal.
Atlas::Matrix4 Transposed(const Atlas::Matrix4& m) {
  Atlas::Matrix4 t;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t.m[i][j] = m.m[j][i];
  return t;
}

// A trackball turn from each mouse point to the next over the port.
void FreeRotateDrag(DialogDrawView* view, DragAction& action, Follower& follow, std::uint32_t flags, MapRecord& m,
                    FWPoint press, double rotation[3]) {
  constexpr double kRadians = 0.017453292;
  Atlas::Matrix4 turn;
  Atlas::MatrixRotateEuler(turn, Atlas::kRotateYXZ, rotation[0] * kRadians, rotation[1] * kRadians,
                           rotation[2] * kRadians);
  FWPoint last = press;
  DragLoop(view, &action, flags, press, [&](FWPoint p) {
    const Atlas::Matrix4 base = Transposed(turn);
    Atlas::Matrix4 out;
    TrackballMatrix(view->frame, last, p, out, &base);
    turn = Transposed(out);
    Atlas::MatrixDecompose(turn, Atlas::kRotateYXZ, rotation[0], rotation[1], rotation[2]);
    follow.Moved(nullptr, rotation);
    TextureDialog_ChannelChanged(&m, 3, rotation);
    last = p;
  });
}

// The factor of a distance: 1 + |d| / 40, its reciprocal to the left or up.
double Factor(int d) {
  const float f = 1.0f + float(std::abs(d)) / kSizeDoublingPixels;
  return d < 0 ? 1.0f / f : f;
}

// Flat and box maps: type 1 all sizes, 2 x, 3 y (by the vertical distance on
// flat maps), 4 z; curved maps: the second and third parameters.
void SizeDrag(DialogDrawView* view, DragAction& action, Follower& follow, std::uint32_t flags, MapRecord& m,
              FWPoint press, std::int32_t type, bool flat, bool curved, double sizes[3]) {
  const double start[3] = {sizes[0], sizes[1], sizes[2]};
  const SizeSlots slots = SlotsOf(m);
  DragLoop(view, &action, flags, press, [&](FWPoint p) {
    const double fh = Factor(p.h - press.h), fv = Factor(p.v - press.v);
    std::copy(start, start + 3, sizes);
    if (curved) {
      if (type == 1 || type == 2) sizes[0] = start[0] * fh;
      if (type == 1 || type == 3) sizes[1] = start[1] * fv;
    } else if (type == 1) {
      for (int i = 0; i < 3; ++i) sizes[i] = start[i] * fh;
    } else if (type >= 2 && type <= 4) {
      const int i = type - 2;
      sizes[i] = start[i] * (flat && type == 3 ? fv : fh);
    } else {
      return;
    }
    StoreSizes(m, sizes, slots.first, slots.count);
    follow.Resized();
    for (int i = 0; i < slots.count; ++i) TextureDialog_ChannelChanged(&m, 30 + i, &sizes[i]);
  });
}

}  // namespace

std::int32_t TextureDragModifierMode(std::uint32_t modifiers) {
  if (!(modifiers & kF1)) return 0;
  const bool alt = modifiers & kAlt, control = modifiers & kControl;
  return alt && control ? 3 : alt ? 1 : control ? 2 : 4;
}

std::int32_t TextureDragHandleAxis(std::int32_t part) {
  switch (part) {
    case 11: return 1;
    case 12: return 2;
    case 13: return 3;
    case 10: return 4;
    default: return 0;
  }
}

bool TexturePrimitiveTrack(DialogDrawEngine3D* view, TexturePrimitive* gizmo, FWPoint press,
                           std::uint32_t modifiers) {
  MapRecord* map = gizmo ? gizmo->Map() : nullptr;
  if (!view || !map || map->alignment != 0) return false;
  MapRecord& m = *map;
  Atlas::Matrix4 matrix;
  TextureProjectionMatrix(nullptr, m, MapTime(), nullptr, nullptr, &matrix);
  Atlas::Matrix4 pivoted = matrix;
  if (view->viewKind == kPivotViewKind) BuildPivotRotation(view, pivoted);
  ViewRecord* record = view->GetViewRecord();
  if (!record) return false;
  Engine3D::TriD_Engine* engine = view->GetEngine();
  std::unique_ptr<GeometryDrawer> scratch = engine ? std::make_unique<GeometryDrawer>(engine) : nullptr;
  const std::uint32_t flags = m.role == 2 ? 1u << 1 : m.mapFlags;
  DragAction action(gizmo, &matrix);
  Follower follow(view, gizmo, m, matrix, flags);
  // The move handle over the gizmo comes first.
  Translator* handle = Manipulator_Mode() == kManipulateMove ? GetDialogTranslator() : nullptr;
  const std::int32_t handlePart = handle ? handle->HitTest(record, scratch.get(), pivoted, press) : 0;
  if (handlePart >= 1 && handlePart <= 4) {
    const bool movable = !(m.role == 2 && m.projection > 1);
    if (!movable || !MovedBeforeRelease(view, press)) return false;
    Working w;
    ReadStart(m, w);
    const Working start = w;
    // Only the offset moves; the rest is written back as it was read.
    OffsetDrag(view, action, follow, flags, m, press, handlePart, w.offset);
    Commit(m, start, w);
    return true;
  }
  // A press beside the gizmo records nothing.
  const std::int32_t part = gizmo->HitTest(record, scratch.get(), pivoted, press);
  if (part == 0) return false;
  if (!MovedBeforeRelease(view, press)) return false;
  Working w;
  ReadStart(m, w);
  const Working start = w;
  const std::int32_t mode = std::int32_t(Manipulator_Mode());
  const std::int32_t turn = TextureDragModifierMode(modifiers);
  const std::int32_t axis = TextureDragHandleAxis(part);
  const std::int16_t p = m.projection;
  const bool box = p == 4 && m.role != 2;
  if (part >= 14 && part <= 16) {
    OffsetDrag(view, action, follow, flags, m, press, part - 12, w.offset);
  } else if (mode == kManipulateRotate || (mode != kTurnX && mode != kTurnX + 1 && mode != kTurnZ && turn == 4)) {
    FreeRotateDrag(view, action, follow, flags, m, press, w.rotation);
  } else if (mode >= kTurnX && mode <= kTurnZ) {
    AxisRotateDrag(view, action, follow, flags, m, press, mode - kTurnX, w.rotation);
  } else if (turn >= 1 && turn <= 3) {
    AxisRotateDrag(view, action, follow, flags, m, press, turn - 1, w.rotation);
  } else if (mode == kManipulateScale) {
    if (p == 1) SizeDrag(view, action, follow, flags, m, press, axis, true, false, w.sizes);
    else if (p == 2 || p == 3) SizeDrag(view, action, follow, flags, m, press, 1, false, true, w.sizes);
    else if (box || p == kProjectionShaderMap) SizeDrag(view, action, follow, flags, m, press, axis, false, false, w.sizes);
  } else if (part >= 10 && part <= 13 && (p == 1 || p == kProjectionShaderMap)) {
    SizeDrag(view, action, follow, flags, m, press, axis, true, false, w.sizes);
  } else if (part >= 10 && part <= 13 && box) {
    SizeDrag(view, action, follow, flags, m, press, axis, false, false, w.sizes);
  } else {
    OffsetDrag(view, action, follow, flags, m, press, 1, w.offset);
  }
  Commit(m, start, w);
  return true;
}

void TexturePlacementRecordUndo(MapRecord& m) {
  // A face fit writes the fields as well as the channels.
  for (std::int32_t field : {20, 30, 40, 50}) MapRecordUndoField(&m, field);
}

bool TexturePrimitivePlaceDrag(DialogDrawEngine3D* view, TexturePrimitive* gizmo, FWPoint press,
                               std::int32_t alignmentMode, std::int32_t face) {
  MapRecord* map = gizmo ? gizmo->Map() : nullptr;
  if (!view || !map) return false;
  MapRecord& m = *map;
  Atlas::Matrix4 matrix;
  TextureProjectionMatrix(nullptr, m, MapTime(), nullptr, nullptr, &matrix);
  DragAction action(gizmo, &matrix);
  const std::uint32_t flags = m.role == 2 ? 1u << 1 : m.mapFlags;
  Follower follow(view, gizmo, m, matrix, flags);
  bool placed = false;
  std::int32_t last = face;
  // Every face of the drag is in the caller's step; without a face at the
  // press the values before the drag are recorded at the first one.
  SceneUndoStep step;
  DragLoop(view, &action, flags, press, [&](FWPoint p) {
    double hit[3] = {0, 0, 0};
    const std::int32_t at = view->PickFace(p.h - view->frame.left, p.v - view->frame.top, hit);
    if (at <= 0 || at == last) return;
    if (face <= 0 && !placed) TexturePlacementRecordUndo(m);
    if (!MapRecordAlignToFace(m.owner, m, alignmentMode, at, 0)) return;
    follow.Placed();
    TextureDialog_ChannelChanged(&m, 1, m.offset);
    TextureDialog_ChannelChanged(&m, 3, m.rotation);
    last = at;
    placed = true;
  });
  if (!placed) step.NothingChanged();
  return placed;
}
