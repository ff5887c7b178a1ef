/*
 * Runs a modal dialog that edits a set of spring values through number fields, check boxes and a
 * graph the mouse can drag. The dialog works on its own copy of the values: a changed field or a
 * drag writes into that copy, redraws the curve into an off-screen image and invalidates the graph
 * item, whose drawing then copies the image to the screen. The free functions for drawing, hit
 * testing and dragging hold no state, so dialog, idle cursor and drag share the same geometry. A
 * drag computes from the values at the press, not from the previous step.
 */
#include "animator/dialogs/spring_dialog.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "animator/dialogs/jolt_dialog.h"
#include "animator/dialogs/modal_ask.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/long_operation_feedback.h"
#include "base/math/scalar.h"
#include "framework/alerts.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/draw/fw_color.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/platform_utilities.h"
#include "framework/view_manager.h"

namespace {

// The guard comes before the power: a negative base with a fractional exponent gives no number,
// and a zero base with a zero exponent would give 1 where the fade must start at 0. Fade(0.5, 2)
// is 0.25.
double Fade(double fraction, double exponent) { return fraction <= 0 ? 0 : std::pow(fraction, exponent); }

class DFWModalSpring : public DFWModalBase {
 public:
  DFWModalSpring() : DFWModalBase(kSpringLayout) {
    DrawsItem(kSpringGraph);
    if (FWView* item = ViewMngr().FindViewById(kSpringGraph)) {
      // The image starts at 0, 0 with the item's size; DrawUserView places it at the item's frame.
      // Without the item graph_ stays null, and both DrawGraph and DrawUserView then do nothing.
      const FWRect r = item->GetFrame();
      graph_ = std::make_unique<ImageBuffer>(FWRect(0, 0, r.Width(), r.Height()), 32);
    }
  }

  void SetValues(const FWString& title, const SpringValues& v) {
    // The copy must come first, because Member hands out pointers into v_ and the loop below reads
    // the fields' numbers through them.
    v_ = v;
    Dialog_SetControlText(this, kSpringTitle, KeyDialogTitle(title, v.percent), nullptr);
    for (std::int32_t id : {kSpringPhase, kSpringAmplitude, kSpringCycles, kSpringEaseOutExponent,
                            kSpringEaseOutLength, kSpringEaseInExponent, kSpringEaseInLength})
      FWSetEditTextFloatDigits(this, id, *Member(id), FWGetDecimalPlaces(), nullptr);
    FWSetCheckBoxValue(this, kSpringInvert, v.invert, nullptr);
    FWSetCheckBoxValue(this, kSpringPercent, v.percent, nullptr);
    DrawGraph();
  }
  const SpringValues& Values() const { return v_; }

  void HandleControl(FWView* view) override {
    const std::int32_t id = view ? view->GetItemId() : 0;
    double* member = Member(id);
    // Ids that are no number field, the check boxes included, have no member and go to the base
    // class.
    if (!member) {
      DFWModalBase::HandleControl(view);
      return;
    }
    if (Dialog_GetFloatField(this, id, id == kSpringPhase ? 4 : 3, *member, nullptr)) DrawGraph();
  }

  bool DoControl(FWEventHandler* control) override {
    auto* view = dynamic_cast<FWView*>(control);
    const std::int32_t id = view ? view->GetItemId() : 0;
    if (id == kSpringInvert) {
      const bool on = FWGetCheckBoxValue(this, kSpringInvert);
      // Redraws only when the box differs from the stored flag.
      if (on != v_.invert) {
        v_.invert = on;
        DrawGraph();
      }
      return true;
    }
    if (id == kSpringGraph) {
      // Does not return until the mouse button is released.
      Drag(view);
      return true;
    }
    return DFWModalBase::DoControl(control);
  }

  // The cursor says what a press on the graph would drag.
  void DoIdle() override {
    DFWModalBase::DoIdle();
    std::int32_t zone = 0;
    if (FWView* item = ViewMngr().FindViewById(kSpringGraph)) {
      FWPoint mouse;
      GetMouse(mouse);
      const FWRect frame = item->GetFrame();
      if (frame.Contains(mouse)) zone = SpringGraph_HitTest(frame.left, frame.right, mouse.h, v_);
    }
    // The cursor is set only when the zone changes, not on each idle pass. Zone 0 stands for a
    // mouse outside the graph and gives cursor 1.
    if (zone == zone_) return;
    zone_ = zone;
    User_SetDefaultCursor(zone == 1 || zone == 2 ? kMarkerCursor : zone == 3 ? kCurveCursor : 1);
  }
  std::int32_t Zone() const { return zone_; }

