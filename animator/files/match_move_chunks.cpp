/*
 * Stores a camera's match move record as FORM 'mmve' and converts it to and from the TrackData
 * used for tracking. Attached targets are read as a kind and an index only;
 * ResolveMatchMoveTargets turns these into element pointers and needs the elements to exist by
 * then. TrackDataFromRecord copies the record into separate data, and changes made there reach the
 * record through TrackDataToRecord. Selection is not part of a track point, so the functions that
 * write points back restore it from the old targets.
 */
#include "animator/files/match_move_chunks.h"

#include <algorithm>

#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/camera_track_data.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/records/match_move_record.h"
#include "animator/files/chunk_body.h"
#include "animator/files/locator_forms.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

constexpr std::uint32_t kNameField = 256;
constexpr std::uint32_t kPointBytes = 4 * 8 + 4;  // four doubles and a word
constexpr std::uint32_t kFilterVersion = 1;

void WriteU32(Strm_Stream& s, FourCC id, std::uint32_t v) {
  ChunkWriteHeader(s, id, 4);
  Atlas::Strm_Write32(s, v);
}

// The difference is unsigned, so the position must not lie past the end.
std::uint32_t Remaining(Strm_Stream& b) { return b.GetSize() - b.GetPosition(); }

void WriteTarget(Strm_Stream& s, const TrackingTarget& t) {
  const bool attached = t.kind == TrackingTarget::kAttached;
  // A target of another kind is written as an empty chunk, which ReadTarget drops for having fewer
  // than four bytes.
  if (!attached && t.kind != TrackingTarget::kFree) {
    ChunkWriteHeader(s, MakeFourCC("mtar"), 0);
    return;
  }
  // The size is written ahead of the body and must equal what the lines below write. A free target
  // with two points takes 4 + 256 + 8 + 32 + 4 + 72 = 376 bytes, an attached one 384. A field
  // added below has to be added here and in ReadTarget.
  const std::uint32_t size = 4 + kNameField + 8 + (attached ? 8 : 0) + 32 + 4 +
                             std::uint32_t(t.points.size()) * kPointBytes;
  ChunkWriteHeader(s, MakeFourCC("mtar"), size);
  Atlas::Strm_Write32(s, std::uint32_t(t.kind));
  Atlas::Strm_WritePString(s, t.name, kNameField);
  for (std::int32_t v : t.values) Atlas::Strm_Write32(s, std::uint32_t(v));
  if (attached) {
    std::int32_t kind = t.attachedKind, index = t.attachedIndex;
    // A live element gives its present kind and index; the stored pair serves only while the link
    // is unresolved, so such a link survives being saved again.
    if (t.attached) {
      kind = Atlas::ObjectNodeKind(t.attached);
      index = Element_IndexInKind(t.attached);
    }
    Atlas::Strm_Write32(s, std::uint32_t(kind));
    Atlas::Strm_Write32(s, std::uint32_t(index));
  }
  for (double c : t.colour) Atlas::Strm_WriteDouble(s, c);
  Atlas::Strm_Write32(s, std::uint32_t(t.points.size()));
  for (const TrackingPoint& p : t.points) {
    for (float v : p.values) Atlas::Strm_WriteDouble(s, double(v));
    Atlas::Strm_Write32(s, p.word);
  }
}

// Appends the target of one 'mtar' body; a kind other than 1 or 2 reads
// nothing more and makes no target.
void ReadTarget(Strm_Stream& b, MatchMoveRecord& record) {
  if (Remaining(b) < 4) return;
  TrackingTarget t;
  t.kind = std::int32_t(Atlas::Strm_Read32(b));
  if (t.kind != TrackingTarget::kFree && t.kind != TrackingTarget::kAttached) return;
  Atlas::Strm_ReadPString(b, t.name, 255, kNameField);
  for (std::int32_t& v : t.values) v = std::int32_t(Atlas::Strm_Read32(b));
  if (t.kind == TrackingTarget::kAttached) {
    t.attachedKind = std::int32_t(Atlas::Strm_Read32(b));
    t.attachedIndex = std::int32_t(Atlas::Strm_Read32(b));
  }
  for (double& c : t.colour) c = Atlas::Strm_ReadDouble(b);
  // The product is taken in 64 bits because 119304648 points of 36 bytes would wrap to 32 in 32
  // bits and pass the test. What remains is measured after the count is read, so it covers the
  // points alone.
  const std::uint32_t count = Atlas::Strm_Read32(b);
  // The count must fit in what the chunk holds before any point is made.
  if (std::uint64_t(count) * kPointBytes > Remaining(b)) throw Atlas::Strm_FormatErrorX();
  t.points.resize(count);
  for (TrackingPoint& p : t.points) {
    for (float& v : p.values) v = float(Atlas::Strm_ReadDouble(b));
    p.word = Atlas::Strm_Read32(b);
  }
  record.targets.push_back(std::move(t));
}

}  // namespace

