#pragma once
// Gradient and graph data: a colour ramp and a curve over 0..1 that shader
// parameters carry, with their evaluation and their big-endian stream form.
// The animation program's controls edit them; the renderer decodes them from
// custom shader data; shaders reach both through TW_GradientDataRequest and
// TW_GraphDataRequest (base/custom_data_requests.h).
#include <cstdint>

#include "base/fourcc.h"

class CStream;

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
  // Discards the keys, then reads; false on a wrong tag or version, a short
  // stream or no memory.  Room is made only for keys the stream still holds.
  bool Read(CStream& stream);

  std::uint32_t tag = kTag;
  std::uint32_t version = 1;
  std::int32_t maximum = kCustomDataBlock;
  float smoothness = 1;
  float intensity = 1;
  std::uint32_t reserved[8] = {};
  std::int32_t count = 0;
  GradientKey* keys = nullptr;
};

class GraphData {
 public:
  static constexpr std::uint32_t kTag = Atlas::MakeFourCC("GRAF");
  static constexpr std::int32_t kHeaderBytes = 52;
  static constexpr std::int32_t kKeyBytes = 12;

  GraphData();
  ~GraphData();
  GraphData(const GraphData&) = delete;
  GraphData& operator=(const GraphData&) = delete;

  bool IsKnown() const;
  bool IsValid() const;
  bool Reset();
  // As GradientData::SetCount; the first key's x becomes 0 and the last's 1.
  bool SetCount(std::int32_t n);
  float Evaluate(float x) const;
  std::int32_t GetStreamSize() const;
  void Write(CStream& stream) const;
  bool Read(CStream& stream);

  std::uint32_t tag = kTag;
  std::uint32_t version = 1;
  std::int32_t mode = 0;  // 0 linear, 1 smooth, 2 tangent blend
  std::int32_t maximum = kCustomDataBlock;
  std::uint32_t reserved[8] = {};
  std::int32_t spare = 0;
  std::int32_t count = 0;
  GraphKey* keys = nullptr;
};
