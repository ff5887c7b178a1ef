#pragma once
// The tracker display: one frame of a camera's footage at a time, zoomed
// and panned, with the camera's track points drawn over it (cross, name,
// pattern and search boxes, path), a jog through the frames and the track
// list below.  Samples are moved by hand here; the data stays the camera's,
// reached through TrackerData, which the cameras' side supplies.
#include <array>
#include <cstdint>
#include <memory>

#include "animator/palettes/match_movie.h"
#include "animator/palettes/tracker_channel_view.h"
#include "animator/palettes/tracker_geometry.h"
#include "animator/palettes/tracker_options.h"
#include "animator/palettes/tracker_track_list.h"
#include "animator/palettes/tw_display.h"
#include "base/fw_rect.h"
#include "base/fw_string.h"

struct Element;
class FWDrawContext;
class FWEvent;
class TrackerFrames;
namespace VideoImage {
class Vid_Input;
}

// A camera's match-move data as the display edits it.
class TrackerData : public TrackerTracks {
 public:
  // The camera the data belongs to: the display is found by it.
  virtual const Element* Camera() const = 0;
  virtual std::int32_t FirstFrame() const = 0;
  virtual std::int32_t FrameCount() const = 0;
  // 0xAARRGGBB of the overlays.
  virtual std::uint32_t Colour() const = 0;
  // 0 when the track has none of its own.
  virtual std::int32_t TrackPatternSize(std::int32_t track) const = 0;
  virtual std::int32_t TrackSearchSize(std::int32_t track) const = 0;
  // After every edit made here: the camera's views show it.
  virtual void PostChange() = 0;
  // The smoothing options SmoothTrack takes from here on.
  virtual void UseOptions(const TrackerOptions& options) = 0;
  // The tracking job on the footage from frame index `start` over `frames`
  // frames (the templates taken again at their keys first when `prepare`),
  // each frame filtered by `modifier` before it is searched and its progress
  // drawn through `feedback`: the frame index it stopped at, 0 after a whole
  // run, -1 when it could not run.
  virtual std::int32_t TrackFrames(const VideoImage::Vid_FileLocator& source, std::int32_t patternSize,
                                   std::int32_t start, std::int32_t frames, bool prepare,
                                   std::unique_ptr<MatchMovie::Modifier> modifier,
                                   std::unique_ptr<MatchMovie::Feedback> feedback) = 0;
};

class TWDisplayTracker : public TWDisplay {
 public:
  enum Mode : std::int32_t { kEdit = 1, kZoom = 2, kProbe = 3 };

  TWDisplayTracker(const VideoImage::Vid_FileLocator& source, std::unique_ptr<VideoImage::Vid_Input> input,
                   std::unique_ptr<TrackerData> data);
  ~TWDisplayTracker() override;

  bool HitImage(FWPoint local) override;
  bool GetHelpText(FWPoint local, FWString& text) override;
  bool DoMouseDown(FWEvent* event) override;
  bool DoKeyDown(FWEvent* event) override;
  bool DoControl(FWEventHandler* control) override;
  bool DoControlTracking(FWEventHandler* control, FWEvent* phase) override;
  void Draw(FWEvent* event, FWDrawContext* context) override;

  // --- What the buttons, keys and drags do.
  void ZoomBy(std::int32_t steps);
  void PanTo(std::int32_t h, std::int32_t v);
  // Display frame n (1-based) within the trackable frames; false outside.
  bool GoToFrame(std::int32_t frame);
  bool FrameKey(std::uint16_t keyCode, std::uint8_t character);
  void SelectMode(std::int32_t mode);
  void ChannelChoice(std::int32_t command);
  void BackgroundChoice(std::int32_t command);
  void ToggleOverlay(std::int32_t item);
  // Track (button 10008): from frame 1 at once, from a later frame after
  // the user agrees to take the keys' templates again.
  void Track();
  // Draws the job's progress at once (the job runs without the event loop).
  void ShowComposite();
  void Smooth();
  // A press at a window point in edit mode: the track picked there, -1 for
  // none.  Moves follow with MoveSampleTo, the release with EndMove (which marks
  // the frame set by hand and posts the one change).
  std::int32_t BeginMove(FWPoint local);
  void MoveSampleTo(FWPoint local);
  void EndMove();
  // The loupe while a sample is dragged: on with the option or Alt held,
  // at zoom levels of 0 and below; the part of the shown frame it
  // magnifies and where, empty when it is not shown.
  void SetLoupe(bool on) { loupe_ = on; }
  bool LoupeShown(FWRect& source, FWRect& destination) const;
  // Moves the list's top edge, held between 192 and the content bottom - 34.
  void MoveSplitter(std::int32_t top);
  // The idle pass's work, also for tests: readout, data changed elsewhere.
  void IdleShown() override;
  void Readout(FWPoint local);
  bool WindowToImage(FWPoint local, float& x, float& y) const;
  FWPoint ImageToWindow(float x, float y) const;
  // Shows the data again after the camera changed it.
  void Refresh();

