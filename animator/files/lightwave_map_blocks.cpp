/*
 * Turns three kinds of LightWave map settings into byte blocks and back, each field taking one
 * 32-bit word. One visitor per block names the fields in file order, and encoding and decoding
 * both run through it, so the two directions cannot disagree on the layout. Words either collects
 * output bytes or walks along input bytes, and a block that ends early leaves the remaining fields
 * at their defaults.
 */
#include "animator/files/lightwave_map_blocks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

// Big-endian words in and out of a block's bytes.
class Words {
 public:
  // Keeps only the pointer, so the bytes must outlive this object.
  explicit Words(const std::vector<std::uint8_t>* in) : in_(in) {}
  Words() = default;
  void Put(std::uint32_t v) {
    // Shifting makes the result independent of the machine's byte order: 0x01020304 gives 1, 2, 3,
    // 4.
    for (int s = 24; s >= 0; s -= 8) out.push_back(std::uint8_t(v >> s));
  }
  void PutFloat(float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    Put(v);
  }
  // Leaves the value when the bytes are used up.
  void Get(std::uint32_t& v) {
    // A partial word counts as used up: of six bytes the first call takes four, and later calls
    // leave the last two alone.
    if (!in_ || at_ + 4 > in_->size()) return;
    const std::uint8_t* p = in_->data() + at_;
    v = std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
    at_ += 4;
  }
  void Get(std::int32_t& v) {
    std::uint32_t u = std::uint32_t(v);
    Get(u);
    v = std::int32_t(u);
  }
  // A value that is no number (or an infinite one) keeps the default: the
  // conversion would carry it into the map's sizes and channels.
  void GetFloat(float& f) {
    std::uint32_t v;
    // Starts from the field's own bits, so when no bytes are left the same value comes back.
    std::memcpy(&v, &f, 4);
    Get(v);
    float read;
    std::memcpy(&read, &v, 4);
    if (std::isfinite(read)) f = read;
  }
  std::vector<std::uint8_t> out;

 private:
  const std::vector<std::uint8_t>* in_ = nullptr;
  std::size_t at_ = 0;
};

// Takes the block by value: the visitors need fields they can write to, and the caller's block is
// const.
template <class Block, class Visit>
std::vector<std::uint8_t> EncodeWith(Block block, Visit visit) {
  Words w;
  visit(block, [&](auto& field) {
    // Floats go out bit for bit; the integer cast of the other branch would turn 1.5 into 1.
    if constexpr (std::is_same_v<std::decay_t<decltype(field)>, float>) w.PutFloat(field);
    else w.Put(std::uint32_t(field));
  });
  return w.out;
}

template <class Block, class Visit>
bool DecodeWith(const std::vector<std::uint8_t>& bytes, Block* out, Visit visit) {
  // Empty input leaves *out untouched. Even a single byte gives true, with all fields reset to
  // their defaults.
  if (bytes.empty()) return false;
  *out = Block();
  Words w(&bytes);
  visit(*out, [&](auto& field) {
    if constexpr (std::is_same_v<std::decay_t<decltype(field)>, float>) w.GetFloat(field);
    else w.Get(field);
  });
  return true;
}

// The order of the calls is the layout, 25 words or 100 bytes. A field put in the middle would
// shift those after it in existing blocks.
template <class F>
void VisitSurface(LightWaveSurfaceBlock& b, F field) {
  for (float* group : {b.size, b.centre, b.falloff, b.velocity})
    for (int k = 0; k < 3; ++k) field(group[k]);
  field(b.bumpAmplitude);
  // The four bytes travel as one word: 255, 128, 0, 0 become 0xFF800000. Unpacking afterwards
  // matters when decoding; when encoding it puts the same bytes back.
  std::uint32_t colour = std::uint32_t(b.colour[0]) << 24 | std::uint32_t(b.colour[1]) << 16 |
                         std::uint32_t(b.colour[2]) << 8 | b.colour[3];
  field(colour);
  for (int k = 0; k < 4; ++k) b.colour[k] = std::uint8_t(colour >> (24 - 8 * k));
  field(b.textureType);
  field(b.textureFlags);
  field(b.value);
  field(b.wrap[0]);
  field(b.wrap[1]);
  field(b.opacity);
  field(b.wrapAmount[0]);
  field(b.wrapAmount[1]);
  field(b.sequenceFirst);
  field(b.sequenceFlags);
  field(b.sequenceLimit);
}

template <class F>
void VisitProcedural(LightWaveProceduralBlock& b, F field) {
  field(b.word);
  field(b.count);
  // All pairs are visited whatever the count says, so the block's size is fixed and a count from a
  // file never steers the loop.
  for (int i = 0; i < LightWaveProceduralBlock::kMaxPairs; ++i) {
    field(b.types[i]);
    field(b.values[i]);
  }
}

template <class F>
void VisitReflection(LightWaveReflectionBlock& b, F field) {
  field(b.option);
  field(b.seamAngle);
}

}  // namespace

// The lambda is needed because a function template such as VisitSurface cannot itself be passed as
// an argument.
std::vector<std::uint8_t> LightWaveEncode(const LightWaveSurfaceBlock& block) {
  return EncodeWith(block, [](auto& b, auto f) { VisitSurface(b, f); });
}
std::vector<std::uint8_t> LightWaveEncode(const LightWaveProceduralBlock& block) {
  return EncodeWith(block, [](auto& b, auto f) { VisitProcedural(b, f); });
}
std::vector<std::uint8_t> LightWaveEncode(const LightWaveReflectionBlock& block) {
  return EncodeWith(block, [](auto& b, auto f) { VisitReflection(b, f); });
}
bool LightWaveDecode(const std::vector<std::uint8_t>& bytes, LightWaveSurfaceBlock* out) {
  return DecodeWith(bytes, out, [](auto& b, auto f) { VisitSurface(b, f); });
}
bool LightWaveDecode(const std::vector<std::uint8_t>& bytes, LightWaveProceduralBlock* out) {
  const bool made = DecodeWith(bytes, out, [](auto& b, auto f) { VisitProcedural(b, f); });
  // The count comes from the file.
  if (made) out->count = std::clamp(out->count, 0, LightWaveProceduralBlock::kMaxPairs);
  return made;
}
bool LightWaveDecode(const std::vector<std::uint8_t>& bytes, LightWaveReflectionBlock* out) {
  return DecodeWith(bytes, out, [](auto& b, auto f) { VisitReflection(b, f); });
}

