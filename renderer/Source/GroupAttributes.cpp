// The attribute block of a group (or texture map) from its decoded
// attribute record.
#include <bit>
#include <cmath>
#include <cstddef>
#include <initializer_list>

#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"

namespace {

// The block's word table is written against the decoded record's byte
// offsets: the stored ones moved up by 2 from offset 2 and by 4 from offset
// 78, each colour on a 4-byte boundary.
static_assert(offsetof(GATRRecord, colour2) == 4 && offsetof(GATRRecord, colour6) == 8 &&
              offsetof(GATRRecord, colour10) == 12 && offsetof(GATRRecord, real14) == 16 &&
              offsetof(GATRRecord, colour18) == 20 && offsetof(GATRRecord, real22) == 24 &&
              offsetof(GATRRecord, colour26) == 28 && offsetof(GATRRecord, colour30) == 32 &&
              offsetof(GATRRecord, value38) == 40 && offsetof(GATRRecord, colour42) == 44 &&
              offsetof(GATRRecord, colour46) == 48 && offsetof(GATRRecord, real50) == 52 &&
              offsetof(GATRRecord, real74) == 76 && offsetof(GATRRecord, flags78) == 80 &&
              offsetof(GATRRecord, colour80) == 84 && offsetof(GATRRecord, colour88) == 92 &&
              offsetof(GATRRecord, value120) == 124 && offsetof(GATRRecord, value168) == 172 &&
              offsetof(GATRRecord, colour172) == 176 && offsetof(GATRRecord, colour196) == 200 &&
              offsetof(GATRRecord, value212) == 216 && offsetof(GATRRecord, real244) == 248 &&
              offsetof(GATRRecord, value248) == 252 && offsetof(GATRRecord, real256) == 260 &&
              sizeof(GATRRecord) == 264);

float Unit(std::uint8_t byte) { return ByteToUnitTable[byte]; }

// Fills three consecutive words from `first` and leaves the alpha out; the caller places the
// alphas it needs in words 30 to 35 and 56.
void Colour(GroupAttributes* a, int first, ARGB c, float scale = 1) {
  a->word[first] = Unit(c.red) * scale;
  a->word[first + 1] = Unit(c.green) * scale;
  a->word[first + 2] = Unit(c.blue) * scale;
}

// Moves the bits without converting the value: an integer 1 is stored as 0x00000001, not as the
// float 1.0 (0x3F800000). A reader must therefore know which words hold integers.
template <class T>
void Copy(GroupAttributes* a, int k, T value) {
  static_assert(sizeof(T) == 4);
  a->SetBits(k, std::bit_cast<std::uint32_t>(value));
}

// A float 0 has all bits clear, so this also zeroes the words that hold integers, such as the
// exponents in 48 to 53.
void Zero(GroupAttributes* a, std::initializer_list<int> words) {
  for (int k : words) a->word[k] = 0;
}

}  // namespace

