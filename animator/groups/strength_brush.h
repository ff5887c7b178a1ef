#pragma once
// The strength brush's outline over a shaded view: a red circle of the
// brush radius around the pointer, drawn after whatever overlay the view
// already had.
#include <cstdint>

#include "animator/views/front_layer_proc.h"
#include "base/fw_rect.h"

struct FWEvent;
struct GroupMapEntry;
struct VertexList;

class ReblendBrush : public FrontLayerProc {
 public:
  // The previous overlay is not owned and draws first; null for none.
  explicit ReblendBrush(FrontLayerProc* previous) : previous_(previous) {}
  void Draw(FWDrawContext* pen, const FWRect& portRect) override;
  void SetPoint(FWPoint p) { point_ = p; }
  void SetRadius(std::int32_t r) { radius_ = r < 1 ? 1 : r; }
  void SetPrevious(FrontLayerProc* previous) { previous_ = previous; }
  FrontLayerProc* Previous() const { return previous_; }

 private:
  FWPoint point_;
  FrontLayerProc* previous_;
  std::int32_t radius_ = 1;
};

// What a stroke needs of the strength palette, the shaded view it paints
// in and the scene, as the view's press handler provides it.
class StrengthBrushHost {
 public:
  virtual ~StrengthBrushHost() = default;
  // The palette: active with a strength map, its current map, the brush.
  virtual bool PaletteActive() = 0;
  virtual GroupMapEntry* CurrentMap() = 0;
  virtual std::int32_t Radius() = 0;
  virtual float ValuePercent() = 0;
  virtual bool SoftBrush() = 0;
  virtual bool LiveDeformation() = 0;
  virtual void SetRadius(std::int32_t radius) = 0;
  // Clamped to 0 to 1 and kept as percent by the palette.
  virtual void SetValueFraction(float fraction) = 0;
  virtual void SetBrushPoint(FWPoint p) = 0;
  // True while the button is held, with the mouse in the view's units.
  virtual bool StillDown(FWPoint* mouse) = 0;
  virtual void SuspendCursorUpdates(bool suspend) = 0;
  // The view has a shading record and the map's owner can be painted.
  virtual bool CanPaint(GroupMapEntry* map) = 0;
  // The owner's vertices as drawn (deformed where it deforms) and their
  // normals (null when none); null without vertices.
  virtual const VertexList* StrokeVertices(GroupMapEntry* map, const VertexList** normals) = 0;
  // Installs an overlay on the view's shading record, answering the one
  // it had.
  virtual FrontLayerProc* SwapOverlay(FrontLayerProc* overlay) = 0;
  // The engine set up for one segment (the owner's world matrix, the
  // palette's face culling) and put back after it.
  virtual void BeginSegment(GroupMapEntry* map) = 0;
  virtual bool Project(const float position[3], const float* normal, float window[2]) = 0;
  virtual void EndSegment() = 0;
  // The view's redraw job: started, continued, restarted or finished.
  virtual void Redraw(int step) = 0;
  // After a segment: the skin's weights changed, and the deformation is
  // brought up to date when asked.
  virtual void MapPainted(GroupMapEntry* map, bool updateDeformation) = 0;
  // Change code 1, mask 0x7fffff00.
  virtual void PostChange() = 0;
};

constexpr int kRedrawStart = 0, kRedrawContinue = 1, kRedrawRestart = 2, kRedrawFinish = 3;

// The press handler of the shaded views while the strength palette is
// active: context click with Shift drags the radius, with Control the
// value (the cursor hidden, the mouse put back at the press); otherwise it
// paints the palette's map along the drag.  False when not handled.
bool StrengthBrushTrack(StrengthBrushHost& host, const FWEvent& press);
