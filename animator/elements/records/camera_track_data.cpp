#include "animator/elements/records/camera_track_data.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "animator/media/vid_file_info.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_file_stream.h"
#include "base/math/matrix4.h"
#include "base/token_file.h"

namespace {

constexpr float kAspectPresets[] = {1.0f, 0.9f, 1.066f, 0.909f, 1.212f, 1.092f, 1.456f};

// A smoothing filter: the weights of the first rows (each over the rows
// from the first on; the last rows take them reversed over the last ones)
// and of every middle row, centred on it.
struct Filter {
  std::vector<std::vector<double>> first;
  std::vector<double> middle;
  std::size_t minimum;
};

std::vector<double> Over(std::initializer_list<double> weights, double divisor) {
  std::vector<double> out;
  for (double w : weights) out.push_back(w / divisor);
  return out;
}

const Filter& FilterOfKind(std::int32_t kind) {
  // Kinds 0-3 of the solved tables; the track points' 5- and 7-point
  // quadratic filters are kinds 2 and 3.
  static const Filter kFilters[] = {
      {{Over({5, 2, -1}, 6)}, Over({1, 1, 1}, 3), 4},
      {{Over({6, 4, 2, 0, -2}, 10), Over({4, 3, 2, 1}, 10)}, Over({1, 1, 1, 1, 1}, 5), 6},
      {{Over({207, 12, -18, 12, -3}, 210), Over({12, 162, 72, -48, 12}, 210)}, Over({-18, 72, 102, 72, -18}, 210), 6},
      {{Over({39, 8, -4, -4, 1, 4, -2}, 42), Over({8, 19, 16, 6, -4, -7, 4}, 42), Over({-4, 16, 19, 12, 2, -4, 1}, 42)},
       Over({-4, 6, 12, 14, 12, 6, -4}, 42), 8},
  };
  return kFilters[kind];
}

// Missing values (NaN) replaced by the line through the nearest values
// there on either side, or through the two nearest past an end (a lone
// value held); false when none is there.
bool BridgeGaps(std::vector<float>& values) {
  std::vector<std::size_t> there;
  for (std::size_t i = 0; i < values.size(); ++i)
    if (!std::isnan(values[i])) there.push_back(i);
  if (there.empty()) return false;
  const auto through = [&](std::size_t a, std::size_t b, std::size_t k) {
    const double va = values[a], vb = values[b];
    return float(va + (vb - va) * (double(k) - double(a)) / (double(b) - double(a)));
  };
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (!std::isnan(values[k])) continue;
    const std::size_t j = std::size_t(std::lower_bound(there.begin(), there.end(), k) - there.begin());
    if (there.size() == 1)
      values[k] = values[there[0]];
    else if (j == 0)
      values[k] = through(there[0], there[1], k);
    else if (j == there.size())
      values[k] = through(there[j - 2], there[j - 1], k);
    else
      values[k] = through(there[j - 1], there[j], k);
  }
  return true;
}

// Every value from the unfiltered ones: filtering in place would feed each
// row its already filtered predecessors and skew the result.  A missing
// value stays missing; the filter reads a stand-in bridged from the values
// there, so that it spreads to no neighbour.
void RunFilter(const Filter& f, std::vector<float>& values) {
  std::vector<float> source = values;
  if (!BridgeGaps(source)) return;
  const std::size_t n = values.size(), ends = f.first.size(), half = f.middle.size() / 2;
  for (std::size_t i = 0; i < n; ++i) {
    if (std::isnan(values[i])) continue;
    double sum = 0;
    if (i < ends) {
      const std::vector<double>& w = f.first[i];
      for (std::size_t k = 0; k < w.size(); ++k) sum += w[k] * double(source[k]);
    } else if (i >= n - ends) {
      const std::vector<double>& w = f.first[n - 1 - i];
      for (std::size_t k = 0; k < w.size(); ++k) sum += w[k] * double(source[n - 1 - k]);
    } else {
      for (std::size_t k = 0; k < f.middle.size(); ++k) sum += f.middle[k] * double(source[i - half + k]);
    }
    values[i] = float(sum);
  }
}

}  // namespace

bool TrackSmoothSeries(std::vector<float>& values, std::int32_t kind) {
  if (kind != 0 && kind != 1) return false;
  // The point filters need no more samples than their width.
  const Filter& f = FilterOfKind(kind + 2);
  if (values.size() < f.middle.size()) return false;
  RunFilter(f, values);
  return true;
}