// All features are written first and the ones switched off are cleared at the end, so the clearing
// has to stay last. Words 83 to 85 are not written and keep what the block held.
void GATRToAttributes(const GATRRecord* r, GroupAttributes* a) {
  Colour(a, 0, r->colour2);
  Colour(a, 3, r->colour6);
  Colour(a, 6, r->colour10);
  Colour(a, 9, r->colour18);
  // The factor real244 is not limited here, so these three words can exceed 1.
  Colour(a, 12, r->colour26, r->real244);
  Colour(a, 15, r->colour42);
  Colour(a, 18, r->colour30);
  Colour(a, 21, r->colour46);
  Colour(a, 24, r->colour80);
  Colour(a, 27, r->colour88);
  a->word[30] = Unit(r->colour2.alpha);
  a->word[31] = Unit(r->colour18.alpha);
  a->word[32] = Unit(r->colour42.alpha);
  a->word[33] = Unit(r->colour10.alpha);
  a->word[34] = Unit(r->colour30.alpha);
  a->word[35] = Unit(r->colour88.alpha);
  Copy(a, 36, r->real14);
  // Never below 1: 0.4 becomes 1 and 3.5 stays. A value that is not a number fails the comparison
  // and also becomes 1.
  a->word[37] = r->real22 > 1.0f ? r->real22 : 1.0f;
  a->word[38] = std::abs(r->real50);
  a->word[39] = std::abs(r->real54);
  Copy(a, 40, r->real116);
  const float edgeWeights[5] = {r->real58, r->real62, r->real66, r->real70, r->real74};
  for (int i = 0; i < 5; ++i) Copy(a, 41 + i, edgeWeights[i]);
  Copy(a, 46, r->real84);
  Copy(a, 47, r->value38);
  const std::int32_t edgeExponents[6] = {r->value92, r->value96, r->value100, r->value104, r->value108, r->value112};
  for (int i = 0; i < 6; ++i) Copy(a, 48 + i, edgeExponents[i]);
  // The cast to 16 unsigned bits comes before the widening, so a flag word with its top bit set is
  // stored as 0x00008000 and not sign-extended to 0xFFFF8000.
  a->SetBits(54, static_cast<std::uint16_t>(r->flags0));
  a->SetBits(55, static_cast<std::uint16_t>(r->flags78));
  a->word[56] = Unit(r->colour6.alpha);
  Copy(a, 57, r->value120);
  Copy(a, 58, r->value124);
  Copy(a, 59, r->value128);
  Copy(a, 60, r->int132);
  Copy(a, 61, r->real136);
  Copy(a, 62, r->value140);
  Copy(a, 63, r->int144);
  Copy(a, 64, r->real148);
  Copy(a, 65, r->value152);
  Copy(a, 66, r->real156);
  Copy(a, 67, r->real160);
  Copy(a, 68, r->real164);
  Copy(a, 69, r->value168);
  Colour(a, 70, r->colour172);
  Copy(a, 73, r->real176);
  Copy(a, 74, r->real180);
  Copy(a, 75, r->real184);
  Copy(a, 76, r->value188);
  Copy(a, 77, r->real192);
  // The factor real252 applies only when bit 0x4000 of value248 is set; both fields are also
  // stored unscaled in words 95 and 96.
  Colour(a, 78, r->colour196, (static_cast<std::uint32_t>(r->value248) & 0x4000) ? r->real252 : 1.0f);
  Copy(a, 81, r->real200);
  Copy(a, 82, r->real204);
  Copy(a, 86, r->real208);
  // Reduced to a yes or no: 5 gives 1, while 0 and -3 give 0.
  a->SetBits(87, r->value212 > 0 ? 1 : 0);
  const float tail[7] = {r->real216, r->real220, r->real224, r->real228, r->real232, r->real236, r->real240};
  for (int i = 0; i < 7; ++i) Copy(a, 88 + i, tail[i]);
  Copy(a, 95, r->value248);
  Copy(a, 96, r->real252);
  Copy(a, 97, r->real256);

  // Features the frame switches off.
  const RenderScene& s = gRenderScene;
  auto enabled = [&](int bit) { return (s.modeEnables >> bit) & 1; };
  // Each list joins a colour's three words with the exponent that belongs to it: word 48 + i holds
  // the i-th exponent, so colour46 in 21 to 23 goes with value92 in 48.
  if (!enabled(28)) Zero(a, {21, 22, 23, 48});
  if (!enabled(27)) Zero(a, {6, 7, 8, 49});
  // Word 34 is the alpha of colour30, whose other channels are words 18 to 20.
  if (!enabled(26)) Zero(a, {18, 19, 20, 52, 34});
  if (!enabled(25)) Zero(a, {24, 25, 26, 53});
  if (!s.shadingSwitchD) {
    Zero(a, {9, 10, 11, 47});
    // This alpha, of the colour just cleared in 9 to 11, becomes 1 and not 0.
    a->word[31] = 1.0f;
  }
  if (!s.shadingSwitchB) Zero(a, {12, 13, 14, 50});
}
