/*
 * Keeps a colour ramp and a curve as arrays of keys, evaluates both at a position, edits their
 * keys and moves them through streams. The shared helpers store keys in blocks of 24, so an array
 * is replaced when a count crosses a block boundary and pointers into it don't survive a resize.
 * Evaluation and insertion rely on keys sorted by position. CStream reading reports failure by a
 * bool, while the serial and project forms share item templates that throw. All of them read into
 * scratch storage first and change the record at the end.
 */
#include "base/gradient_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

#include "base/custom_streams.h"
#include "base/files/serial_stream.h"
#include "base/files/strm_stream.h"

namespace {

// Rounds up to whole blocks: 0 gives 0, 24 gives 1 and 25 gives 2. The sum is made in 64 bits, so
// a count near the 32-bit limit can't overflow.
std::int64_t Blocks(std::int32_t n) { return (std::int64_t(std::max(n, 0)) + kCustomDataBlock - 1) / kCustomDataBlock; }

// Replaces the array when the block count changes, keeping the first keys.
template <class Key>
bool Resize(Key*& keys, std::int32_t& count, std::int32_t n) {
  // A count that stays within its block only changes the number, so going from 5 to 6 keys
  // allocates nothing. A null array is always allocated, whatever the counts say.
  if (!keys || Blocks(n) != Blocks(count)) {
    // The trailing parentheses zero the new keys, so slots past the copied ones start at 0. On
    // failure the old array and count are still untouched.
    Key* fresh = new (std::nothrow) Key[std::size_t(Blocks(n)) * kCustomDataBlock]();
    if (!fresh) return false;
    if (keys) std::copy(keys, keys + std::min(count, n), fresh);
    delete[] keys;
    keys = fresh;
  }
  count = n;
  return true;
}

// The null pointer makes the next Resize allocate, even if the block counts should match.
template <class Key>
void Discard(Key*& keys, std::int32_t& count) {
  delete[] keys;
  keys = nullptr;
  count = 0;
}

// The lower limit is applied last and wins: 30 with a maximum of 24 gives 24, but 5 with a maximum
// of 1 gives 2.
std::int32_t NewCount(std::int32_t n, std::int32_t maximum) { return std::max(2, std::min(n, maximum)); }

void WriteU32(CStream& s, std::uint32_t v) { s.WriteValue(v); }
void WriteF32(CStream& s, float v) { s.WriteValue(v); }
std::uint32_t ReadU32(CStream& s) {
  // Starts at 0 so that a read that stores nothing returns 0 and not an undefined value.
  std::uint32_t v = 0;
  s.ReadValue(&v);
  return v;
}
float ReadF32(CStream& s) {
  float v = 0;
  s.ReadValue(&v);
  return v;
}

// The stored key count, limited as a count change limits it, when the
// stream holds that many keys; -1 otherwise.
std::int32_t KeysToRead(CStream& s, std::int32_t stored, std::int32_t maximum, std::int32_t keyBytes) {
  // The stored count and the maximum both come from the stream, so the size test is what keeps a
  // huge count from asking for a huge array. The product is 64 bits wide because the count times
  // 24 can pass 32 bits.
  const std::int32_t n = NewCount(stored, maximum);
  if (s.Error() != 0 || s.GetSize() < std::int64_t(n) * keyBytes) return -1;
  return n;
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

// ---------------------------------------------------------------- gradient

GradientData::GradientData() { Reset(); }
GradientData::~GradientData() { delete[] keys; }

bool GradientData::IsKnown() const { return tag == kTag && version == 1; }
bool GradientData::IsValid() const { return IsKnown() && count >= 2 && maximum >= count && keys; }

// Opaque black at 0 to opaque white at 1, alpha being the first component. The maximum,
// smoothness, intensity and reserved words stay as they are.
bool GradientData::Reset() {
  if (!Resize(keys, count, 2)) return false;
  keys[0] = GradientKey{0, {1, 0, 0, 0}, 0};
  keys[1] = GradientKey{1, {1, 1, 1, 1}, 0};
  return true;
}

bool GradientData::SetCount(std::int32_t n) { return Resize(keys, count, NewCount(n, maximum)); }

// Takes a weighted mean of the keys near x, where a key's weight falls from 1 at its position to 0
// at a distance of f times the gap to its neighbour. With keys at 0 and 1, smoothness 1 and x =
// 0.25, the weights are 0.84375 and 0.15625.
void GradientData::Evaluate(float x, float out[4]) const {
  float mean[4] = {0, 0, 0, 0};
  float total = 0;
  // Smoothness 0 still gives 0.52, just over half the gap, so the reaches of two neighbours
  // overlap in the middle and no x between them is left without a key. At x = 0.25 between keys at
  // 0 and 1 the second key is then out of reach, and the first one's colour is returned pure.
  const float f = smoothness < 1 ? 0.52f + 0.48f * smoothness : smoothness;
  for (std::int32_t k = 0; k < count; ++k) {
    const float d = x - keys[k].position;
    float w = 1;
    // Written so that a position that is not a number (a plug-in's key)
    // counts as an end key and never reaches past the array.
    if (!((k == 0 && !(d > 0)) || (k == count - 1 && !(d < 0)))) {
      // The gap is taken on the side of the key where x lies. The test above has already sent the
      // first key's left side and the last key's right side to weight 1, so k + 1 and k - 1 stay
      // inside the array.
      float span = d >= 0 ? keys[k + 1].position - keys[k].position : keys[k].position - keys[k - 1].position;
      const float a = std::max(std::fabs(d), 0.001f);
      span *= f;
      // Negated so that a distance that is not a number also skips the key. Two keys at the same
      // position give a span of 0 and are skipped on that side too.
      if (!(a < span)) continue;
      // The floor keeps the weight above 0, so the division below never has a zero divisor.
      const float t = std::max(1 - a / span, 0.001f);
      w = t * t * (3 - 2 * t);
    }
    // A running mean: after each key it equals the weighted sum so far divided by the weights so
    // far, so no division is needed at the end.
    for (int c = 0; c < 4; ++c) mean[c] = (mean[c] * total + keys[k].component[c] * w) / (total + w);
    total += w;
  }
  out[0] = Clamp01(mean[0]);
  // Intensity scales the three colours but not alpha, and clamping comes after scaling.
  for (int c = 1; c < 4; ++c) out[c] = Clamp01(mean[c] * intensity);
}

// Runs Write on a stream of its own and takes the position reached, so the size follows any change
// to Write. Two keys give 56 + 2 * 24 = 104 bytes.
std::int32_t GradientData::GetStreamSize() const {
  CStream counter;
  Write(counter);
  return counter.GetPos();
}

// The order of the items is the format: Read must take them in the same order, and WriteItems
// repeats it for the other two forms.
void GradientData::Write(CStream& s) const {
  WriteU32(s, tag);
  WriteU32(s, version);
  WriteF32(s, smoothness);
  WriteF32(s, intensity);
  WriteU32(s, std::uint32_t(maximum));
  for (std::uint32_t r : reserved) WriteU32(s, r);
  WriteU32(s, std::uint32_t(count));
  for (std::int32_t k = 0; k < count; ++k) {
    WriteF32(s, keys[k].position);
    for (float c : keys[k].component) WriteF32(s, c);
    WriteU32(s, keys[k].flags);
  }
}

bool GradientData::Read(CStream& s) {
  // Into a scratch record: a failed read must leave this one usable.
  GradientData read;
  // Drops the constructor's two default keys, so SetCount below allocates a fresh zeroed array for
  // the stored keys.
  Discard(read.keys, read.count);
  if (ReadU32(s) != kTag || s.Error() != 0) return false;
  if (ReadU32(s) != 1 || s.Error() != 0) return false;
  read.smoothness = ReadF32(s);
  read.intensity = ReadF32(s);
  read.maximum = std::int32_t(ReadU32(s));
  for (std::uint32_t& r : read.reserved) r = ReadU32(s);
  const std::int32_t n = KeysToRead(s, std::int32_t(ReadU32(s)), read.maximum, kKeyBytes);
  if (n < 0 || !read.SetCount(n) || read.count != n) return false;
  for (std::int32_t k = 0; k < n; ++k) {
    read.keys[k].position = ReadF32(s);
    for (float& c : read.keys[k].component) c = ReadF32(s);
    read.keys[k].flags = ReadU32(s);
  }
  // One check covers all the key reads above, which relies on the stream keeping its error once
  // set.
  if (s.Error() != 0) return false;
  // The scratch record now owns the old key array and frees it when it goes out of scope.
  Swap(read);
  return true;
}

// Exchanges every field, the ownership of the key arrays included. A new field has to be added
// here and in CopyFrom, or it is lost when a record is read or copied.
void GradientData::Swap(GradientData& o) {
  std::swap(tag, o.tag);
  std::swap(version, o.version);
  std::swap(maximum, o.maximum);
  std::swap(smoothness, o.smoothness);
  std::swap(intensity, o.intensity);
  std::swap(reserved, o.reserved);
  std::swap(count, o.count);
  std::swap(keys, o.keys);
}

namespace {

// The stored items in the order of every form; `u32` and `f32` take the
// next item and throw when the stream ends.
template <class U32, class F32>
void WriteItems(const GradientData& d, U32 u32, F32 f32) {
  u32(d.tag);
  u32(d.version);
  f32(d.smoothness);
  f32(d.intensity);
  u32(std::uint32_t(d.maximum));
  for (std::uint32_t r : d.reserved) u32(r);
  u32(std::uint32_t(d.count));
  for (std::int32_t k = 0; k < d.count; ++k) {
    f32(d.keys[k].position);
    for (float c : d.keys[k].component) f32(c);
    u32(d.keys[k].flags);
  }
}

// Reads whole before the record changes; keys are gathered as the stream
// yields them, so a count read from the stream allocates nothing ahead.
template <class U32, class F32>
void ReadItems(GradientData& read, U32 u32, F32 f32) {
  read.tag = u32();
  read.version = u32();
  read.smoothness = f32();
  read.intensity = f32();
  // Raises a stored maximum below 2 to 2, so the n worked out below never exceeds the maximum.
  read.SetCapacity(std::int32_t(u32()));
  for (std::uint32_t& r : read.reserved) r = u32();
  // Every stored key is read, also those past the room, so that what follows
  // the record is read from its start; a count below two no writer stores.
  const std::int32_t stored = std::int32_t(u32());
  if (stored < 2) throw FWReadFailedException();
  const std::int32_t n = NewCount(stored, read.maximum);
  std::vector<GradientKey> keys;
  for (std::int32_t k = 0; k < stored; ++k) {
    GradientKey key;
    key.position = f32();
    for (float& c : key.component) c = f32();
    key.flags = u32();
    // With 30 stored keys and a maximum of 24, all 30 are read and the first 24 kept.
    if (k < n) keys.push_back(key);
  }
  if (!read.SetCount(n)) throw std::bad_alloc();
  std::copy(keys.begin(), keys.end(), read.keys);
}

}  // namespace

void GradientData::WriteTo(SerialStream& s) const {
  WriteItems(*this, [&](std::uint32_t v) { s.WriteInt32(std::int32_t(v)); }, [&](float v) { s.WriteFloat(v); });
}

// When ReadItems throws, Swap is not reached and the scratch record frees what it had gathered.
void GradientData::ReadFrom(SerialStream& s) {
  GradientData read;
  ReadItems(read, [&] { return std::uint32_t(s.ReadInt32()); }, [&] { return s.ReadFloat(); });
  Swap(read);
}

void GradientData::WriteStrm(Atlas::Strm_Stream& s) const {
  WriteItems(*this, [&](std::uint32_t v) { Atlas::Strm_Write32(s, v); }, [&](float v) { Atlas::Strm_WriteFloat(s, v); });
}

void GradientData::ReadStrm(Atlas::Strm_Stream& s) {
  GradientData read;
  ReadItems(read, [&] { return Atlas::Strm_Read32(s); }, [&] { return Atlas::Strm_ReadFloat(s); });
  Swap(read);
}

bool GradientData::ResizeClamped(std::int32_t n) {
  n = std::max(2, std::min(n, maximum));
  return n == count || SetCount(n);
}

// A key exactly at x counts as found, so a new key goes in front of its equals: for positions 0.2,
// 0.5, 0.5 and x = 0.5 the result is 1.
std::int32_t GradientData::FindInsertIndex(float x) const {
  for (std::int32_t i = 0; i < count; ++i)
    if (keys[i].position >= x) return i;
  return count;
}

void GradientData::SetKeyFlags(std::uint32_t mask, bool on) {
  for (std::int32_t i = 0; i < count; ++i) keys[i].flags = on ? keys[i].flags | mask : keys[i].flags & ~mask;
}

void GradientData::SetKeyColor(std::int32_t index, const float color[4]) {
  if (index < 0 || index >= count) return;
  std::copy(color, color + 4, keys[index].component);
}

bool GradientData::InsertSlot(std::int32_t index) {
  const std::int32_t old = count;
  // Resize stands last because it already changes the count; the tests before it must have passed
  // by then. It may also replace the array, so the pointers below are taken afterwards.
  if (old >= maximum || index < 0 || index > old || !Resize(keys, count, old + 1)) return false;
  // Copies from the end because the ranges overlap; a forward copy would overwrite keys before
  // they were moved.
  std::copy_backward(keys + index, keys + old, keys + old + 1);
  return true;
}

bool GradientData::InsertKey(float x, std::int32_t* index) {
  if (count >= maximum) return false;
  x = Clamp01(x);
  const std::int32_t at = FindInsertIndex(x);
  // The colour is worked out before the slot opens, since the slot would add a stray key to the
  // mean.
  GradientKey key{x, {}, 0};
  Evaluate(x, key.component);
  if (!InsertSlot(at)) return false;
  keys[at] = key;
  if (index) *index = at;
  return true;
}

bool GradientData::DeleteKey(std::int32_t index) {
  if (count < 3 || index < 0 || index >= count) return false;
  std::copy(keys + index + 1, keys + count, keys + index);
  return Resize(keys, count, count - 1);
}

// Marks the tracked key with a flag bit, since its index is worthless once the keys are sorted,
// and finds it again by that bit. The early exits call untrack so that the mark doesn't stay
// behind.
bool GradientData::MoveSelectedKeys(float delta, std::int32_t* tracked) {
  const bool tracking = tracked && *tracked >= 0 && *tracked < count;
  if (tracking) keys[*tracked].flags |= kGradientTracking;
  std::int32_t first = -1, last = -1;
  for (std::int32_t i = 0; i < count; ++i)
    if (keys[i].flags & kGradientSelected) {
      if (first < 0) first = i;
      last = i;
    }
  auto untrack = [&] {
    if (tracking) keys[*tracked].flags &= ~kGradientTracking;
  };
  if (first < 0) {
    untrack();
    return false;
  }
  // One limit holds for the whole selection, so the selected keys keep their distances. With keys
  // selected at 0.3 and 0.8, a delta of 0.5 is cut to 0.2 and they land at 0.5 and 1. Taking the
  // last or first selected key as the outermost relies on sorted keys.
  if (delta > 0) delta = std::min(delta, 1 - keys[last].position);
  else delta = std::max(delta, -keys[first].position);
  if (delta == 0) {
    untrack();
    return false;
  }
  for (std::int32_t i = 0; i < count; ++i)
    if (keys[i].flags & kGradientSelected) keys[i].position += delta;
  // Swaps whole keys, so colours and flags travel with the positions.
  for (std::int32_t i = 0; i + 1 < count; ++i)
    for (std::int32_t j = i + 1; j < count; ++j)
      if (keys[j].position < keys[i].position) std::swap(keys[i], keys[j]);
  // For keys at 0.2, 0.5 and 0.9, moving the tracked first one by 0.4 puts it at 0.6, and its
  // index goes from 0 to 1.
  if (tracking)
    for (std::int32_t i = 0; i < count; ++i)
      if (keys[i].flags & kGradientTracking) {
        keys[i].flags &= ~kGradientTracking;
        *tracked = i;
        break;
      }
  return true;
}

bool GradientData::CopyFrom(const GradientData& other) {
  if (&other == this) return true;
  const std::int32_t n = std::max(2, std::min(other.count, other.maximum));
  // Allocated before any field changes, and in whole blocks as Resize does it, because Resize
  // judges the room by the count alone.
  GradientKey* fresh = new (std::nothrow) GradientKey[std::size_t(Blocks(n)) * kCustomDataBlock]();
  if (!fresh) return false;
  if (other.keys) std::copy(other.keys, other.keys + std::min(n, other.count), fresh);
  delete[] keys;
  tag = other.tag;
  version = other.version;
  maximum = other.maximum;
  smoothness = other.smoothness;
  intensity = other.intensity;
  std::copy(std::begin(other.reserved), std::end(other.reserved), reserved);
  keys = fresh;
  count = n;
  return true;
}

// ---------------------------------------------------------------- graph

namespace {
// The least distance in x kept between moved points, and the width below which a segment is
// treated as too narrow to divide by.
constexpr float kMinGap = 0.001f;
}

GraphData::GraphData() { Reset(); }
GraphData::~GraphData() { delete[] points; }

bool GraphData::IsKnown() const { return tag == kTag && version == 1; }
bool GraphData::IsValid() const { return IsKnown() && count >= 2 && capacity >= count && points; }

bool GraphData::Reset() {
  if (!SetCount(2)) return false;
  points[0] = GraphKey{0, 0, 0};
  points[1] = GraphKey{1, 1, 0};
  return true;
}

void GraphData::SetKind(std::int32_t n) { kind = std::clamp(n, 0, 2); }

// Leaves the x of the end points alone, unlike SetCount, so inserting, deleting and reading can
// use it without disturbing stored positions.
bool GraphData::Resize(std::int32_t n) {
  if (n <= 0) {
    Discard(points, count);
    return true;
  }
  // The leading colons are needed because the member of the same name hides the shared template.
  return ::Resize(points, count, n);
}

bool GraphData::SetCount(std::int32_t n) {
  if (!Resize(n)) return false;
  if (count > 0) {
    // Only x is pinned: cutting points at 0, 0.5 and 1 down to two moves the second from 0.5 to 1
    // and keeps its y.
    points[0].x = 0;
    points[count - 1].x = 1;
  }
  return true;
}

bool GraphData::ResizeClamped(std::int32_t n) {
  n = std::max(2, std::min(n, capacity));
  // An unchanged count returns before SetCount, so the end points' x is not rewritten then.
  return n == count || SetCount(n);
}

std::int32_t GraphData::FindInsertIndex(float x) const {
  for (std::int32_t i = 0; i < count; ++i)
    if (points[i].x >= x) return i;
  return count;
}

void GraphData::SetPointFlags(std::uint32_t mask, bool on) {
  for (std::int32_t i = 0; i < count; ++i) points[i].flags = on ? points[i].flags | mask : points[i].flags & ~mask;
}

bool GraphData::InsertSlot(std::int32_t index) {
  const std::int32_t old = count;
  if (old >= capacity || index < 0 || index > old || !Resize(old + 1)) return false;
  std::copy_backward(points + index, points + old, points + old + 1);
  // The slot still holds a copy of the point that was moved up, so it is cleared. Its x of 0
  // breaks the sorted order until the caller fills it in.
  points[index] = GraphKey{0, 0, 0};
  return true;
}

bool GraphData::AddPoint(float x, std::int32_t* index) {
  if (count >= capacity) return false;
  const std::int32_t i = FindInsertIndex(x);
  // Also guarantees that points i - 1 and i both exist, as SegmentValue needs.
  if (i == 0 || i == count) return false;
  // Taken before InsertSlot, which moves the segment's right end to i + 1.
  const float y = SegmentValue(x, i);
  if (!InsertSlot(i)) return false;
  points[i] = GraphKey{x, y, 0};
  if (index) *index = i;
  return true;
}

bool GraphData::DeletePoint(std::int32_t index) {
  if (count < 3 || index <= 0 || index >= count - 1) return false;
  std::copy(points + index + 1, points + count, points + index);
  // Shrinking keeps the array when there is no memory for a smaller one.
  if (!Resize(count - 1)) --count;
  return true;
}

// Unlike the gradient's keys, each point is limited on its own, so a selection can be squeezed
// together at a border. The end points can move up and down but not sideways, as both x loops
// leave them out.
bool GraphData::MoveSelected(float dx, float dy) {
  bool changed = false;
  auto movable = [](const GraphKey& p, std::uint32_t lock) { return (p.flags & kGraphSelected) && !(p.flags & lock); };
  if (dy != 0)
    for (std::int32_t i = 0; i < count; ++i) {
      GraphKey& p = points[i];
      if (!movable(p, kGraphYLocked)) continue;
      const float y = Clamp01(p.y + dy);
      changed |= y != p.y;
      p.y = y;
    }
  if (dx < 0) {
    // Goes left to right so that each point is held against a neighbour that has already moved.
    // Points at 0.3 and 0.4 moved by -0.5 end at 0.001 and 0.002.
    for (std::int32_t i = 1; i < count - 1; ++i) {
      GraphKey& p = points[i];
      if (!movable(p, kGraphXLocked)) continue;
      const float x = std::max(points[i - 1].x + kMinGap, std::min(p.x + dx, 1.0f));
      changed |= x != p.x;
      p.x = x;
    }
  } else if (dx > 0) {
    // Right to left for the same reason: points at 0.3 and 0.4 moved by 0.7 end at 0.998 and 0.999
    // when the last point is at 1.
    for (std::int32_t i = count - 2; i >= 1; --i) {
      GraphKey& p = points[i];
      if (!movable(p, kGraphXLocked)) continue;
      float x = std::min(points[i + 1].x - kMinGap, p.x + dx);
      if (p.x + dx < 0) x = 0;
      changed |= x != p.x;
      p.x = x;
    }
  }
  return changed;
}

// Here i is the right end of the segment and must lie in 1..count - 1. Between (0.2, 0) and (0.6,
// 1), x = 0.3 is a quarter of the way, which gives 0.25 for kind 0 and 0.15625 for kind 1.
float GraphData::SegmentValue(float x, std::int32_t i) const {
  const GraphKey& a = points[i - 1];
  const GraphKey& b = points[i];
  const float d1 = x - a.x, d2 = b.x - x, e = d1 + d2;
  switch (kind) {
    case 0:
      if (e < kMinGap) return (a.y + b.y) / 2;
      return (b.y * d1 + a.y * d2) / e;
    case 1: {
      if (e < kMinGap) return (a.y + b.y) / 2;
      const float f = d1 / e, g = (3 - 2 * f) * f * f;
      return b.y * g + a.y * (1 - g);
    }
    case 2: return SplineValue(x, i);
    // The read functions store the kind as they find it, without SetKind's limits, so other values
    // can arrive here.
    default: return (a.y + b.y) / 2;
  }
}

float GraphData::SegmentSlope(std::int32_t i) const {
  if (i == 0) i = 1;
  const GraphKey& a = points[i - 1];
  const GraphKey& b = points[i];
  float dx = b.x - a.x;
  // Bounds the slope of a very narrow segment while keeping its sign: a rise of 0.5 over 0.0005
  // gives 500, not 1000.
  if (std::fabs(dx) < kMinGap) dx = dx < 0 ? -kMinGap : kMinGap;
  return (b.y - a.y) / dx;
}

// An inner point takes the mean slope of the segments on its two sides; an end point has only one
// and takes that.
float GraphData::PointSlope(std::int32_t i) const {
  if (i <= 0) return SegmentSlope(1);
  if (i >= count - 1) return SegmentSlope(count - 1);
  return (SegmentSlope(i) + SegmentSlope(i + 1)) / 2;
}

float GraphData::SplineValue(float x, std::int32_t i) const {
  const GraphKey& a = points[i - 1];
  const GraphKey& b = points[i];
  if (x == a.x) return a.y;
  if (x == b.x) return b.y;
  if (b.x - a.x < kMinGap) return (a.y + b.y) / 2;
  const float t = (x - a.x) / (b.x - a.x), g = (3 - 2 * t) * t * t;
  // Two tangents, one through each end point, blended from the left one to the right one. For
  // points (0, 0), (0.5, 1), (1, 0) and x = 0.25, the left gives 0.5, the right 1, and the blend
  // 0.75.
  const float l = a.y + PointSlope(i - 1) * (x - a.x), r = b.y - PointSlope(i) * (b.x - x);
  // The tangents can leave the unit square, hence the clamp.
  return Clamp01(l * (1 - g) + r * g);
}

float GraphData::Evaluate(float x) const {
  if (count < 2) return 0;
  const std::int32_t i = FindInsertIndex(x);
  if (i > 0 && i < count) return SegmentValue(x, i);
  const bool first = i == 0;
  const float y = points[first ? 0 : count - 1].y;
  if (kind == 1) return y;
  // Linear and spline curves go on in a straight line past their ends, without a clamp: the
  // default points give 1.5 at x = 1.5. The fixed 0 and 1 stand for the end points' x, which
  // SetCount pins there.
  return SegmentSlope(first ? 1 : count - 1) * (x - (first ? 0.0f : 1.0f)) + y;
}

// Copies the curve function too, which Read leaves alone.
bool GraphData::CopyFrom(const GraphData& other) {
  if (&other == this) return true;
  const std::int32_t n = std::max(2, std::min(other.count, other.capacity));
  GraphKey* fresh = new (std::nothrow) GraphKey[std::size_t(Blocks(n)) * kCustomDataBlock]();
  if (!fresh) return false;
  std::copy(other.points, other.points + std::min(n, other.count), fresh);
  delete[] points;
  tag = other.tag;
  version = other.version;
  kind = other.kind;
  capacity = other.capacity;
  std::copy(std::begin(other.reserved), std::end(other.reserved), reserved);
  curveFunction = other.curveFunction;
  points = fresh;
  count = n;
  return true;
}

std::int32_t GraphData::GetStreamSize() const {
  CStream counter;
  Write(counter);
  return counter.GetPos();
}

// Thirteen header items of 4 bytes and 12 bytes a point, so two points take 76 bytes.
void GraphData::Write(CStream& s) const {
  WriteU32(s, tag);
  WriteU32(s, version);
  WriteU32(s, std::uint32_t(kind));
  WriteU32(s, std::uint32_t(capacity));
  for (std::uint32_t r : reserved) WriteU32(s, r);
  WriteU32(s, std::uint32_t(count));
  for (std::int32_t k = 0; k < count; ++k) {
    WriteF32(s, points[k].x);
    WriteF32(s, points[k].y);
    WriteU32(s, points[k].flags);
  }
}

bool GraphData::Read(CStream& s) {
  // Into a scratch record: a failed read must leave this one usable.
  GraphData read;
  Discard(read.points, read.count);
  if (ReadU32(s) != kTag || s.Error() != 0) return false;
  if (ReadU32(s) != 1 || s.Error() != 0) return false;
  read.kind = std::int32_t(ReadU32(s));
  read.capacity = std::int32_t(ReadU32(s));
  for (std::uint32_t& r : read.reserved) r = ReadU32(s);
  const std::int32_t n = KeysToRead(s, std::int32_t(ReadU32(s)), read.capacity, kKeyBytes);
  // SetCount pins the x of the end points, and the loop below then overwrites it with the stored
  // values.
  if (n < 0 || !read.SetCount(n)) return false;
  for (std::int32_t k = 0; k < n; ++k) {
    read.points[k].x = ReadF32(s);
    read.points[k].y = ReadF32(s);
    read.points[k].flags = ReadU32(s);
  }
  if (s.Error() != 0) return false;
  // The curve function is the owner's, never stored.
  std::swap(kind, read.kind);
  std::swap(capacity, read.capacity);
  std::swap(reserved, read.reserved);
  std::swap(count, read.count);
  std::swap(points, read.points);
  return true;
}

namespace {

template <class U32, class F32>
void WriteGraphItems(const GraphData& d, U32 u32, F32 f32) {
  // Writes the constants and not the record's own tag and version, unlike the gradient's form.
  u32(GraphData::kTag);
  u32(1);
  u32(std::uint32_t(d.kind));
  u32(std::uint32_t(d.capacity));
  for (std::uint32_t r : d.reserved) u32(r);
  u32(std::uint32_t(d.count));
  for (std::int32_t k = 0; k < d.count; ++k) {
    f32(d.points[k].x);
    f32(d.points[k].y);
    u32(d.points[k].flags);
  }
}

}  // namespace

void GraphData::WriteTo(SerialStream& s) const {
  WriteGraphItems(*this, [&](std::uint32_t v) { s.WriteInt32(std::int32_t(v)); }, [&](float v) { s.WriteFloat(v); });
}

void GraphData::WriteStrm(Atlas::Strm_Stream& s) const {
  WriteGraphItems(*this, [&](std::uint32_t v) { Atlas::Strm_Write32(s, v); }, [&](float v) { Atlas::Strm_WriteFloat(s, v); });
}

template <class U32, class F32>
void GraphData::ReadItems(U32 u32, F32 f32) {
  // Read whole before anything changes: a stream cut short throws, and
  // nothing is allocated ahead of the points the stream really holds.
  u32();  // tag and version, taken as stored
  // Both are read only to move the stream on; the record's own tag and version stay.
  u32();
  const std::int32_t readKind = std::int32_t(u32());
  const std::int32_t readCapacity = std::max(2, std::int32_t(u32()));
  std::uint32_t readReserved[8];
  for (std::uint32_t& r : readReserved) r = u32();
  // As the gradient's: every stored point is read, a count below two refused.
  const std::int32_t stored = std::int32_t(u32());
  if (stored < 2) throw FWReadFailedException();
  const std::int32_t n = std::min(stored, readCapacity);
  std::vector<GraphKey> read;
  for (std::int32_t k = 0; k < stored; ++k) {
    GraphKey p;
    p.x = f32();
    p.y = f32();
    p.flags = u32();
    if (k < n) read.push_back(p);
  }
  // The last step that can fail, placed before the first change to the points. Resize is used and
  // not SetCount, so the stored x values of the end points stand.
  if (!Resize(n)) throw std::bad_alloc();
  std::copy(read.begin(), read.end(), points);
  kind = readKind;
  capacity = readCapacity;
  std::copy(std::begin(readReserved), std::end(readReserved), reserved);
}

void GraphData::ReadFrom(SerialStream& s) {
  ReadItems([&] { return std::uint32_t(s.ReadInt32()); }, [&] { return s.ReadFloat(); });
}

void GraphData::ReadStrm(Atlas::Strm_Stream& s) {
  ReadItems([&] { return Atlas::Strm_Read32(s); }, [&] { return Atlas::Strm_ReadFloat(s); });
}
