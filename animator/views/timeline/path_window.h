#pragma once
// The path (function-curve) window: one window of kind 102 with its view,
// a zoom button clear of the grow box, and its keys.
#include <cstdint>

#include "animator/views/timeline/path_view.h"
#include "animator/views/tw_window.h"

class FWIconPushButton;

constexpr std::int32_t kPathZoomButtonId = 2;

class TWWindowPath : public TWWindow {
 public:
  TWWindowPath();
  ~TWWindowPath() override;

  FCurveView& GetPathState() { return view_->State(); }
  TWWindowPathView* View() const { return view_; }
  FWIconPushButton* ZoomButton() const { return zoom_; }

  bool Moved() override { return TWWindow::Moved(); }
  bool Resized() override;
  bool PlacementChanged() override;
  // The path view keeps the focus.
  void FocusChanged(FWView* view) override;
  // A resize the view cannot be laid out for is undone.
  bool HandleFrameClick(FWEvent* event) override;
  bool CanClose() override;
  // Shown once: a shown window stays as it is; a window whose view cannot
  // be laid out stays hidden.
  void Show() override;
  // Hides a shown window and lets the view drop its off-screen buffers.
  void Hide() override;
  bool DoKeyDown(FWEvent* event) override;

  void ResetContent() override { view_->Reset(); }
  void SetDocumentTitle(const FWString& text) override { SetTitle(text, false); }
  void ResetPlacement(std::int32_t variant) override;
  void EnsureOnScreen() override { ResetPlacementWhenOffScreen(); }
  bool PrepareDisplay() override { return view_->PrepareLayout(); }
  void RescaleToScreen(std::uint32_t saved) override { RescaleWindowToScreen(saved); }
  void LayoutControls() override;
  FWRect GetViewArea() const override;
  FWRect GetDrawArea() const override { return GetViewArea(); }
  bool GetControlHelp(FWPoint point, FWString& text) override;
  // 8 in the curve area, else 0; the cursor is the view's.
  std::int16_t HitCodeAt(FWPoint point) override { return view_->Layout().curves.Contains(point) ? 8 : 0; }
  std::int32_t CursorAt(FWPoint point) override { return view_->CursorAt(point); }

  // The zoom button pressed with the event's modifiers.
  void HandleZoomButton(FWEvent* event);
  // The keys "=", "[" and "]" without Control; never marked handled.
  void HandleKey(std::int32_t key, bool control);
  // The current-time line in exclusive-or: drawn at a time (remembered), or
  // drawn again where it was, which removes it.
  void DrawTimeLine(double time);
  void EraseTimeLine();
  // The curve area drawn again (the active curve's recomputation is the
  // curve view's).
  void Redraw() { view_->SetRedrawPending(); }
  void RedrawActive() { view_->SetRedrawPending(); }
  // Erases the content, then draws as every window does.
  void Draw(FWEvent* event, FWDrawContext* context) override;
  double DrawnTime() const { return drawnTime_; }

 private:
  TWWindowPathView* view_ = nullptr;
  FWIconPushButton* zoom_ = nullptr;
  double drawnTime_ = 0;
};

// Makes the one path window; null, with none kept, when that throws.
TWWindowPath* TWWindowPath_Create();
TWWindowPath* GetTWWindowPath();
void TWWindowPath_Destroy();

// Whether the curve area fits the curves whenever the list selection
// changes.
void PathWindow_SetAutoFit(bool on);
bool PathWindow_AutoFit();

// Shows the menu of the zoom button (Alt and Shift): item 1 fits the
// curves, item 2 fits them vertically.
void PathWindow_ZoomMenuChoose(TWWindowPath* window, std::int32_t item);