// The locator is written twice, as 'file' and 'mmmf', and the rectangle twice within 'mmmr';
// ReadMatchMove takes the first of each. Targets follow as one chunk each, in list order.
void WriteMatchMove(Strm_Stream& s, const MatchMoveRecord& r) {
  FormScope form(s, MakeFourCC("mmve"));
  WriteSequenceLocatorForm(s, MakeFourCC("file"), r.file);
  WriteU32(s, MakeFourCC("mmbl"), (r.booleans[0] ? 1u : 0u) | (r.booleans[1] ? 2u : 0u));
  WriteU32(s, MakeFourCC("mmsz"), std::uint32_t(r.size));
  ChunkWriteHeader(s, MakeFourCC("mmcl"), 4);
  ChunkWriteBytes(s, r.colour.data(), 4);
  WriteU32(s, MakeFourCC("mmtl"), std::uint32_t(r.tl));
  WriteSequenceLocatorForm(s, MakeFourCC("mmmf"), r.file);
  ChunkWriteHeader(s, MakeFourCC("mmmr"), 16);
  ChunkWriteRect(s, r.rect);
  ChunkWriteRect(s, r.rect);
  ChunkWriteHeader(s, MakeFourCC("mmpa"), 4);
  Atlas::Strm_WriteFloat(s, r.pixelAspect);
  ChunkWriteHeader(s, MakeFourCC("mmfs"), 8);
  for (std::int32_t v : r.frames) Atlas::Strm_Write32(s, std::uint32_t(v));
  ChunkWriteHeader(s, MakeFourCC("fltr"), 16);
  Atlas::Strm_Write32(s, kFilterVersion);
  Atlas::Strm_Write32(s, r.filterOn ? 1u : 0u);
  for (std::int32_t v : r.filterValues) Atlas::Strm_Write32(s, std::uint32_t(v));
  for (const TrackingTarget& t : r.targets) WriteTarget(s, t);
  form.Complete();
}

// A field whose chunk is absent keeps the value it had in `r`, and targets are added to those
// already there, so a fresh record is needed for an exact reading. Values are stored before they
// are checked, so after an exception the record may be partly changed.
void ReadMatchMove(Strm_Stream& s, MatchMoveRecord& r, std::uint32_t size) {
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm(MakeFourCC("file"))) {
      ReadSequenceLocatorForm(b, c.size, r.file);
      return;
    }
    if (c.IsForm()) return;  // 'mmmf' repeats 'file'
    switch (c.id) {
      case MakeFourCC("mmbl"): {
        const std::uint32_t bits = Atlas::Strm_Read32(b);
        r.booleans[0] = bits & 1u;
        r.booleans[1] = bits >> 1 & 1u;
        return;
      }
      case MakeFourCC("mmsz"): r.size = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("mmcl"): b.Read(r.colour.data(), 4); return;
      case MakeFourCC("mmtl"):
        // New points are made with this many samples (-1 stands in stored
        // files for no footage).
        r.tl = std::int32_t(Atlas::Strm_Read32(b));
        if (r.tl > kTrackMostFrames) throw Atlas::Strm_FormatErrorX();
        return;
      case MakeFourCC("mmmr"): r.rect = ChunkReadRect(b); return;
      case MakeFourCC("mmpa"):
        // The page takes aspects from 0.1 to 10; the solves divide the
        // footage's height by it.
        r.pixelAspect = Atlas::Strm_ReadFloat(b);
        // The test is negated so that a NaN, which fails both comparisons, is refused as well.
        if (!(r.pixelAspect >= 0.1f && r.pixelAspect <= 10.0f)) throw Atlas::Strm_FormatErrorX();
        return;
      case MakeFourCC("mmfs"):
        // The solve range's first frame and count: sums of the two stay
        // within the integers, and no solve asks for rows no footage has.
        for (std::int32_t& v : r.frames) {
          v = std::int32_t(Atlas::Strm_Read32(b));
          if (v > kTrackMostFrames || v < -kTrackMostFrames) throw Atlas::Strm_FormatErrorX();
        }
        return;
      case MakeFourCC("fltr"):
        // The filter's version is read only to step over it.
        Atlas::Strm_Read32(b);
        // Just the value 1 turns the filter on; any other number reads as off.
        r.filterOn = Atlas::Strm_Read32(b) == 1;
        for (std::int32_t& v : r.filterValues) v = std::int32_t(Atlas::Strm_Read32(b));
        return;
      case MakeFourCC("mtar"): ReadTarget(b, r); return;
      default: return;
    }
  });
}

// Run this once the elements are loaded, since a target may name an element that comes later than
// its camera. Free targets are left alone.
void ResolveMatchMoveTargets() {
  for (Element* e = Element_FirstOfKind(kKindCamera); e; e = Element_NextOfKind(e)) {
    auto* camera = static_cast<CameraElement*>(e);
    if (!camera->matchMove) continue;
    for (TrackingTarget& t : camera->matchMove->targets) {
      if (t.kind != TrackingTarget::kAttached) continue;
      // Stored indices count from 1, so 0 or less means no element. The pointer is replaced
      // whatever it held before.
      t.attached = t.attachedIndex > 0 ? Element_NthOfKind(t.attachedKind, t.attachedIndex) : nullptr;
    }
  }
}