  void DrawUserView(FWDrawContext* context, FWView* view) override {
    if (context && view && view->GetItemId() == kSpringGraph && graph_) context->DrawImage(graph_.get(), view->GetFrame());
  }

 protected:
  // Reads each number field again, so the result matches what the dialog shows at OK. The percent
  // box is read into v_ here alone; toggling it earlier leaves v_ unchanged.
  bool AcceptOK(FWView*) override {
    for (std::int32_t id : {kSpringPhase, kSpringAmplitude, kSpringCycles, kSpringEaseOutExponent,
                            kSpringEaseOutLength, kSpringEaseInExponent, kSpringEaseInLength})
      Dialog_GetFloatField(this, id, id == kSpringPhase ? 4 : 3, *Member(id), nullptr);
    v_.invert = FWGetCheckBoxValue(this, kSpringInvert);
    v_.percent = FWGetCheckBoxValue(this, kSpringPercent);
    return true;
  }

 private:
  // The pointer leads into v_, so writing through it changes the dialog's values directly. Callers
  // with an id from outside must test for null; the loops over the seven field ids need not.
  double* Member(std::int32_t id) {
    switch (id) {
      case kSpringAmplitude: return &v_.amplitude;
      case kSpringCycles: return &v_.cycles;
      case kSpringPhase: return &v_.phase;
      case kSpringEaseOutExponent: return &v_.easeOutExponent;
      case kSpringEaseOutLength: return &v_.easeOutLength;
      case kSpringEaseInExponent: return &v_.easeInExponent;
      case kSpringEaseInLength: return &v_.easeInLength;
      default: return nullptr;
    }
  }
  void DrawGraph() {
    if (!graph_) return;
    SpringGraph_Draw(graph_.get(), v_);
    Dialog_InvalidateControl(this, kSpringGraph);
  }

  // The press picks the marker or the curve; the drag follows the mouse
  // while the button is held.
  void Drag(FWView* item) {
    const FWRect frame = item->GetFrame();
    FWPoint mouse;
    GetMouse(mouse);
    // One less than the frame's width, the same span SpringGraph_HitTest uses, so a marker moves
    // along with the mouse.
    const std::int32_t h0 = mouse.h, w = frame.Width() - 1;
    const std::int32_t zone = SpringGraph_HitTest(frame.left, frame.right, h0, v_);
    // Each step starts again from this copy, so rounding does not add up and moving back to the
    // press position brings the old value back.
    const SpringValues start = v_;
    std::int32_t last = h0;
    while (FWIsMouseButtonDown()) {
      GetMouse(mouse);
      // Only horizontal movement counts. As last starts at the press position, a click without
      // movement changes nothing.
      if (mouse.h == last) continue;
      last = mouse.h;
      std::int32_t field = kSpringPhase;
      if (zone == 1) {
        v_.easeInLength = SpringGraph_DraggedEaseIn(start, h0, mouse.h, w);
        field = kSpringEaseInLength;
      } else if (zone == 2) {
        v_.easeOutLength = SpringGraph_DraggedEaseOut(start, h0, mouse.h, w);
        field = kSpringEaseOutLength;
      } else {
        v_.phase = SpringGraph_DraggedPhase(start, h0, mouse.h, w);
      }
      DrawGraph();
      // field names the member just changed, so the text field follows the drag.
      FWSetEditTextFloatDigits(this, field, *Member(field), FWGetDecimalPlaces(), nullptr);
      Dialog_InvalidateControl(this, field);
    }
  }

  static constexpr std::int32_t kMarkerCursor = 3014, kCurveCursor = 3003;
  SpringValues v_;
  std::unique_ptr<ImageBuffer> graph_;
  std::int32_t zone_ = 0;
};

}  // namespace

