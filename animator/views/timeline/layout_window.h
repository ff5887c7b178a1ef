#pragma once
// The layout (time-line) window: one window of kind 101 whose single view
// shows a strip of 26 tool buttons above the layout grid.  The view owns
// the grid model and the view state the rest of the program reaches through
// GetTWWindowLayout; the grid itself lives in animator/layout/.
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/layout/layout_model.h"
#include "animator/views/tw_window.h"
#include "framework/controls/list_scroll.h"
#include "framework/idle.h"
#include "framework/view.h"

class DiskImage;
class EditText;
class FWIconPushButton;
class FWDrawContext;
struct FWEvent;

// The grid's scroll bars: the row scroller at the right, the bars of panes
// 2 and 3 along the bottom.
enum LayoutScrollBar : std::int32_t { kLayoutRowScroller = 1, kLayoutPane2Bar = 2, kLayoutPane3Bar = 3 };
struct LayoutScrollBarState {
  FWRect frame;
  std::int32_t maximum = 0, value = 0;  // from 0
};
// Where a bar lies and what it shows; false when the grid shows no such bar.
// The time pane's bar counts in steps of its column time from the start of
// its range; other panes' bars show their own scroll values.
bool LayoutScrollBar_Get(LayoutModel* model, std::int32_t bar, LayoutScrollBarState* out);
// Scrolls the bar's axis to the value (kept in the bar's range).
void LayoutScrollBar_Set(LayoutModel* model, std::int32_t bar, std::int32_t value);
// The zoom button at the right end of pane 3's bar; empty when pane 3 is no
// time pane.
FWRect LayoutZoomButton_Rect(LayoutModel* model);

class TWWindowLayoutView : public FWView, public FWIdleProcess {
 public:
  TWWindowLayoutView();
  // Lets go of the icons and the grid code's shared images, then the grid.
  ~TWWindowLayoutView() override;

  bool DoMouseDown(FWEvent* event) override;
  bool DoKeyDown(FWEvent* event) override;
  bool DoContextClick(FWEvent* event) override;
  // The first attachment makes the grid for the window's content; every
  // attachment resets the view's settings.
  void SetWindow(FWWindow* window) override;
  void SetFrame(const FWRect& frame) override;
  void Draw(FWDrawContext* context) override;
  // Commits an edit whose typing paused past its deadline.
  void DoIdle() override;

  LayoutViewState& State() { return state_; }
  LayoutModel* Model() const { return state_.model; }
  // Display mode 2 (order), option 1, filter mode 1, snap 2, no layout data
  // pending, version 201 and the channel filter as new; the grid stays.
  void ResetSettings();

  bool HandleClick(FWEvent* event);
  bool HandleKey(FWEvent* event);
  bool HandleContextClick(FWEvent* event);
  // A press in the grid area off the scroll bars (layout_grid_clicks.cpp).
  bool HandleGridClick(FWEvent* event);
  void DrawGrid(FWDrawContext* context);
  // One pane with its scroll bar (pane 3 with the zoom button); for scrolling.
  void DrawPane2(FWDrawContext* context) { DrawOnePane(context, 2); }
  void DrawPane3(FWDrawContext* context) { DrawOnePane(context, 3); }
  void DrawToolStrip(FWDrawContext* context);
  // The active look: scroll bars show their thumbs only while active.
  void SetActive(bool active);
  bool IsActive() const { return active_; }
  // Tracks the mouse in a scroll bar, scrolling and redrawing at each step.
  void TrackScrollBar(std::int32_t bar, FWPoint where);
  // The zoom button pressed with the event's modifiers.
  void ZoomButtonClick(FWEvent* event);
  FWIconPushButton* ZoomButton() const { return zoom_.get(); }
  // Direction -1 in, 1 out, 0 back to the whole time range.
  void Zoom(std::int32_t direction);
  void DragZoom(FWEvent* event);
  // Extends a sheet's selection from its anchor while the button is held,
  // the changes shown as the mouse moves.
  void DragSheetSelection(FWEvent* event, std::int32_t slot, std::int32_t row, std::int32_t cell,
                          std::int32_t column);
  void HandScroll(FWEvent* event);
  // The grid area: the view less the scroll bars at right and bottom.
  FWRect GridArea() const;

 private:
  void DrawOnePane(FWDrawContext* context, std::int32_t slot);
  void DrawScrollBar(FWDrawContext* context, std::int32_t bar);
  // The whole grid drawn off screen and copied to the window.
  void RedrawGridOffScreen();

  LayoutViewState state_;
  std::vector<DiskImage*> icons_;
  FWListScroll bars_[3];
  std::unique_ptr<FWIconPushButton> zoom_;
  std::unique_ptr<EditText> editor_;
  bool active_ = false;
  // Row movements of a hand scroll smaller than a row, kept for the next move.
  int pendingRowPixels_ = 0;
};

class TWWindowLayout : public TWWindow {
 public:
  TWWindowLayout();
  ~TWWindowLayout() override;

  LayoutViewState& GetLayoutState() { return view_->State(); }
  TWWindowLayoutView* View() const { return view_; }

  bool Activate(bool on) override;
  bool Moved() override;
  bool Resized() override;
  // Hides the window and refuses: the window lives as long as the program.
  bool CanClose() override;
  void Show() override;

  void ResetContent() override;
  void SetDocumentTitle(const FWString& text) override;
  void ResetPlacement(std::int32_t variant) override;
  void EnsureOnScreen() override { ResetPlacementWhenOffScreen(); }
  void LayoutControls() override;
  bool GetControlHelp(FWPoint point, FWString& text) override;
  // 7 on a divider between two panes (one unit either side), 1 in the text
  // being edited in place, else 12.
  std::int16_t HitCodeAt(FWPoint point) override;

 private:
  TWWindowLayoutView* view_ = nullptr;  // owned by the view tree
};

// Makes the one layout window; false, with no window kept, when that throws.
bool TWWindowLayout_Create();
// The layout window, null before it was made and after it went.
TWWindowLayout* GetTWWindowLayout();
void TWWindowLayout_Destroy();

// The 43 colour icons the view keeps loaded while it exists.
extern const std::int32_t kLayoutViewIcons[43];
// The icon of a strip button for the view's modes; 0 for none.
std::int32_t LayoutToolStrip_Icon(std::int32_t button, std::int16_t orderMode, std::int16_t snapMode);

// The time pane's scale and first visible time zoomed about the centre of
// the visible span (direction -1 doubles the scale, 1 halves it) or reset to
// show the whole time range (0).
void LayoutZoom_Apply(LayoutScrollState& axis, int visibleWidth, std::int32_t direction);
// The drag zoom's scale for a horizontal distance d from the press.
double LayoutZoom_DragScale(double startScale, int d);
// Sets the scale keeping the time at `centre` where it was on screen.
void LayoutZoom_SetScaleAbout(LayoutScrollState& axis, int visibleWidth, double scale, double centre);
