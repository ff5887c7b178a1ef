#pragma once
// EFX files read back from their layout alone (little-endian header, frame
// table, per frame a row table, the channel list and the rows), so that the
// writer's own code checks nothing of itself.
#include <array>
#include <bit>
#include <cstdint>
#include <map>
#include <vector>

#include "base/byte_order.h"

// One decoded row: bytes of the byte channels, triples (as read: red, green,
// blue) of the colour channels, values of the position channels.
struct EfxRow {
  std::map<int, std::vector<std::uint8_t>> bytes;
  std::map<int, std::vector<std::array<std::uint8_t, 3>>> triples;
  std::map<int, std::vector<float>> values;
};

// Reads the first frame of an EFX file: little-endian header, frame table,
// frame header with its row table, the channel list, then per row the
// present channels in file order.
class EfxReader {
 public:
  std::uint32_t flags() const { return flags_; }
  std::int32_t columns() const { return columns_; }
  bool present(int slot) const { return present_[slot]; }
  explicit EfxReader(std::vector<std::uint8_t> b) : b_(std::move(b)) {}

  bool Read() {
    if (b_.size() < 80) return false;
    flags_ = Le32(28);
    const std::uint64_t frame = Le64(64);
    columns_ = static_cast<std::int32_t>(Le32(std::size_t(frame)));
    const auto height = static_cast<std::int32_t>(Le32(std::size_t(frame) + 4));
    std::size_t at = std::size_t(frame) + 24 + 8 * std::size_t(height);
    at += 8;  // flags and the slot count
    for (int slot = 1; slot <= 12; ++slot) present_[slot] = Le32(at + 4 * std::size_t(slot - 1)) != 0;
    const bool layerColours = flags_ & 16;
    for (std::int32_t r = 0; r < height; ++r) {
      pos_ = std::size_t(frame) + std::size_t(Le64(std::size_t(frame) + 24 + 8 * std::size_t(r)));
      EfxRow row;
      for (int slot : {1, 2, 3, 4, 6, 5, 7, 9, 8, 10, 12, 11}) {
        if (!present_[slot]) continue;
        const bool value = slot == 5 || slot == 6 || slot == 8 || slot == 9 || slot == 11 || slot == 12;
        const bool triple = slot == 3 || (layerColours && (slot == 4 || slot == 7 || slot == 10));
        if (value) row.values[slot] = Ramp();
        else if (slot == 3 && !layerColours) row.triples[slot] = Colour();
        else if (triple) row.triples[slot] = Packets<std::array<std::uint8_t, 3>>(3);
        else row.bytes[slot] = Bytes();
        if (pos_ > b_.size()) return false;
      }
      rows.push_back(std::move(row));
    }
    return true;
  }

  std::vector<EfxRow> rows;

 private:
  std::uint32_t Le32(std::size_t at) const { return at + 4 <= b_.size() ? Atlas::LoadLE32(&b_[at]) : 0; }
  std::uint64_t Le64(std::size_t at) const { return at + 8 <= b_.size() ? Atlas::LoadLE64(&b_[at]) : 0; }
  std::uint8_t Byte() { return pos_ < b_.size() ? b_[pos_++] : 0; }
  float Float() {
    const std::uint32_t w = Le32(pos_);
    pos_ += 4;
    return std::bit_cast<float>(w);
  }

  // Own-convention run length: h < 128 one value for h + 1 columns, else
  // h - 127 values; values are `size` bytes.  Ends after `columns_` values
  // and the flush (nothing further).
  template <class V>
  std::vector<V> Packets(int size) {
    std::vector<V> out;
    auto value = [&] {
      V v{};
      for (int i = 0; i < size; ++i) v[std::size_t(i)] = Byte();
      return v;
    };
    while (std::int32_t(out.size()) < columns_ && pos_ < b_.size()) {
      const std::uint8_t h = Byte();
      if (h < 128) out.insert(out.end(), std::size_t(h) + 1, value());
      else
        for (int i = 0; i < h - 127; ++i) out.push_back(value());
    }
    return out;
  }
  std::vector<std::uint8_t> Bytes() {
    std::vector<std::uint8_t> out;
    for (const auto& v : Packets<std::array<std::uint8_t, 1>>(1)) out.push_back(v[0]);
    return out;
  }
  // 4:2:2 words: two columns per word; only the luma is checked here.
  std::vector<std::array<std::uint8_t, 3>> Colour() {
    columns_ /= 2;
    auto words = Packets<std::array<std::uint8_t, 4>>(4);
    columns_ *= 2;
    std::vector<std::array<std::uint8_t, 3>> out;
    for (const auto& w : words) out.push_back({w[0], w[1], w[2]});
    return out;
  }
  std::vector<float> Ramp() {
    std::vector<float> out;
    float v = Float();
    out.push_back(v);
    while (std::int32_t(out.size()) < columns_) {
      const int k = Byte() + 1;
      const float s = Float();
      for (int i = 0; i < k; ++i) out.push_back(v += s);
    }
    return out;
  }

  std::vector<std::uint8_t> b_;
  std::size_t pos_ = 0;
  std::uint32_t flags_ = 0;
  std::int32_t columns_ = 0;
  bool present_[13] = {};
};

// The channel slots an EFX file of the type lists, as the format gives them.
inline std::vector<int> EfxSlotsOfType(std::uint32_t type) {
  switch (type) {
    case 0: return {1};
    case 1: return {2, 3};
    case 2: return {1, 2, 3};
    case 3:
    case 9:
    case 10: return {4, 5, 6};
    case 4: return {4, 5, 6, 7, 8, 9};
    case 5: return {4, 5, 6, 7, 8, 9, 10, 11, 12};
    case 7: return {2, 3, 4, 5, 6, 7, 8, 9};
    default: return {2, 3, 4, 5, 6};
  }
}
