#pragma once
// The path window's view: a tool strip along the top, the channel list on
// the left, a splitter, and the curve area with its time ruler on the
// right, in which the function-curve view draws the checked channels.
#include <cstdint>
#include <string>
#include <vector>

#include "animator/channels/fcurve_view.h"
#include "animator/views/timeline/path_channel_list.h"
#include "base/fw_rect.h"
#include "framework/idle.h"
#include "framework/view.h"

class FWString;
struct Element;
struct FWEvent;

enum PathEditTool : std::int32_t { kPathEditKeys = 1, kPathEditTool2 = 2, kPathEditTool3 = 3 };

// The areas of a view rectangle R with the splitter at its position.
struct PathViewLayout {
  FWRect strip, list, splitter, curves;
};
PathViewLayout PathView_Layout(const FWRect& r, std::int32_t splitter);
// The splitter position for a mouse position: at least 100 units right of
// R's left edge, the curve area at most 100 units left of its right edge.
std::int32_t PathView_ClampSplitter(const FWRect& r, std::int32_t position);

// The cursor over a point: the splitter strip 3006; in the curve area by
// the modifiers (FWEvent bits), the tool kind, the edit mode and the axis
// constraint; elsewhere the arrow (1).
std::int32_t PathView_CursorFor(const PathViewLayout& layout, FWPoint point, bool space, bool alt, bool shift,
                                std::int32_t tool, std::int32_t editMode, std::int32_t axis);
// The help of the strip's buttons (string list 25604); 0 for none.
std::int32_t PathView_HelpItem(const FWRect& r, FWPoint point);

// The display-flag bit of toggle 1-9 of the strip's second group; -1 for
// none.
std::int32_t PathView_ToggleBit(std::int32_t toggle);
// The icon of strip button 1-10 or toggle 1-9 (11-19) for the flags.
std::int32_t PathView_StripIcon(std::int32_t button, std::uint32_t displayFlags);
// The strip's button under a point: 1-10 the first group, 11-19 toggles
// 1-9; 0 for none.
std::int32_t PathView_StripButtonAt(const FWRect& r, FWPoint point);

// The time ruler's hits: the current-time handle, a time marker, or the
// ruler elsewhere.
enum PathRulerHit : std::int32_t { kPathRulerNone = 0, kPathRulerCurrent = 2, kPathRulerElsewhere = 4, kPathRulerMarker = 7 };

// The zoom factors of a band: the area's size over the band's, one per
// axis; false (no zoom) for an empty band.
bool PathView_BandFactors(const FWRect& area, const FWRect& band, double* horizontal, double* vertical);

// Whether the element has animated channels the channel dialog's options
// choose: by the 2-bit field at bit 0, 1 any animated scalar channel, 2 one
// the layout window's channel filter shows for the element's kind, 3 the
// channel groups of bits 31 and 30-25.  Other values match nothing.
bool PathWindow_ElementMatches(Element* element, std::uint32_t options);

// The options word of the channel dialog (bits 16-17: 1 a folder per
// element, 2 one folder asked for), kept between uses.
std::uint32_t& PathView_ChannelOptions();

class TWWindowPathView : public FWView, public FWIdleProcess {
 public:
  TWWindowPathView();
  ~TWWindowPathView() override;

  bool DoMouseDown(FWEvent* event) override;
  bool DoKeyDown(FWEvent* event) override;
  // Only in the curve area, never marked handled: the zoom tool zooms at
  // the point (out with F1), the ruler's time handle opens the marker menu.
  bool DoContextClick(FWEvent* event) override;
  void SetWindow(FWWindow* window) override;
  void SetFrame(const FWRect& frame) override;
  void Draw(FWDrawContext* context) override;
  // Draws the curve area when a list notice asked for it.
  void DoIdle() override;

  FCurveView& State() { return state_; }
  std::int32_t EditMode() const { return editMode_; }
  PathViewLayout Layout() const { return PathView_Layout(GetFrame(), state_.splitter); }

  // Empties the curve set and the list, splitter 100, focus on the list.
  void Reset();
  void DropBuffers() { state_.buffersBuilt = false; }
  bool PrepareLayout();
  // The cursor for a window point with the current keys and tool.
  std::int32_t CursorAt(FWPoint point);
  bool GetHelp(FWPoint point, FWString& text);
  void DragSplitter(FWEvent* event);
  // Tracks a band in the curve area and zooms to it; a refused band zooms
  // nothing.
  void ZoomToBand(FWEvent* event);
  // The selection tool in the graph: what the press hits is dragged, or
  // with Shift its selection toggled; elsewhere the time selection is drawn.
  // With Control a click on a value curve inserts a key at the pointer's
  // time, with Control and Shift deletes the key or segment clicked; on a
  // speed curve Control slides the pressed key at constant speed.
  void TrackCurve(FWEvent* event);
  // Zooms the band's centre to the area's centre, each axis by the area's
  // size over the band's; an empty band zooms nothing.
  void ZoomToRect(const FWRect& band);
  void ZoomAtPoint(FWPoint point, bool out);
  // While the button is held the scales follow the pointer's distance from
  // the press, 40 pixels doubling or halving them.
  void DragZoom(FWPoint press, std::int32_t axes);
  // A new folder after the channel list's last row, named "Folder n"
  // without a name.
  void NewFolder(const char* name);
  std::int32_t FolderCount() const { return std::int32_t(channels_.FolderNames().size()); }
  PathChannelList& Channels() { return channels_; }

  // The strip: button 2 chooses the edit mode, the toggles flip their
  // display flags; the other buttons are the curve view's.
  void ToolStripClick(std::int32_t button, FWPoint popupPoint);
  // Space held in the curve area: the offsets follow the mouse (X keeps the
  // scroll horizontal, Y vertical).
  void HandScroll(FWEvent* event);
  // The curve area's horizontal position of a time, and back.
  std::int32_t TimeX(double time) const;
  double TimeAt(std::int32_t x) const;
  // The ruler's hit at a point; the marker's index for kPathRulerMarker.
  std::int32_t RulerHit(FWPoint point, std::int32_t* marker) const;
  // A press in the time ruler: the time handle or a marker dragged with the
  // scene following, or the current time set by a click.
  void RulerClick(FWEvent* event);
  // Exclusive-or line at the time over the curve area.
  void DrawTimeLine(FWDrawContext* context, double time);
  // Button 4: the selected elements' channels added through the channel
  // dialog, with the question when they are in the list already.
  void AddChannelsOfSelection();
  // The names of the list's folders, in preorder.
  std::vector<std::string> FolderNames() const { return channels_.FolderNames(); }
  void SetRedrawPending() { redrawPending_ = true; }
  bool RedrawPending() const { return redrawPending_; }

 private:
  void Relayout();

  FCurveView state_;
  std::int32_t editMode_ = kPathEditKeys;
  std::int32_t unnamedFolders_ = 0;
  // Outlines the part with the focus and erases the other's outline.
  void DrawFocusFrame(FWDrawContext* context);
  // The graph composed off screen and copied into the curve area.
  void DrawCurves(FWDrawContext* context);
  bool redrawPending_ = false;
  // A row selected, ticked or recoloured: the curves are drawn again.
  PathChannelList channels_{[this] { SetRedrawPending(); }};
};