void SpringGraph_Draw(ImageBuffer* image, const SpringValues& v) {
  if (!image || !image->HasPixels()) return;
  FWDrawContext c(image);
  const FWRect r = image->GetRect();
  c.PaintRectWithColor(&r, FWColor::RGB(200, 200, 200));
  const int left = r.left + 2, right = r.right - 2, top = r.top + 2, bottom = r.bottom - 2;
  const int w = right - left, h = bottom - top;
  const double half = h / 2.0;
  const int y0 = (top + bottom) / 2;
  c.SetForeColorRGB(0, 0, 0);
  c.MoveTo(left, y0);
  c.LineTo(right - 1, y0);
  c.SetForeColorRGB(128, 128, 128);
  const int markerTop = int(std::floor(y0 - half + 0.5)), markerBottom = int(std::floor(y0 + half + 0.5));
  // Marker columns are rounded to the nearest pixel. With left 2 and w 200, an ease-in length of
  // 0.25 gives column 52 and an ease-out length of 0.25 gives 152.
  for (double column : {w * v.easeInLength + left + 0.5, (1 - v.easeOutLength) * w + left + 0.5}) {
    const int x = int(std::floor(column));
    c.MoveTo(x, markerTop);
    c.LineTo(x, markerBottom);
  }
  // Nothing to plot without width: the step would divide by it.
  if (w > 0) {
    c.SetForeColorRGB(0, 0, 255);
    // Runs up to and including w, so t covers 0 to 1 with both ends. The amplitude value is not
    // used: outside the fades the curve swings over half the height.
    for (int i = 0; i <= w; ++i) {
      const double t = double(i) / w;
      double a = half;
      if (v.easeInLength > 0 && t < v.easeInLength) a = half * Fade(t / v.easeInLength, v.easeInExponent);
      // Where both fades cover a point, this one replaces the ease-in result; they are not
      // multiplied.
      if (v.easeOutLength > 0 && 1 - t < v.easeOutLength)
        a = half * Fade((1 - t) / v.easeOutLength, v.easeOutExponent);
      // The angle is built in degrees and turned into radians. With one cycle and phase 0, t =
      // 0.25 gives 90 degrees and the full swing; y is subtracted from y0 below because the screen
      // counts downwards.
      int y = int(std::floor(std::sin((t * 360 * v.cycles + v.phase) * 0.017453292) * a + 0.5));
      if (v.invert) y = -y;
      if (i == 0) c.MoveTo(left, y0 - y);
      else c.LineTo(left + i, y0 - y);
    }
  }
  c.SetForeColorRGB(0, 0, 0);
}

// With left 0, right 201 and an ease-in length of 0.1, w is 200 and the marker stands at 20, so
// positions 18 to 22 hit it. Where the markers meet, the ease-in marker is tested first and wins.
std::int32_t SpringGraph_HitTest(std::int32_t left, std::int32_t right, std::int32_t h, const SpringValues& v) {
  const std::int32_t w = right - left - 1;
  const std::int32_t easeIn = std::int32_t(left + w * v.easeInLength + 0.5);
  const std::int32_t easeOut = std::int32_t(left + w * (1 - v.easeOutLength) + 0.5);
  if (std::abs(h - easeIn) < 3) return 1;
  if (std::abs(h - easeOut) < 3) return 2;
  return 3;
}

double SpringGraph_DraggedEaseIn(const SpringValues& start, std::int32_t h0, std::int32_t h, std::int32_t w) {
  if (w <= 0) return start.easeInLength;
  // Moving right lengthens the fade: from 0.2, a drag of 20 pixels over a width of 200 gives 0.3.
  // With an ease-out length of 0.8 the next line holds it at 0.2, so the fades do not overlap.
  const double length = start.easeInLength + Atlas::RoundToDecade(0.0001, double(h - h0) / w);
  return std::min(std::clamp(length, 0.0, 1.0), 1 - start.easeOutLength);
}

double SpringGraph_DraggedEaseOut(const SpringValues& start, std::int32_t h0, std::int32_t h, std::int32_t w) {
  if (w <= 0) return start.easeOutLength;
  // The difference is taken the other way round than for ease-in, because this fade is measured
  // from the right end: moving left lengthens it.
  const double length = start.easeOutLength + Atlas::RoundToDecade(0.0001, double(h0 - h) / w);
  return std::min(std::clamp(length, 0.0, 1.0), 1 - start.easeInLength);
}

double SpringGraph_DraggedPhase(const SpringValues& start, std::int32_t h0, std::int32_t h, std::int32_t w) {
  if (w <= 0) return start.phase;
  // Scaling by the cycles keeps the curve under the mouse. With 2 cycles and a width of 200, a
  // drag 50 pixels to the right takes 180 degrees off the phase. The result is not wrapped into
  // one turn.
  return start.phase + 360 * Atlas::RoundToDecade(0.0001, double(h0 - h) / w * start.cycles);
}

bool AskForSpring(const FWString& title, SpringValues& values) {
  return RunModalAsk<DFWModalSpring>([&](DFWModalSpring& d) { d.SetValues(title, values); },
                                     [&](DFWModalSpring& d) { values = d.Values(); });
}