  // --- State, for callers and tests.
  TrackerData& Data() { return *data_; }
  const Element* Camera() const { return data_->Camera(); }
  std::int32_t CurrentFrame() const { return frame_; }
  std::int32_t TrackableFrames() const;
  std::int32_t ModeNow() const { return mode_; }
  std::int32_t ZoomLevel() const { return zoom_; }
  FWPoint Pan() const { return FWPoint(std::int16_t(panV_), std::int16_t(panH_)); }
  FWPoint PanLimit() const { return FWPoint(std::int16_t(v_.panLimit), std::int16_t(h_.panLimit)); }
  const FWRect& ImageArea() const { return imageArea_; }
  const FWRect& ListArea() const { return listArea_; }
  const FWRect& SourceRect() const { return sourceRect_; }
  const FWRect& DestinationRect() const { return destinationRect_; }
  const TrackerChannelView& ChannelView() const { return view_; }
  const TrackerFrames& Frames() const { return *frames_; }
  const TrackerTrackList& List() const { return *list_; }
  const TrackerOptions& Options() const { return options_; }
  bool OverlayOn(std::int32_t item) const;
  const FWDynamicString& ReadoutText() const { return readout_; }
  std::int32_t ListTop() const { return listTop_; }

 protected:
  void Relayout() override;

 private:
  void Layout();
  void ComputeImageRects();
  void SetZoomTitle();
  TrackerChannelView ViewNow() const;
  void LoadFrame();
  void FrameChanged();
  void ShowButtons();
  void DrawOverlays(FWDrawContext& context);
  void DrawLoupe(FWDrawContext& context);
  void DrawStrips(FWDrawContext& context);
  void RunPopup(std::int32_t button);
  void PanDrag(FWEvent* event);
  void MoveDrag(FWEvent* event);
  void SplitterDrag(FWEvent* event);
  void ZoomDrag(FWEvent* event);
  void ProbeDrag(FWEvent* event);

  std::unique_ptr<TrackerData> data_;
  std::unique_ptr<TrackerFrames> frames_;
  std::unique_ptr<TrackerTrackList> list_;
  std::int32_t frame_ = 1, mode_ = kEdit;
  TrackerChannelView view_;
  bool useChosen_ = false;
  std::array<float, 4> chosen_{0, 0, 0, 1};
  std::int32_t zoom_ = 0, panH_ = 0, panV_ = 0;
  TrackerAxis h_, v_;
  FWRect buttonStrip_, readoutStrip_, imageArea_, listArea_, jogRect_, sourceRect_, destinationRect_;
  std::int32_t listTop_ = 0;
  FWPoint lastMouse_{-32768, -32768};
  FWDynamicString readout_;
  TrackerOptions options_;
  std::int32_t crossSize_ = 4;
  bool paths_ = true, names_ = true, patterns_ = true, searches_ = true;
  std::int32_t cachedFirst_ = 0, cachedCount_ = 0, cachedTracks_ = 0;
  // The sample being moved: its track, the grab offset in image pixels.
  std::int32_t moving_ = -1;
  // While Track runs: the frames as the job reads them, with its crosses,
  // shown in place of the frame held.
  std::unique_ptr<ImageBuffer> composite_;
  float grabX_ = 0, grabY_ = 0;
  bool loupe_ = false;
  FWPoint dragMouse_{-32768, -32768};
};

// Brings the camera's tracker display to the front; false when none is open.
bool TrackerWindowSelect(const Element* camera);
// Opens a tracker display on the footage for the data; false (no window)
// when the locator names no file or the window cannot be made.
bool TrackerWindowForCamera(const VideoImage::Vid_FileLocator& source, std::unique_ptr<TrackerData> data);
// The camera's display, redrawn; false when none is open.
bool DisplayFindTrackerWindow(const Element* camera);
TWDisplayTracker* FindTrackerWindow(const Element* camera);

// Fills the slot through which the cameras redraw their displays.
void TrackerDisplay_Install();
