#include "base/gradient_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "base/custom_streams.h"

namespace {

std::int64_t Blocks(std::int32_t n) { return (std::int64_t(std::max(n, 0)) + kCustomDataBlock - 1) / kCustomDataBlock; }

// Replaces the array when the block count changes, keeping the first keys.
template <class Key>
bool Resize(Key*& keys, std::int32_t& count, std::int32_t n) {
  if (!keys || Blocks(n) != Blocks(count)) {
    Key* fresh = new (std::nothrow) Key[std::size_t(Blocks(n)) * kCustomDataBlock]();
    if (!fresh) return false;
    if (keys) std::copy(keys, keys + std::min(count, n), fresh);
    delete[] keys;
    keys = fresh;
  }
  count = n;
  return true;
}

template <class Key>
void Discard(Key*& keys, std::int32_t& count) {
  delete[] keys;
  keys = nullptr;
  count = 0;
}

std::int32_t NewCount(std::int32_t n, std::int32_t maximum) { return std::max(2, std::min(n, maximum)); }

void WriteU32(CStream& s, std::uint32_t v) { s.WriteValue(v); }
void WriteF32(CStream& s, float v) { s.WriteValue(v); }
std::uint32_t ReadU32(CStream& s) {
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

bool GradientData::Reset() {
  if (!Resize(keys, count, 2)) return false;
  keys[0] = GradientKey{0, {1, 0, 0, 0}, 0};
  keys[1] = GradientKey{1, {1, 1, 1, 1}, 0};
  return true;
}

bool GradientData::SetCount(std::int32_t n) { return Resize(keys, count, NewCount(n, maximum)); }

void GradientData::Evaluate(float x, float out[4]) const {
  float mean[4] = {0, 0, 0, 0};
  float total = 0;
  const float f = smoothness < 1 ? 0.52f + 0.48f * smoothness : smoothness;
  for (std::int32_t k = 0; k < count; ++k) {
    const float d = x - keys[k].position;
    float w = 1;
    if (!((k == 0 && d <= 0) || (k == count - 1 && d >= 0))) {
      float span = d >= 0 ? keys[k + 1].position - keys[k].position : keys[k].position - keys[k - 1].position;
      const float a = std::max(std::fabs(d), 0.001f);
      span *= f;
      if (!(a < span)) continue;
      const float t = std::max(1 - a / span, 0.001f);
      w = t * t * (3 - 2 * t);
    }
    for (int c = 0; c < 4; ++c) mean[c] = (mean[c] * total + keys[k].component[c] * w) / (total + w);
    total += w;
  }
  out[0] = Clamp01(mean[0]);
  for (int c = 1; c < 4; ++c) out[c] = Clamp01(mean[c] * intensity);
}

std::int32_t GradientData::GetStreamSize() const {
  CStream counter;
  Write(counter);
  return counter.GetPos();
}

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
  Discard(keys, count);
  if (ReadU32(s) != kTag || s.Error() != 0) return false;
  if (ReadU32(s) != 1 || s.Error() != 0) return false;
  smoothness = ReadF32(s);
  intensity = ReadF32(s);
  maximum = std::int32_t(ReadU32(s));
  for (std::uint32_t& r : reserved) r = ReadU32(s);
  const std::int32_t n = KeysToRead(s, std::int32_t(ReadU32(s)), maximum, kKeyBytes);
  if (n < 0 || !SetCount(n) || count != n) return false;
  for (std::int32_t k = 0; k < n; ++k) {
    keys[k].position = ReadF32(s);
    for (float& c : keys[k].component) c = ReadF32(s);
    keys[k].flags = ReadU32(s);
  }
  return s.Error() == 0;
}

// ---------------------------------------------------------------- graph

GraphData::GraphData() { Reset(); }
GraphData::~GraphData() { delete[] keys; }

bool GraphData::IsKnown() const { return tag == kTag && version == 1; }
bool GraphData::IsValid() const { return IsKnown() && count >= 2 && maximum >= count && keys; }

bool GraphData::Reset() {
  if (!SetCount(2)) return false;
  keys[0] = GraphKey{0, 0, 0};
  keys[1] = GraphKey{1, 1, 0};
  return true;
}

bool GraphData::SetCount(std::int32_t n) {
  if (!Resize(keys, count, std::max(2, std::min(n, std::max(maximum, 2))))) return false;
  keys[0].x = 0;
  keys[count - 1].x = 1;
  return true;
}

float GraphData::Evaluate(float x) const {
  auto gap = [](float z) { return std::fabs(z) >= 0.001f ? z : (z < 0 ? -0.001f : 0.001f); };
  auto slope = [&](std::int32_t k) { return (keys[k].y - keys[k - 1].y) / gap(keys[k].x - keys[k - 1].x); };
  std::int32_t b = 0;
  while (b < count && !(x <= keys[b].x)) ++b;
  if (b > 0 && b < count) {
    const float x0 = keys[b - 1].x, y0 = keys[b - 1].y, x1 = keys[b].x, y1 = keys[b].y;
    const float w = x1 - x0;
    const float t = (x - x0) / w;
    switch (mode) {
      case 0:
        return w < 0.001f ? (y0 + y1) / 2 : y0 * (x1 - x) / w + y1 * t;
      case 1: {
        if (w < 0.001f) return (y0 + y1) / 2;
        const float s = t * t * (3 - 2 * t);
        return y0 * (1 - s) + y1 * s;
      }
      case 2: {
        if (x == x0) return y0;
        if (x == x1) return y1;
        if (w < 0.001f) return (y0 + y1) / 2;
        const float m = (y1 - y0) / w;
        const float t0 = b == 1 ? m : (slope(b - 1) + m) / 2;
        const float t1 = b == count - 1 ? m : (m + slope(b + 1)) / 2;
        const float s = t * t * (3 - 2 * t);
        return Clamp01((y0 + t0 * (x - x0)) * (1 - s) + (y1 - t1 * (x1 - x)) * s);
      }
      default:
        return (y0 + y1) / 2;
    }
  }
  const std::int32_t e = b == 0 ? 0 : count - 1;
  if (mode == 1) return keys[e].y;
  return e == 0 ? keys[0].y + slope(1) * x : keys[e].y + slope(e) * (x - 1);
}

std::int32_t GraphData::GetStreamSize() const {
  CStream counter;
  Write(counter);
  return counter.GetPos();
}

void GraphData::Write(CStream& s) const {
  WriteU32(s, tag);
  WriteU32(s, version);
  WriteU32(s, std::uint32_t(mode));
  WriteU32(s, std::uint32_t(maximum));
  for (std::uint32_t r : reserved) WriteU32(s, r);
  WriteU32(s, std::uint32_t(count));
  for (std::int32_t k = 0; k < count; ++k) {
    WriteF32(s, keys[k].x);
    WriteF32(s, keys[k].y);
    WriteU32(s, keys[k].flags);
  }
}

bool GraphData::Read(CStream& s) {
  Discard(keys, count);
  if (ReadU32(s) != kTag || s.Error() != 0) return false;
  if (ReadU32(s) != 1 || s.Error() != 0) return false;
  mode = std::int32_t(ReadU32(s));
  maximum = std::int32_t(ReadU32(s));
  for (std::uint32_t& r : reserved) r = ReadU32(s);
  const std::int32_t n = KeysToRead(s, std::int32_t(ReadU32(s)), maximum, kKeyBytes);
  if (n < 0 || !SetCount(n) || count != n) return false;
  for (std::int32_t k = 0; k < n; ++k) {
    keys[k].x = ReadF32(s);
    keys[k].y = ReadF32(s);
    keys[k].flags = ReadU32(s);
  }
  return s.Error() == 0;
}
