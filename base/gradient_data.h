#pragma once
// Gradient and graph data: a colour ramp and a curve over 0..1 that shader
// parameters carry, with their evaluation and their big-endian stream form.
// The animation program's controls edit them; the renderer decodes them from
// custom shader data; shaders reach both through TW_GradientDataRequest and
// TW_GraphDataRequest (base/custom_data_requests.h).
#include <cstdint>

#include "base/fourcc.h"

class CStream;
class SerialStream;
namespace Atlas {
class Strm_Stream;
}

// The points are kept in blocks of this many.
inline constexpr std::int32_t kCustomDataBlock = 24;

struct GradientKey {
  float position;
  float component[4];  // c1 (alpha), c2, c3, c4
  std::uint32_t flags;
};

struct GraphKey {
  float x;
  float y;
  std::uint32_t flags;
};

// Key flags: selected in the control; the mark that follows the dragged key
// while the keys are sorted again.  Other bits are kept as given.
inline constexpr std::uint32_t kGradientSelected = 1, kGradientTracking = 2;

class GradientData {
 public:
  static constexpr std::uint32_t kTag = Atlas::MakeFourCC("GRAD");
  static constexpr std::int32_t kHeaderBytes = 56;
  static constexpr std::int32_t kKeyBytes = 24;

  GradientData();
  ~GradientData();
  GradientData(const GradientData&) = delete;
  GradientData& operator=(const GradientData&) = delete;

  // The right tag and version: the record may be destroyed and reset.
  bool IsKnown() const;
  // Known, at least 2 keys and a maximum not below the count.
  bool IsValid() const;
  // The two default keys; false when there is no memory for them.
  bool Reset();
  // Count = max(2, min(n, maximum)); the key array is replaced only when its
  // number of blocks changes.  False when there is no memory (keys kept).
  bool SetCount(std::int32_t n);
  void Evaluate(float x, float out[4]) const;
  std::int32_t GetStreamSize() const;
  void Write(CStream& stream) const;
  // False on a wrong tag or version, a short stream or no memory, and the
  // record is then as it was.  Room is made only for keys the stream holds.
  bool Read(CStream& stream);
  // Serial and project stream forms; tag and version are taken as stored.
  // A stream cut short throws and leaves the record as it was.
  void WriteTo(SerialStream& stream) const;
  void ReadFrom(SerialStream& stream);
  void WriteStrm(Atlas::Strm_Stream& stream) const;
  void ReadStrm(Atlas::Strm_Stream& stream);

  // Keys untouched.
  void SetCapacity(std::int32_t n) { maximum = n < 2 ? 2 : n; }
  // n limited to the maximum and raised to 2.
  bool ResizeClamped(std::int32_t n);
  // The first key at or after x; the count when none is.
  std::int32_t FindInsertIndex(float x) const;
  void SetKeyFlags(std::uint32_t mask, bool on);
  // Alpha, red, green, blue.
  void SetKeyColor(std::int32_t index, const float color[4]);
  // One more slot at index, the later keys moved up and the slot's contents
  // left for the caller; false when full or the index is outside 0..count.
  bool InsertSlot(std::int32_t index);
  // A key at x (clamped to 0..1) in the colour the gradient has there, at
  // its sorted place (reported through index when given); false when full.
  bool InsertKey(float x, std::int32_t* index);
  // Never below two keys.
  bool DeleteKey(std::int32_t index);
  // Moves the selected keys by delta, limited so that they stay in 0..1,
  // and sorts the keys again; the tracked index (null or -1 for none)
  // follows its key.  True when something moved.
  bool MoveSelectedKeys(float delta, std::int32_t* tracked);
  // Every field, and the other's keys the other's maximum allows; false
  // when there is no memory (this record kept).
  bool CopyFrom(const GradientData& other);

  std::uint32_t tag = kTag;
  std::uint32_t version = 1;
  std::int32_t maximum = kCustomDataBlock;
  float smoothness = 1;
  float intensity = 1;
  std::uint32_t reserved[8] = {};
  std::int32_t count = 0;
  GradientKey* keys = nullptr;

