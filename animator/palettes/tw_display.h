#pragma once
// The free-standing image windows (analysis, playback, tracking): each has
// a display id and the image source it shows, is listed for the Window menu
// in creation order, and hides itself when closed.
#include <cstdint>
#include <functional>

#include "animator/media/vid_file_locator.h"
#include "base/files/fs_locator.h"
#include "framework/window.h"

class FWString;

class TWDisplay : public FWWindow {
 public:
  ~TWDisplay() override;

  // Whether the window-local point lies on the image.
  virtual bool HitImage(FWPoint local);
  // The tool-tip text for a window-local point; false when there is none.
  virtual bool GetHelpText(FWPoint local, FWString& text);
  // The analysis tool in use, for the cursor (0 for windows without tools).
  virtual std::int32_t CurrentTool() const { return 0; }

  // Hides at once, and never refuses.
  bool CanClose() override;
  // Leaves deferred control notices alone; only a shown window works at idle.
  void DoIdle() override;

  std::int32_t DisplayId() const { return id_; }
  const VideoImage::Vid_FileLocator& Source() const { return source_; }
  VideoImage::Vid_FileLocator& Source() { return source_; }
  void GetFileName(FWString& out) const;
  FWView* FindControl(std::int32_t id) { return ViewMngr().FindViewById(id); }

  // Lays the window out again and shows it whole.
  bool Resized() override;
  bool PlacementChanged() override;

 protected:
  TWDisplay(const VideoImage::Vid_FileLocator& source, std::int16_t kind, bool closeBox);
  // The visible window's idle work (the readout).
  virtual void IdleShown() {}
  // Places the controls and the image for the content rectangle now.
  virtual void Relayout() {}
  // The area display windows are placed in: the main frame's size.
  static FWRect PlacementArea();
  // Places the window's content at `content` (screen coordinates), the
  // frame's title strip and edges round it, unless it fills the area.
  void PlaceContent(const FWRect& content, const FWRect& area);
  // Calls `step` with the mouse (window-local) until the button is let go.
  void FollowMouse(const std::function<void(FWPoint)>& step);
  // The tip (entry of the display tips' list) of control `id` when the point
  // lies on it.
  bool ControlHelp(FWPoint local, std::int32_t id, std::int32_t entry, FWString& text);
  // The item id of a control notice's sender; 0 for none.
  static std::int32_t ControlItem(FWEventHandler* control);

 private:
  VideoImage::Vid_FileLocator source_;
  std::int32_t id_ = 0;
};

// The display list (what the Window menu shows), positions from 1.
std::int32_t DisplayListNextId();
void DisplayListAdd(std::int32_t id, const Atlas::FS_Locator& locator);
std::int32_t DisplayListIndexOf(std::int32_t id);
void DisplayListRemove(std::int32_t id);
std::int32_t DisplayWindowCount();
// 0 for a position outside 1 .. count.
std::int32_t DisplayWindowIdAt(std::int16_t n);
TWDisplay* FindDisplayWindow(std::int32_t id);
// The application's windows that are displays.
std::int32_t DisplayWindowsOpenCount();
// Asks every listed window to close (they hide) and empties the list; the
// windows stay.
void DisplayWindowsCloseAll();
// Deletes every display window.
void DisplayWindowsFree();
// The front window when it is a display, else null.
TWDisplay* FrontDisplayWindow();
// Fronts the display at list position n; false when there is none.
bool DisplayWindowSelectAt(std::int32_t n);

// The cursor's hit tests of palettes and displays, and the Window menu's
// existence checks.
void DisplayWindows_Install();
