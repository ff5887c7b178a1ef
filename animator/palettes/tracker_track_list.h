#pragma once
// The tracker display's track list: one row per track and one cell per
// frame, showing where each track is present (flag bit 0 clear) and where
// its place was set by hand (bit 1), with the current frame's column
// marked.  Clicks switch tracks on and off, mark frames and smooth paths.
// The list reaches the tracks through TrackerTracks, which the display
// binds to the camera's match-move data.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/fw_rect.h"

class FWString;
class ImageBuffer;

constexpr std::uint32_t kTrackAbsent = 1u, kTrackSetByHand = 2u;

class TrackerTracks {
 public:
  virtual ~TrackerTracks() = default;
  virtual std::int32_t TrackCount() const = 0;
  virtual void TrackName(std::int32_t track, FWString& out) const = 0;
  virtual bool TrackActive(std::int32_t track) const = 0;
  virtual void SetTrackActive(std::int32_t track, bool on) = 0;
  // The flag word of a frame (0-based); 0 past the track's frames.
  virtual std::uint32_t TrackFlags(std::int32_t track, std::int32_t frame) const = 0;
  virtual void SetTrackFlags(std::int32_t track, std::int32_t frame, std::uint32_t flags) = 0;
  // With the display's smoothing options.
  virtual void SmoothTrack(std::int32_t track) = 0;
  // The camera's prediction of a frame's sample (0-based, at least 1) from
  // the frames before it.
  virtual void PredictTrack(std::int32_t track, std::int32_t frame) = 0;
  // A frame's sample: x, y (image pixels), a third value and the score.
  virtual void TrackSample(std::int32_t track, std::int32_t frame, float out[4]) const = 0;
  virtual void SetTrackSample(std::int32_t track, std::int32_t frame, const float sample[4]) = 0;
};

// The track a click at an image point picks in a frame: the first active
// one present there whose sample lies within 4 pixels; -1 for none.
std::int32_t TrackerPickTrack(const TrackerTracks& tracks, std::int32_t frame, float x, float y);
// A sample moved by hand while the mouse drags it: its place, a third value
// of 0 and a score of 1.  The release marks the frame set by hand.
void TrackerMoveSample(TrackerTracks& tracks, std::int32_t track, std::int32_t frame, float x, float y);
void TrackerEndMove(TrackerTracks& tracks, std::int32_t track, std::int32_t frame);
// The Smooth button: every active track; the count smoothed.
std::int32_t TrackerSmoothActive(TrackerTracks& tracks);
// ":" on display frame n (1-based): every active track's sample there
// predicted from the frames before; nothing on the first frame.  The count
// predicted.
std::int32_t TrackerPredictActive(TrackerTracks& tracks, std::int32_t frame);
// The runs of consecutive present frames a track's path is drawn through.
std::vector<std::vector<std::int32_t>> TrackerPathRuns(const TrackerTracks& tracks, std::int32_t track,
                                                       std::int32_t frames);

enum TrackerListHit : std::int32_t {
  kTrackerHitNothing = 0,
  kTrackerHitBox = 1,    // the box at a row's left end
  kTrackerHitName = 2,
  kTrackerHitCell = 3,
  kTrackerHitNameEdge = 4,
};

struct TrackerListHitResult {
  TrackerListHit kind = kTrackerHitNothing;
  std::int32_t track = -1;
  std::int32_t frame = -1;  // 0-based
};

class TrackerTrackList {
 public:
  TrackerTrackList(TrackerTracks& tracks, const FWRect& area, std::int32_t frameCount);

  // Rows and columns that fit, cut to the tracks and frames from the first
  // visible ones.
  std::int32_t VisibleRows() const;
  std::int32_t VisibleColumns() const;
  // The scroll bar's range: the tracks that do not fit.
  std::int32_t ScrollRange() const;
  void ScrollToRow(std::int32_t row);
  // Centred, held so that the last frame's column stays at the right edge.
  void SetCurrentColumn(std::int32_t column);
  void SetFrameCount(std::int32_t frames);
  // A new area (its top-left at 0, 0); the image follows its size.
  void Resize(const FWRect& area);
  void SetNameWidth(std::int32_t width);

  TrackerListHitResult HitTest(FWPoint local) const;
  // A click with the modifiers held; true when the tracks changed.
  bool Click(FWPoint local, bool alt, bool shift, bool control);
  // Draws the list into its image.
  void Draw();
  const ImageBuffer* Image() const { return image_.get(); }

  std::int32_t firstRow = 0, firstColumn = 0, currentColumn = 0;
  std::int32_t nameWidth = 100;
  static constexpr std::int32_t kRowHeight = 16, kCellWidth = 16;

 private:
  std::int32_t ColumnsThatFit() const;
  FWRect CellRect(std::int32_t row, std::int32_t column) const;

  TrackerTracks& tracks_;
  FWRect area_;
  std::int32_t frameCount_;
  std::unique_ptr<ImageBuffer> image_;
};