 private:
  void Swap(GradientData& other);
};

// Point flags: selected, never moved sideways, never moved up or down;
// other bits are kept as given.
inline constexpr std::uint32_t kGraphSelected = 1, kGraphXLocked = 2, kGraphYLocked = 4;

// A curve over the unit square through points sorted by x, the first at
// x = 0 and the last at x = 1, joined linearly, smoothly or by a spline.
// The graph control edits it; plug-ins hold its address as a handle.
class GraphData {
 public:
  static constexpr std::uint32_t kTag = Atlas::MakeFourCC("GRAF");
  static constexpr std::int32_t kHeaderBytes = 52;
  static constexpr std::int32_t kKeyBytes = 12;

  struct Sample {
    float x, y;
  };
  // Draws the curve in place of the evaluation when set: (record, t) to a point.
  using CurveFunction = Sample (*)(const GraphData& graph, float t);

  GraphData();
  ~GraphData();
  GraphData(const GraphData&) = delete;
  GraphData& operator=(const GraphData&) = delete;

  bool IsKnown() const;
  bool IsValid() const;
  // The two default points; false when there is no memory for them.
  bool Reset();
  void SetKind(std::int32_t n);
  // Points untouched.
  void SetCapacity(std::int32_t n) { capacity = n < 2 ? 2 : n; }
  // Exactly n points (0 frees them); new points are (0, 0); then the first
  // point's x becomes 0 and the last's 1.  The array is replaced only when
  // its number of blocks changes; false when there is no memory (points kept).
  bool SetCount(std::int32_t n);
  // n limited to the capacity and raised to 2.
  bool ResizeClamped(std::int32_t n);
  std::int32_t FindInsertIndex(float x) const;
  void SetPointFlags(std::uint32_t mask, bool on);
  // One more (zero) point at index, the later ones move up; false when full.
  bool InsertSlot(std::int32_t index);
  // Between the first and the last point only; the point lies on the curve.
  bool AddPoint(float x, std::int32_t* index);
  // Never the first or the last point, never below two points.
  bool DeletePoint(std::int32_t index);
  // Selected points, within their locks, in order and 0.001 apart; true
  // when a coordinate changed.
  bool MoveSelected(float dx, float dy);
  float Evaluate(float x) const;
  float SegmentValue(float x, std::int32_t i) const;
  float SegmentSlope(std::int32_t i) const;
  float PointSlope(std::int32_t i) const;
  float SplineValue(float x, std::int32_t i) const;
  // Every field (the curve function included) and the points the capacity
  // allows; false when there is no memory (this record kept).
  bool CopyFrom(const GraphData& other);

  std::int32_t GetStreamSize() const;
  // Memory form, most significant byte first.
  void Write(CStream& stream) const;
  // False on a wrong tag or version, a short stream or no memory, and the
  // record is then left as it was.  Room is made only for points the stream
  // holds.
  bool Read(CStream& stream);
  // Serial stream form; tag and version are taken as stored.  A stream cut
  // short throws and leaves the record as it was.
  void WriteTo(SerialStream& stream) const;
  void ReadFrom(SerialStream& stream);
  // The same in the project stream (custom shader data).
  void WriteStrm(Atlas::Strm_Stream& stream) const;
  void ReadStrm(Atlas::Strm_Stream& stream);

  std::uint32_t tag = kTag;
  std::uint32_t version = 1;
  std::int32_t kind = 0;  // 0 linear, 1 smooth, 2 spline
  std::int32_t capacity = kCustomDataBlock;
  std::uint32_t reserved[8] = {};
  CurveFunction curveFunction = nullptr;
  std::int32_t count = 0;
  GraphKey* points = nullptr;

 private:
  bool Resize(std::int32_t n);
  template <class U32, class F32>
  void ReadItems(U32 u32, F32 f32);
};
