#pragma once
// A camera's match-move track data in memory: the footage, the range the
// solves use, its pixel aspect, and the track points with one sample and
// one flag word per image.  The project keeps it as the 'mmve' record
// (match_move_record.h); the files convert between the two.
#include <array>
#include <cstdint>
#include <vector>

#include "animator/media/vid_file_locator.h"
#include "base/fw_rect.h"
#include "base/fw_string.h"

struct Element;
namespace Atlas {
class FS_Locator;
}

struct TrackSample {
  float x = 0, y = 0, z = 0, w = 1;
  bool operator==(const TrackSample&) const = default;
};

constexpr std::uint32_t kTrackSampleOff = 1u, kTrackSampleKey = 2u;
// The most frames footage is taken to have (some eleven hours at 25 a
// second): a count read from a file beyond it is refused before points are
// made that long.
constexpr std::int32_t kTrackMostFrames = 1000000;

// The 5- (kind 0) or 7-point (kind 1) quadratic smoothing filter over a
// series, each value from the unsmoothed neighbours; false (nothing
// changed) for another kind or a series shorter than the filter.
bool TrackSmoothSeries(std::vector<float>& values, std::int32_t kind);
// A solve's table of 10 values a frame, each column filtered: kind 0 the
// 3-point average, 1 the 5-point average, 2 and 3 the 5- and 7-point
// quadratic filters; false (nothing changed) with fewer than 4, 6, 6 or 8
// rows or another kind.
bool SolvedTable_Smooth(std::vector<std::array<float, 10>>& table, std::int32_t kind);

class TrackPoint {
 public:
  // A fixed point of n samples (w / 2, h / 2, 0, 1), flag words 0.
  TrackPoint(const FWString& name, std::int32_t n, std::int32_t w, std::int32_t h);
  // The same following the element found by kind and 1-based place.
  TrackPoint(const FWString& name, std::int32_t n, std::int32_t w, std::int32_t h, std::int32_t kind,
             std::int32_t index);

  std::int32_t SampleCount() const { return std::int32_t(samples_.size()); }
  // Keeps the first n; more repeat the last sample with flag word 0.
  void Resize(std::int32_t n);
  // Outside the samples: the default sample, and writes are refused.
  TrackSample GetSample(std::int32_t frame) const;
  bool SetSample(std::int32_t frame, const TrackSample& sample);
  std::uint32_t Flags(std::int32_t frame) const;
  bool SetFlags(std::int32_t frame, std::uint32_t flags);
  // On, and 0 <= x <= width and 0 <= y <= height of the rectangle.
  bool IsUsableAt(std::int32_t frame, const FWRect& bounds) const;
  float ExtrapolateForward(std::int32_t frame);
  float ExtrapolateBackward(std::int32_t frame);
  // Kind 0 or 1 over x and/or y; false when nothing changed.
  bool Smooth(std::int32_t kind, bool x, bool y);

  void GetPosition(float out[4]) const;
  void SetFixedPoint(const float point[4]);
  Element* LinkedElement() const { return positionSource == 1 ? linkedElement : nullptr; }
  void LinkTo(Element* element);
  void UnlinkFrom(const Element* element);
  void ResolveLink();
  void SetName(const FWString& text) { name = text; }

  FWStr<255> name;
  bool selected = true;
  std::int32_t searchRadius = 10;
  std::int32_t templateSize = 0;
  std::int32_t positionSource = 0;
  std::array<float, 4> fixedPoint{0, 0, 0, 1};
  Element* linkedElement = nullptr;
  // While a project is read: the linked element's kind and 1-based place.
  std::int32_t linkKind = 0, linkIndex = 0;
  // The sample the point was made with, for a point grown from none.
  TrackSample madeSample;
  std::vector<TrackSample> samples_;
  std::vector<std::uint32_t> flags_;
};

class TrackData {
 public:
  explicit TrackData(Element* camera = nullptr) : camera(camera) {}

  // Everything but the pixel aspect and the smoothing settings.
  void CopyFrom(const TrackData& source);
  void ClearImages();
  // Nothing when no engine reads the source or it counts more frames than
  // kTrackMostFrames.
  void SetImages(const VideoImage::Vid_FileLocator& source, bool resetRange);
  // The same with the bounds and frame count given (as read from the files).
  void TakeImages(const VideoImage::Vid_FileLocator& source, const FWRect& bounds, std::int32_t frames,
                  bool resetRange);
  void SetPixelAspect(float aspect) { pixelAspect = aspect; }
  float PixelAspect() const { return pixelAspect; }
  void SetPixelAspectPreset(std::int32_t preset);
  std::int32_t PixelAspectPreset() const;
  FWRect SolveBounds() const;
  TrackSample SolveSample(std::int32_t point, std::int32_t frame) const;
  void TrackPointPosition(std::int32_t point, float out[4]) const;
  bool HasImages() const { return !images.Locator().IsEmpty(); }

  Element* camera;
  bool showPoints = true, showNames = true;
  std::int32_t markerSize = 3;
  std::array<std::uint8_t, 4> markerColour{255, 255, 0, 0};  // A, R, G, B
  std::int32_t frameCount = 1;
  std::vector<TrackPoint> trackPoints;
  VideoImage::Vid_FileLocator images;
  FWRect bounds;
  std::int32_t firstFrame = 0, rangeCount = 0;
  float pixelAspect = 1.0f;
  bool smoothOn = false;
  std::int32_t smoothKind = 3, smoothPasses = 5;
  bool twoPointMode = false;
};

// Appends the point tracks of a point-track text file; true when the whole
// file was read.  A failure keeps the points read before it and drops the
// one being read.
bool TrackData_ImportPointTracks(TrackData& data, const Atlas::FS_Locator& file);
bool TrackData_ImportPointTracksFile(TrackData* data, const Atlas::FS_Locator& file);
