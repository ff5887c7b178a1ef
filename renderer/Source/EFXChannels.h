#pragma once
// EFX output: per-pixel channels of a frame for an outside effects program.
// Twelve channel slots, each present or absent for the whole job by the EFX
// type: 1 and 2 bytes, 3 a colour triple, and for object layers 1 to 3 a
// coverage byte (or a colour triple with the colour option) in slots 4, 7
// and 10 with two position values each (6 and 5, 9 and 8, 12 and 11).
#include <cstdint>
#include <vector>

constexpr std::int32_t kEfxSlots = 12;

struct EfxSettings {
  std::int32_t type = 0;  // 0 to 11; 12 and above fill nothing
  bool layerColours = false;  // flag 4: layer slots hold colour triples
  bool flag5 = false, flag6 = false;
  bool live = false;  // rows go to the live receiver, not to a file
  // The header's flags word.
  std::uint32_t Flags() const {
    return static_cast<std::uint32_t>(type) | std::uint32_t(layerColours) << 4 | std::uint32_t(flag5) << 5 |
           std::uint32_t(flag6) << 6;
  }
};

// The job's settings as the writer reads them.  A job's settings never ask
// for live rows, and carry no flags 5 and 6.
EfxSettings JobEfxSettings();

struct EfxChannels {
  bool present[kEfxSlots + 1] = {};
  // Per slot, one entry per column: bytes, triples (3 bytes: blue, green,
  // red of the pixel), or doubles; which one a slot uses depends on it.
  std::vector<std::uint8_t> bytes[kEfxSlots + 1];
  std::vector<std::uint8_t> triples[kEfxSlots + 1];
  std::vector<double> values[kEfxSlots + 1];
  bool IsTriple(std::int32_t slot, const EfxSettings& s) const {
    return slot == 3 || (s.layerColours && (slot == 4 || slot == 7 || slot == 10));
  }
  static bool IsValue(std::int32_t slot) { return slot == 5 || slot == 6 || slot == 8 || slot == 9 || slot == 11 || slot == 12; }
  // Which slots the type fills, sized for the width and cleared.
  void Prepare(const EfxSettings& s, std::int32_t width);
};

// One row's inputs: the band's pixels (bytes alpha, red, green, blue), the
// background, and the shading stage's layer values of the row (null rows
// read as zeros): the value row V0 and, per object layer, the coverage
// slots Ck (the low byte, or with the colour option the whole slot as a
// pixel) and the position rows Pk and Qk.
struct EfxRowInputs {
  const unsigned char* pixels = nullptr;
  std::uint8_t background[3] = {0, 0, 0};  // red, green, blue
  const float* value = nullptr;
  const std::uint32_t* coverage[3] = {nullptr, nullptr, nullptr};
  const float* first[3] = {nullptr, nullptr, nullptr};
  const float* second[3] = {nullptr, nullptr, nullptr};
};

// Fills the channels of one row of `width` columns by the type.
void FillEfxRow(const EfxSettings& s, const EfxRowInputs& in, std::int32_t width, EfxChannels& out);

// The 4:2:2 colour word of two columns' triples: Y0, K1, Y1, K2 from the
// low byte up.
std::uint32_t EfxColourWord(const std::uint8_t a[3], const std::uint8_t b[3]);

// The shading stage's EFX layer rows of the band being written: tables of
// row pointers indexed like the band's rows.  With antialiasing each table
// has a border of one row and one column (row r of the band uses table row
// r + 1 from its second value).
struct EfxLayerRows {
  float* const* value = nullptr;
  std::uint32_t* const* coverage[3] = {nullptr, nullptr, nullptr};
  float* const* first[3] = {nullptr, nullptr, nullptr};
  float* const* second[3] = {nullptr, nullptr, nullptr};
  bool border = false;
};
extern EfxLayerRows gEfxLayerRows;