bool SolvedTable_Smooth(std::vector<std::array<float, 10>>& table, std::int32_t kind) {
  if (kind < 0 || kind > 3) return false;
  const Filter& f = FilterOfKind(kind);
  if (table.size() < f.minimum) return false;
  std::vector<float> column(table.size());
  for (std::size_t c = 0; c < 10; ++c) {
    for (std::size_t r = 0; r < table.size(); ++r) column[r] = table[r][c];
    RunFilter(f, column);
    for (std::size_t r = 0; r < table.size(); ++r) table[r][c] = column[r];
  }
  return true;
}

// --- Track points.

TrackPoint::TrackPoint(const FWString& text, std::int32_t n, std::int32_t w, std::int32_t h)
    : name(text), madeSample{float(w) / 2, float(h) / 2, 0, 1} {
  const std::int32_t count = std::max(0, n);
  samples_.assign(std::size_t(count), madeSample);
  flags_.assign(std::size_t(count), 0);
}

TrackPoint::TrackPoint(const FWString& text, std::int32_t n, std::int32_t w, std::int32_t h, std::int32_t kind,
                       std::int32_t index)
    : TrackPoint(text, n, w, h) {
  positionSource = 1;
  linkKind = kind;
  linkIndex = index;
}

void TrackPoint::Resize(std::int32_t n) {
  n = std::max(0, n);
  if (n <= SampleCount()) {
    samples_.resize(std::size_t(n));
    flags_.resize(std::size_t(n));
    return;
  }
  const TrackSample last = samples_.empty() ? madeSample : samples_.back();
  samples_.resize(std::size_t(n), last);
  flags_.resize(std::size_t(n), 0);
}

TrackSample TrackPoint::GetSample(std::int32_t frame) const {
  if (frame < 0 || frame >= SampleCount()) return TrackSample{};
  return samples_[std::size_t(frame)];
}

bool TrackPoint::SetSample(std::int32_t frame, const TrackSample& sample) {
  if (frame < 0 || frame >= SampleCount()) return false;
  samples_[std::size_t(frame)] = sample;
  return true;
}

std::uint32_t TrackPoint::Flags(std::int32_t frame) const {
  return frame >= 0 && frame < std::int32_t(flags_.size()) ? flags_[std::size_t(frame)] : kTrackSampleOff;
}

bool TrackPoint::SetFlags(std::int32_t frame, std::uint32_t flags) {
  if (frame < 0 || frame >= std::int32_t(flags_.size())) return false;
  flags_[std::size_t(frame)] = flags;
  return true;
}

bool TrackPoint::IsUsableAt(std::int32_t frame, const FWRect& rect) const {
  if (frame < 0 || frame >= SampleCount() || (Flags(frame) & kTrackSampleOff)) return false;
  const TrackSample& s = samples_[std::size_t(frame)];
  return s.x >= 0 && s.x <= float(rect.Width()) && s.y >= 0 && s.y <= float(rect.Height());
}