// A resolved link travels as the pointer with kind and index zeroed. An unresolved one keeps its
// pair: kind 3 and index 2 pass through the track point and back unchanged, and can still be
// saved.
TrackPoint TrackPointFromTarget(const TrackingTarget& t) {
  TrackPoint p(t.name, 0, 0, 0);
  p.positionSource = t.kind == TrackingTarget::kAttached ? 1 : 0;
  p.linkedElement = t.attached;
  p.linkKind = t.attached ? 0 : t.attachedKind;
  p.linkIndex = t.attached ? 0 : t.attachedIndex;
  p.templateSize = t.values[0];
  p.searchRadius = t.values[1];
  // The target's four `colour` doubles are the point's fixed position here, and narrowing them to
  // float may round them.
  for (int i = 0; i < 4; ++i) p.fixedPoint[std::size_t(i)] = float(t.colour[i]);
  p.samples_.reserve(t.points.size());
  p.flags_.reserve(t.points.size());
  for (const TrackingPoint& point : t.points) {
    p.samples_.push_back(TrackSample{point.values[0], point.values[1], point.values[2], point.values[3]});
    p.flags_.push_back(point.word);
  }
  return p;
}

// The reverse of TrackPointFromTarget, except that a position source other than 1 gives a free
// target and `selected` keeps its default.
TrackingTarget TargetFromTrackPoint(const TrackPoint& p) {
  TrackingTarget t;
  t.kind = p.positionSource == 1 ? TrackingTarget::kAttached : TrackingTarget::kFree;
  t.name = p.name;
  t.values[0] = p.templateSize;
  t.values[1] = p.searchRadius;
  t.attached = p.linkedElement;
  t.attachedKind = p.linkKind;
  t.attachedIndex = p.linkIndex;
  for (int i = 0; i < 4; ++i) t.colour[i] = double(p.fixedPoint[std::size_t(i)]);
  t.points.resize(p.samples_.size());
  for (std::size_t i = 0; i < p.samples_.size(); ++i) {
    const TrackSample& s = p.samples_[i];
    t.points[i].values[0] = s.x, t.points[i].values[1] = s.y, t.points[i].values[2] = s.z, t.points[i].values[3] = s.w;
    // Flags may be fewer than samples; a sample without one gets 0.
    t.points[i].word = i < p.flags_.size() ? p.flags_[i] : 0;
  }
  return t;
}

// The whole target is replaced, so the selection has to be saved first.
void TargetTakeTrackPoint(TrackingTarget& target, const TrackPoint& point) {
  const bool selected = target.selected;
  target = TargetFromTrackPoint(point);
  target.selected = selected;
}

// Existing track points are discarded, and the new ones follow target order, which
// TrackDataToRecord relies on to match selections by position.
void TrackDataFromRecord(const MatchMoveRecord& r, TrackData& d) {
  d.images = r.file;
  d.showPoints = r.booleans[0];
  d.showNames = r.booleans[1];
  d.markerSize = r.size;
  d.markerColour = r.colour;
  d.frameCount = r.tl;
  d.bounds = r.rect;
  d.pixelAspect = r.pixelAspect;
  d.firstFrame = r.frames[0];
  d.rangeCount = r.frames[1];
  d.smoothOn = r.filterOn;
  d.twoPointMode = r.twoPointMode;
  d.smoothKind = r.filterValues[0];
  d.smoothPasses = r.filterValues[1];
  d.trackPoints.clear();
  for (const TrackingTarget& t : r.targets) d.trackPoints.push_back(TrackPointFromTarget(t));
}

void TrackDataToRecord(const TrackData& d, MatchMoveRecord& r) {
  r.file = d.images;
  r.booleans[0] = d.showPoints;
  r.booleans[1] = d.showNames;
  r.size = d.markerSize;
  r.colour = d.markerColour;
  r.tl = d.frameCount;
  r.rect = d.bounds;
  r.pixelAspect = d.pixelAspect;
  r.frames[0] = d.firstFrame;
  r.frames[1] = d.rangeCount;
  r.filterOn = d.smoothOn;
  r.twoPointMode = d.twoPointMode;
  r.filterValues[0] = d.smoothKind;
  r.filterValues[1] = d.smoothPasses;
  // The points keep their places (an import appends): so do their selections.
  std::vector<TrackingTarget> before = std::move(r.targets);
  // A moved-from vector is valid but not certain to be empty.
  r.targets.clear();
  for (const TrackPoint& p : d.trackPoints) r.targets.push_back(TargetFromTrackPoint(p));
  // With three old targets and five points, the first three take their old selection and the two
  // appended ones keep the default; the smaller size also covers a shortened list.
  for (std::size_t i = 0; i < std::min(before.size(), r.targets.size()); ++i) r.targets[i].selected = before[i].selected;
}
