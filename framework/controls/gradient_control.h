#pragma once
// The gradient control: a colour ramp drawn from a GradientData record, with
// a row of key markers before and/or after the bar.  A click on the bar adds
// a key (or edits the one under it) through the colour picker; markers are
// selected, Shift-extended and dragged along the bar, and a key dragged off
// the control is deleted (it comes back where the pointer re-enters).
#include <cstdint>
#include <string>

#include "base/gradient_data.h"
#include "framework/controls/control_images.h"
#include "framework/view.h"

class DiskImage;
class SerialStream;

// The colour (alpha, red, green, blue) over white and over black, opaque,
// as two 0xAARRGGBB pixels.
void GradientColorToBytes(const float color[4], std::uint32_t out[2]);

// Where the parts of a gradient control lie, in the view's coordinates.
struct GradientLayout {
  FWRect bar;
  FWRect strips[2];  // the marker rows before and after the bar; empty when unused
  std::int16_t markerWidth = 8, markerHeight = 8;
  std::int16_t frame = 3;  // the bar's frame width
  bool horizontal = true;
};

class GradientControl : public FWView {
 public:
  static constexpr std::int32_t kMarkerIds[4] = {3506, 3507, 3508, 3509};

  // The factory's form: the window and frame come from the layout record.
  GradientControl();
  GradientControl(FWWindow* window, const FWRect& frame);
  ~GradientControl() override;

  bool DoMouseDown(FWEvent* event) override;
  FWView* Duplicate(FWPoint offset) override;
  void PrintConstructionCode(std::string& out) override;
  void Draw(FWDrawContext* context) override;
  void GetClassName(FWString& name) const override { name = "GradientControl"; }
  void ReadFrom(SerialStream& stream) override;
  void WriteTo(SerialStream& stream) override;
  const FWString& GetText() override;
  ImageBuffer* GetIcon() override;

  GradientData& Gradient() { return gradient_; }
  // 'cicn', else 'PICT'; an id that finds neither keeps the slot's picture,
  // and an empty slot shows its counterpart of the other row.
  void SetMarkerImages(const std::int32_t ids[4]);
  // Bit 0 the row before the bar, bit 1 the row after it; 1 to 3.
  void SetMarkerRows(std::int32_t rows);
  std::int32_t GetMarkerRows() const { return rows_; }
  void SetThickFrame(bool on) { thickFrame_ = on; }
  bool HasThickFrame() const { return thickFrame_; }
  // The key being dragged; -1 outside a drag.
  std::int32_t TrackedKey() const { return tracked_; }

  GradientLayout Layout() const;
  // Along the bar, not clamped.
  float PointToPosition(FWPoint point, const GradientLayout& layout) const;
  FWRect MarkerRect(std::int32_t key, std::int32_t row, const GradientLayout& layout) const;
  // The first key whose marker spans the point along the bar; -1 for none.
  std::int32_t HitKey(FWPoint point, const GradientLayout& layout) const;
  // Drawn off screen and copied in one step; then the command target is told
  // when asked.
  void Redraw(bool notify);
  // Runs the picker on a key colour (alpha, red, green, blue) with the
  // title as its prompt; true and the colour written back when accepted.
  static bool EditKeyColor(float color[4], const char* title);

 private:
  friend class GradientControlTracker;
  void DragTo(FWPoint point);

  bool thickFrame_ = true;
  std::int32_t rows_ = 1;
  std::int32_t markerIds_[4] = {3506, 3507, 3508, 3509};
  std::int32_t reserved_[8] = {};
  GradientData gradient_;
  DiskImage* markers_[4] = {};
  std::int32_t tracked_ = -1;
  bool keyRemoved_ = false;
  float removedColor_[4] = {};
  std::uint32_t lastClick_;
  FWRowIcon icon_;
};

inline constexpr std::uint8_t kGradientControlRecordVersion = 1;

// Puts a new gradient control in the place of the Group view in its tree
// (frame, item id, place among its siblings) and deletes the group; null
// when the view is not a Group.
GradientControl* ReplaceGroupWithGradientControl(FWView* group);

// A plug-in's request on the view its handle names (null for a null or
// stale handle).  Request 101 puts the new control in `made`, for the host
// to lend a handle for it.
std::int32_t GradientControlRequest(FWView* view, std::int32_t selector, std::int32_t flags, void* argument,
                                    FWView** made);