namespace {

float Distance(const TrackSample& a, const TrackSample& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

TrackSample Beyond(const TrackSample& near, const TrackSample& far) {
  return {2 * near.x - far.x, 2 * near.y - far.y, 2 * near.z - far.z, 2 * near.w - far.w};
}

}  // namespace

float TrackPoint::ExtrapolateForward(std::int32_t i) {
  if (i <= 0 || i >= SampleCount()) return 0;
  if (i == 1) {
    samples_[1] = samples_[0];
    return 0;
  }
  samples_[std::size_t(i)] = Beyond(samples_[std::size_t(i - 1)], samples_[std::size_t(i - 2)]);
  return Distance(samples_[std::size_t(i)], samples_[std::size_t(i - 1)]);
}

float TrackPoint::ExtrapolateBackward(std::int32_t i) {
  const std::int32_t n = SampleCount();
  if (i < 0 || i >= n - 1) return 0;
  if (i == n - 2) {
    samples_[std::size_t(i)] = samples_.back();
    return 0;
  }
  samples_[std::size_t(i)] = Beyond(samples_[std::size_t(i + 1)], samples_[std::size_t(i + 2)]);
  return Distance(samples_[std::size_t(i)], samples_[std::size_t(i + 1)]);
}

bool TrackPoint::Smooth(std::int32_t kind, bool x, bool y) {
  if (!x && !y) return false;
  bool changed = false;
  auto run = [&](float TrackSample::*axis) {
    std::vector<float> values(samples_.size());
    for (std::size_t i = 0; i < samples_.size(); ++i) values[i] = samples_[i].*axis;
    if (!TrackSmoothSeries(values, kind)) return;
    for (std::size_t i = 0; i < samples_.size(); ++i) samples_[i].*axis = values[i];
    changed = true;
  };
  if (x) run(&TrackSample::x);
  if (y) run(&TrackSample::y);
  return changed;
}

void TrackPoint::GetPosition(float out[4]) const {
  if (positionSource == 1 && linkedElement) {
    Atlas::Matrix4 m;
    Element_GetWorldPosition(linkedElement, &m);
    out[0] = float(m.m[3][0]), out[1] = float(m.m[3][1]), out[2] = float(m.m[3][2]), out[3] = 1;
    return;
  }
  std::copy(fixedPoint.begin(), fixedPoint.end(), out);
}

void TrackPoint::SetFixedPoint(const float point[4]) { std::copy(point, point + 4, fixedPoint.begin()); }

void TrackPoint::LinkTo(Element* element) {
  positionSource = 1;
  linkedElement = element;
  linkKind = linkIndex = 0;
}

void TrackPoint::UnlinkFrom(const Element* element) {
  if (positionSource != 1 || element != linkedElement) return;
  positionSource = 0;
  linkedElement = nullptr;
  linkKind = linkIndex = 0;
}

void TrackPoint::ResolveLink() {
  if (positionSource != 1 || linkIndex == 0) return;
  linkedElement = Element_NthOfKind(linkKind, linkIndex);
  linkKind = linkIndex = 0;
}

// --- Track data.

void TrackData::CopyFrom(const TrackData& s) {
  showPoints = s.showPoints;
  showNames = s.showNames;
  markerSize = s.markerSize;
  markerColour = s.markerColour;
  frameCount = s.frameCount;
  trackPoints = s.trackPoints;
  images = s.images;
  bounds = s.bounds;
  firstFrame = s.firstFrame;
  rangeCount = s.rangeCount;
  twoPointMode = s.twoPointMode;
}

void TrackData::ClearImages() {
  images = VideoImage::Vid_FileLocator();
  frameCount = 1;
  for (TrackPoint& p : trackPoints) p.Resize(1);
}

void TrackData::SetImages(const VideoImage::Vid_FileLocator& given, bool resetRange) {
  VideoImage::Vid_FileLocator source = given;
  if (source.Kind() == 0 && !source.Locator().IsEmpty()) VideoImage::Vid_SetLocatorKindFromContent(source);
  if (!source.CanRead()) return;
  FWRect read;
  std::int32_t frames = 0;
  if (!VideoImage::Vid_GetFileInfo(source, &read, nullptr, nullptr, nullptr, &frames, nullptr)) return;
  // Every point takes a sample a frame: a count past any shot (a movie's
  // header, a sequence numbered far apart) is refused before it is made.
  if (frames > kTrackMostFrames) return;
  TakeImages(source, read, frames, resetRange);
}

void TrackData::TakeImages(const VideoImage::Vid_FileLocator& source, const FWRect& read, std::int32_t frames,
                           bool resetRange) {
  images = source;
  bounds = read;
  frameCount = std::max(1, frames);
  if (resetRange) {
    firstFrame = 0;
    rangeCount = frameCount;
  } else {
    if (firstFrame >= frameCount) firstFrame = frameCount - 1;
    if (firstFrame + rangeCount - 1 >= frameCount) rangeCount = frameCount - firstFrame;
  }
  for (TrackPoint& p : trackPoints) p.Resize(frameCount);
}

void TrackData::SetPixelAspectPreset(std::int32_t preset) {
  if (preset >= 1 && preset <= 7) pixelAspect = kAspectPresets[preset - 1];
}

std::int32_t TrackData::PixelAspectPreset() const {
  for (std::int32_t i = 0; i < 7; ++i)
    if (std::fabs(kAspectPresets[i] - pixelAspect) < 0.0001f) return i + 1;
  return 0;
}

FWRect TrackData::SolveBounds() const {
  std::int32_t bottom = bounds.Height();
  if (pixelAspect != 1.0f) bottom = std::int32_t(float(bounds.Height()) / pixelAspect);
  return FWRect(0, 0, bounds.Width(), bottom);
}

TrackSample TrackData::SolveSample(std::int32_t point, std::int32_t frame) const {
  if (point < 0 || point >= std::int32_t(trackPoints.size())) return TrackSample{};
  TrackSample s = trackPoints[std::size_t(point)].GetSample(frame);
  if (pixelAspect != 1.0f) s.y /= pixelAspect;
  return s;
}

void TrackData::TrackPointPosition(std::int32_t point, float out[4]) const {
  if (point < 0 || point >= std::int32_t(trackPoints.size())) {
    out[0] = out[1] = out[2] = 0, out[3] = 1;
    return;
  }
  trackPoints[std::size_t(point)].GetPosition(out);
}

// --- The point-track file.

namespace {

struct Sequence {
  std::int32_t width = 0, height = 0, first = 0, step = 1, count = 0;
};

void SkipPast(TokenFile& in, int character) {
  if (in.SkipTo(character) == -1) throw TokenException(TokenException::kTokenMissing, in.Line());
}

void ReadSequence(TokenFile& in, Sequence& sequence) {
  SkipPast(in, '{');
  Sequence s;
  s.width = in.ReadInteger();
  s.height = in.ReadInteger();
  FWStr<255> word;
  if (!in.ReadIdentifier(word)) throw TokenException(TokenException::kTokenMissing, in.Line());
  SkipPast(in, ')');
  if (!in.ReadIdentifier(word)) throw TokenException(TokenException::kTokenMissing, in.Line());
  s.first = in.ReadInteger();
  const std::int32_t last = in.ReadInteger();
  s.step = in.ReadInteger();
  // A step of 0 or less numbers no frames.
  if (s.step <= 0) throw TokenException(TokenException::kNotAnInteger, in.Line());
  // Every point of the block gets this many samples whatever lines follow:
  // a span no footage has is refused before it is allocated.
  const std::int64_t count = std::max<std::int64_t>(0, (std::int64_t(last) - s.first) / s.step);
  if (count > kTrackMostFrames) throw TokenException(TokenException::kNotAnInteger, in.Line());
  s.count = std::int32_t(count);
  SkipPast(in, '}');
  sequence = s;
}

bool IsTagChar(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// The next run of letters and digits, wherever it stands; the character
// that ended it (consumed), -1 at the end of the data.
int ReadTag(TokenFile& in, std::string& tag) {
  int c = in.ReadChar();
  while (c != -1 && !IsTagChar(c)) c = in.ReadChar();
  for (; c != -1 && IsTagChar(c); c = in.ReadChar()) tag.push_back(char(c));
  return c;
}

// Every point gets its sequence's sample count however few lines it has: a
// file of many short blocks over a long sequence is refused once the points
// would hold this many samples (some 160 MB).
constexpr std::int64_t kMostImportedSamples = 8000000;

// Reads one pointTrack block; the point is appended only when it was read.
void ReadPointTrack(TokenFile& in, const Sequence& s, std::vector<TrackPoint>& points, std::int64_t& samples) {
  samples += s.count;
  if (samples > kMostImportedSamples) throw TokenException(TokenException::kTokenMissing, in.Line());
  FWStr<255> name, word;
  if (!in.ReadString(name, '"')) throw TokenException(TokenException::kTokenMissing, in.Line());
  if (!in.ReadWord(word)) throw TokenException(TokenException::kTokenMissing, in.Line());
  SkipPast(in, '{');
  TrackPoint point(name, s.count, s.width, s.height);
  for (std::int32_t i = 0; i < s.count; ++i) point.SetFlags(i, kTrackSampleOff);
  while (in.ReadWord(word)) {
    if (word.Compare(FWStr<255>("}"))) break;
    const std::int32_t frame = in.ParseInteger(word);
    // Samples lie every step frames from the first: frame f is sample
    // (f - first) / step, a distance that can pass the integers.
    if (frame < s.first) break;
    const std::int64_t index = (std::int64_t(frame) - s.first) / s.step;
    if (index >= s.count) break;
    TrackSample sample{float(in.ReadFloat()), 0, 1, 1};
    sample.y = float(in.ReadFloat());
    std::uint32_t flags = 0;
    std::string tag;
    const int end = ReadTag(in, tag);
    if (tag == "kb" || tag == "ke" || tag == "ki" || tag == "ka" || tag == "ks") {
      flags |= kTrackSampleKey;
    } else if (tag == "p") {
      SkipPast(in, '(');
      sample.w = float(in.ReadFloat());
    }
    // The rest of the line, unless the tag ended it.
    if (end != '\n' && end != '\r' && end != -1) in.SkipLine();
    point.SetSample(std::int32_t(index), sample);
    point.SetFlags(std::int32_t(index), flags);
  }
  points.push_back(std::move(point));
}

}  // namespace

bool TrackData_ImportPointTracks(TrackData& data, const Atlas::FS_Locator& file) {
  try {
    Atlas::Strm_FileStream stream(file, Atlas::kStrmRead);
    TokenFile in(stream);
    Sequence sequence;
    std::int64_t samples = 0;
    FWStr<255> word;
    while (in.ReadWord(word)) {
      const std::string w = word.CString();
      if (w == "imageSequence") ReadSequence(in, sequence);
      else if (w == "pointTrack") ReadPointTrack(in, sequence, data.trackPoints, samples);
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool TrackData_ImportPointTracksFile(TrackData* data, const Atlas::FS_Locator& file) {
  return data && !file.IsEmpty() && TrackData_ImportPointTracks(*data, file);
}
