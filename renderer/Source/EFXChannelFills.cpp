// The EFX channel fills: how a row's pixels and layer values become the
// channel values, type by type.
#include <algorithm>
#include <cmath>

#include "renderer/Source/ControlJob.h"
#include "renderer/Source/EFXChannels.h"

EfxLayerRows gEfxLayerRows;

namespace {

// The renderer's byte fractions: x / 255 in single precision.
float Frac(std::uint32_t x) { return static_cast<float>(x) * (1.0f / 255.0f); }

// Rounded toward minus infinity, modulo 256.
std::uint8_t Floor8(double x) {
  // -0.5 becomes -1 and so 255, while -2 stays -2 because slightly less than one is subtracted.
  // 255.9 gives 255.
  const double f = x < 0 ? std::trunc(x - 0.999999999) : std::trunc(x);
  return static_cast<std::uint8_t>(static_cast<std::int64_t>(f) & 0xFF);
}

// One pixel and the background as 32-bit values, so that products and sums can exceed 255 before
// they are reduced to bytes.
struct Column {
  std::uint32_t A, R, G, B;
  std::uint32_t Rb, Gb, Bb;
};

// Fills one row, pixel by pixel, into channels that EfxChannels::Prepare has already sized for the
// same settings. It keeps only references, so settings, inputs and channels must outlive it.
class Filler {
 public:
  Filler(const EfxSettings& s, const EfxRowInputs& in, EfxChannels& out) : s_(s), in_(in), out_(out) {}

  void Run(std::int32_t width) {
    for (std::int32_t i = 0; i < width; ++i) {
      i_ = static_cast<std::size_t>(i);
      const unsigned char* p = in_.pixels + 4 * i;
      Column c{p[0], p[1], p[2], p[3], in_.background[0], in_.background[1], in_.background[2]};
      Fill(c);
    }
  }

 private:
  // A layer without a coverage row counts as zero everywhere. The word's low byte is the coverage
  // and the three above it are the layer's colour.
  std::uint32_t Slot(int k) const { return in_.coverage[k] ? in_.coverage[k][i_] : 0; }
  std::uint32_t Cover(int k) const { return Slot(k) & 0xFF; }
  float V0() const {
    // A negative value would wrap to a large byte, and a NaN has no byte at
    // all: both count as none.
    const float v = in_.value ? in_.value[i_] : 0.0f;
    return v > 0 ? v : 0.0f;
  }
  void Byte(int slot, std::uint32_t v) { out_.bytes[slot][i_] = static_cast<std::uint8_t>(v); }
  void Triple(int slot, std::uint32_t b, std::uint32_t g, std::uint32_t r) {
    std::uint8_t* t = &out_.triples[slot][3 * i_];
    t[0] = static_cast<std::uint8_t>(b);
    t[1] = static_cast<std::uint8_t>(g);
    t[2] = static_cast<std::uint8_t>(r);
  }
  // The triple of a pixel word (bytes alpha, red, green, blue in memory).
  void TripleOfWord(int slot, std::uint32_t word) {
    // Blue sits in the top byte: 0x112233FF is stored as 0x11, 0x22, 0x33, in the order blue,
    // green, red.
    Triple(slot, word >> 24 & 0xFF, word >> 16 & 0xFF, word >> 8 & 0xFF);
  }
  // A position of NaN geometry would make the ramp packets meaningless to a
  // reader: it counts as 0.
  double Position(const float* row) const {
    const float v = row ? row[i_] : 0.0f;
    return std::isfinite(v) ? v : 0.0;
  }
  // Layer k owns three neighbouring slots: 4 to 6 for layer 0, 7 to 9 for layer 1.
  static int CoverageSlot(int k) { return 4 + 3 * k; }
  // Layer k's position pair, or zeros.
  void Positions(int k, bool on) {
    // The first position goes to the higher slot: for layer 0 the first is in 6 and the second in
    // 5.
    const int firstSlot = 6 + 3 * k, secondSlot = 5 + 3 * k;
    out_.values[firstSlot][i_] = on ? Position(in_.first[k]) : 0.0;
    out_.values[secondSlot][i_] = on ? Position(in_.second[k]) : 0.0;
  }
  // A coverage slot: a byte, or with the colour option the slot's colour.
  void Coverage(int k, std::uint32_t v) {
    const int slot = CoverageSlot(k);
    // With the colour option v only switches the colour on or off; its size matters only when a
    // byte is written.
    if (s_.layerColours) TripleOfWord(slot, v == 0 ? 0 : Slot(k));
    else Byte(slot, v);
  }

  // Each type may write only to slots that Prepare marks present for it, so a change here needs
  // the matching change there.
  void Fill(Column& c) {
    switch (s_.type) {
      case 0: return Efx1(c);
      case 1:
        Byte(2, c.A);
        return Triple(3, c.B, c.G, c.R);
      case 2: return Efx3(c);
      case 3:
      case 9:
      case 10: return Efx4();
      case 4: return Efx42();
      case 5: return Efx43();
      case 6: return s_.layerColours ? EfxColours(c, 1) : Efx5(c);
      case 7: return s_.layerColours ? EfxColours(c, 2) : Efx52(c);
      case 8: return s_.layerColours ? Efx6A(c) : Efx6(c);
      case 11:
        if (s_.live) return Efx5(c);
        return s_.layerColours ? EfxColours(c, 1) : Efx9(c);
      default: return;
    }
  }

  void Efx1(const Column& c) {
    // The factor 255.9 lets 1.0 reach 255 after rounding down; 0.5 gives 127.
    const std::uint32_t v = Floor8(std::min(V0(), 1.0f) * 255.9);
    Byte(1, std::max(c.A, v));
  }

  // Splits a pixel between its value and its alpha. With alpha 51 and value 0.4, r is 0.2, the
  // value becomes 0.4 / 0.8 = 0.5, stored as 127, and the alpha stays 51. With alpha 255 and value
  // 0.25, r is limited to 0.75, so the value is stored as 255 and the alpha as 191.
  void Efx3(const Column& c) {
    float t = V0();
    std::uint32_t u = c.A;
    if (t != 0) {
      if (c.A != 0 && t < 1) {
        const float r = std::min(Frac(c.A), 1.0f - t);
        t = t / (1.0f - r);
        u = Floor8(r * 255.9);
      } else {
        // A value of 1 or more, or a pixel without alpha, leaves nothing for the alpha channel.
        u = 0;
      }
      Byte(1, Floor8(std::min(t, 1.0f) * 255.9));
    } else {
      Byte(1, 0);
    }
    Byte(2, u);
    Triple(3, c.B, c.G, c.R);
  }

  void Efx4() {
    const std::uint32_t c1 = Cover(0);
    Coverage(0, c1);
    Positions(0, c1 != 0);
  }

  void Efx42() {
    std::uint32_t c1 = Cover(0);
    const std::uint32_t c2 = Cover(1);
    // In live mode the first layer also covers what the second does, capped at 255: 200 and 100
    // give 255.
    if (s_.live) c1 = std::min(c1 + c2, 255u);
    Coverage(0, c1);
    Positions(0, c1 != 0);
    Coverage(1, c2);
    Positions(1, c2 != 0);
  }

  // Without live mode the three coverages pass through unchanged. In live mode they are rewritten
  // so that the second is either 0 or 255 and the first is set to suit, while Q and N keep the
  // values that decide the positions.
  void Efx43() {
    std::uint32_t M = Cover(0), O = Cover(1);
    const std::uint32_t N = Cover(2);
    std::uint32_t K = 0, P = N, Q = O;
    bool firstPositions = true;
    if (!s_.live) {
      K = M;
    } else if (N == 255) {
      if (O == 0) {
        firstPositions = false;
      } else {
        // A third layer at 255 over a second of 100 gives a first of 155 and a second of 255, and
        // the first layer's positions are zeroed.
        M = 0;
        K = 255 - O;
        O = 255;
      }
    } else {
      // A first layer at full coverage removes the second.
      if (M == 255) O = 0;
      Q = O;
      K = M;
      const std::uint32_t mx = std::max(O, M);
      if (mx != 0) {
        std::uint32_t R = M, S = O;
        if (N == 0 && mx <= 254) {
          // With no third coverage, a first of 100 and a second of 50 give a third of 155. The two
          // are stretched so that the larger is 255: the first becomes 255 and the second 127,
          // which is then written as 255.
          P = 255 - mx;
          S = S * 255 / mx;
          R = R * 255 / mx;
        }
        O = S != 0 ? 255 : 0;
        // With the first layer at 0, the second at 50 and the third partly covering, the first is
        // written as 255 - 50 = 205.
        K = (R != 0 || S < 1 || S > 254) ? R : 255 - S;
      }
    }
    Positions(0, firstPositions && M != 0);
    Positions(1, Q != 0);
    Positions(2, N != 0);
    Coverage(0, K);
    Coverage(1, O);
    Coverage(2, P);
  }

  // Flattens over the background, no layer alpha.
  void Efx9(Column c) {
    if (c.A == 0) {
      c.R = c.Rb, c.G = c.Gb, c.B = c.Bb;
    } else if (c.A < 255) {
      auto mix = [&](std::uint32_t v, std::uint32_t b) {
        // Signed, because the background may be darker than the colour: colour 200, background 100
        // and alpha 128 give 200 - 100 * 128 / 256 = 150.
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(v) +
                                          (static_cast<std::int32_t>(b) - static_cast<std::int32_t>(v)) *
                                              static_cast<std::int32_t>(256 - c.A) / 256);
      };
      c.R = mix(c.R, c.Rb), c.G = mix(c.G, c.Gb), c.B = mix(c.B, c.Bb);
    }
    Byte(2, 255);
    Triple(3, c.B, c.G, c.R);
    const std::uint32_t c1 = Cover(0);
    Coverage(0, c1);
    Positions(0, c1 != 0);
  }

  // Steps 1 to 5 of separating a layer of coverage t from the colour: the
  // alpha and colour channels, and the final t.
  std::uint32_t Separate(Column c, std::uint32_t t) {
    // Blends the background into a pixel that is not opaque, leaving out the share the layer
    // covers. Alpha 200 with coverage 100 gives u = 25600 / 156 = 164, so the colour counts 164 /
    // 256. When the coverage reaches the alpha, only the background is left.
    if (c.A < 255) {
      if (t < c.A) {
        const std::uint32_t u = ((c.A - t) << 8) / (256 - t);
        c.R = (c.R * u + c.Rb * (256 - u)) >> 8;
        c.G = (c.G * u + c.Gb * (256 - u)) >> 8;
        c.B = (c.B * u + c.Bb * (256 - u)) >> 8;
      } else {
        c.R = c.Rb, c.G = c.Gb, c.B = c.Bb;
      }
    }
    const std::uint32_t L = std::max({c.R, c.G, c.B});
    // Black needs no colour, so the alpha can drop by the layer's whole coverage. This case also
    // keeps the division below from meeting a zero.
    if (L == 0) {
      Byte(2, 255 - t);
      Triple(3, 0, 0, 0);
      return 255 - t;
    }
    if (L != 255 && t != 0) {
      // The larger of 255 - t and the strongest channel. An alpha below that channel would push
      // the scaled colour past 255.
      const std::uint32_t a = t + L < 255 ? 255 - t : L;
      Byte(2, a);
      // 65280 is 255 * 256, so channels are scaled by 255 / a. With t and L both 100, a is 155, d
      // is 421 and the channel becomes 164.
      const std::uint32_t d = 65280 / a;
      Triple(3, c.B * d >> 8, c.G * d >> 8, c.R * d >> 8);
      return a;
    }
    // A channel at 255 cannot be brightened to make up for a lower alpha, so nothing is separated;
    // the same holds without coverage.
    Byte(2, 255);
    Triple(3, c.B, c.G, c.R);
    return 255;
  }

  void Efx5(const Column& c) {
    // An answer of 255 means no layer was split off. Otherwise the layer is written as fully
    // covering, since the colour's alpha already carries the amount.
    const std::uint32_t t = Separate(c, Cover(0));
    Coverage(0, t == 255 ? 0 : 255);
    Positions(0, t != 255);
  }

  void Efx52(const Column& c) {
    const std::uint32_t F = Cover(0), G = std::min(Cover(1) + F, 255u);
    // The first layer's share of both: 60 and 40 give 60 * 255 / 100 = 153. With no coverage at
    // all Separate answers 255, and this share is not used.
    const std::uint32_t H = G != 0 ? F * 255 / G : 255;
    const std::uint32_t M = Separate(c, G);
    if (M == 255) {
      Coverage(0, 0);
      Coverage(1, 0);
      Positions(0, false);
      Positions(1, false);
      return;
    }
    Coverage(0, H);
    Positions(0, H != 0);
    Coverage(1, H == 255 ? 0 : 255);
    Positions(1, H != 255);
  }

  // Splits the pixel's alpha into o for the colour and t for the layer. Black can give up the
  // layer's whole coverage, a colour with a channel at 255 gives up none, and those between give
  // up what brightening the colour can make up for.
  void Efx6(Column c) {
    const std::uint32_t l = Cover(0);
    std::uint32_t o = c.A, t = 0;
    const bool first = out_.present[1];
    if (c.A == 0) {
      if (first) Byte(1, 0);
      Byte(2, 0);
      Triple(3, 0, 0, 0);
    } else {
      const std::uint32_t K = std::max({c.R, c.G, c.B});
      if (K == 0) {
        if (l < o) {
          // Alpha 200 and coverage 100 leave 100 for the colour and 100 * 255 / 155 = 164 for the
          // layer. A remainder of 255 would make the divisor zero and is answered with 0.
          t = o - l == 255 ? 0 : l * 255 / (l - o + 255);
          o = o - l;
        } else {
          t = o;
          o = 0;
        }
      } else if (K == 255) {
        t = 0;
      } else {
        // With alpha 200, coverage 100 and strongest channel 100, b is 127, cc is 128 and the
        // channel grows to 199. The colour keeps e = 100 and the layer gets 100 * 255 / 155 = 164.
        const std::uint32_t b = l < o ? l * 255 / o : 255;
        const std::uint32_t cc = K + b < 255 ? 255 - b : K;
        const std::uint32_t d = 65280 / cc;
        c.R = c.R * d >> 8, c.G = c.G * d >> 8, c.B = c.B * d >> 8;
        const std::uint32_t e = (o + o * cc) >> 8;
        t = e < o ? (o - e) * 255 / (255 - e) : 0;
        o = e;
      }
      if (first) Byte(1, t);
      Byte(2, o);
      Triple(3, c.B, c.G, c.R);
    }
    // When slot 1 exists it holds the amount and the coverage is only on or off; otherwise the
    // coverage holds the amount itself.
    Coverage(0, t != 0 ? (first ? 255 : t) : 0);
    Positions(0, t != 0);
  }

  // The colour over the background, and the layers' own colours.
  void EfxColours(const Column& c, int layers) {
    Byte(2, 255);
    if (c.A == 255) {
      Triple(3, c.B, c.G, c.R);
    } else {
      auto mix = [&](std::uint32_t v, std::uint32_t b) {
        // Alpha 127 is exactly half: colour 200 over background 100 gives 100 + 128 * 100 / 256 =
        // 150.
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(b) +
                                          static_cast<std::int32_t>(c.A + 1) *
                                              (static_cast<std::int32_t>(v) - static_cast<std::int32_t>(b)) / 256);
      };
      Triple(3, mix(c.B, c.Bb), mix(c.G, c.Gb), mix(c.R, c.Rb));
    }
    for (int k = 0; k < layers; ++k) {
      // The whole word is tested, so a layer with a colour but a zero coverage byte still counts.
      const bool on = Slot(k) != 0;
      Coverage(k, on ? 1 : 0);
      Positions(k, on);
    }
  }

  // Keeps the pixel's alpha instead of flattening it, and shows the layer only where the pixel has
  // some alpha.
  void Efx6A(const Column& c) {
    const bool on = c.A != 0;
    Byte(2, c.A);
    if (on) Triple(3, c.B, c.G, c.R);
    else Triple(3, 0, 0, 0);
    const bool layer = on && Slot(0) != 0;
    Coverage(0, layer ? 1 : 0);
    Positions(0, layer);
  }

  const EfxSettings& s_;
  const EfxRowInputs& in_;
  EfxChannels& out_;
  std::size_t i_ = 0;
};

}  // namespace

// Only the type and the colour option come from the job; live keeps its default.
EfxSettings JobEfxSettings() {
  EfxSettings s;
  s.type = static_cast<std::int32_t>(gJob.effect.formatCode);
  s.layerColours = gJob.effect.overlay;
  return s;
}

// Decides which slots the type uses and gives each of them one zeroed store: bytes, triples or
// values. It must run before FillEfxRow, with the same settings and at least the same width.
void EfxChannels::Prepare(const EfxSettings& s, std::int32_t width) {
  for (bool& p : present) p = false;
  auto on = [&](std::initializer_list<int> slots) {
    for (int slot : slots) present[slot] = true;
  };
  auto layers = [&](int n) {
    for (int k = 0; k < n; ++k) on({4 + 3 * k, 5 + 3 * k, 6 + 3 * k});
  };
  switch (s.type) {
    case 0: on({1}); break;
    case 1: on({2, 3}); break;
    case 2: on({1, 2, 3}); break;
    case 3:
    case 9:
    case 10: layers(1); break;
    case 4: layers(2); break;
    case 5: layers(3); break;
    case 6:
    case 11: on({2, 3}), layers(1); break;
    case 7: on({2, 3}), layers(2); break;
    case 8:
      on({2, 3}), layers(1);
      // Efx6 reads this mark to decide where the layer's amount goes.
      if (s.live) on({1});
      break;
    default: break;
  }
  const auto w = static_cast<std::size_t>(std::max(width, 0));
  for (int slot = 1; slot <= kEfxSlots; ++slot) {
    // Assigning clears what an earlier row or type left, and stores not in use shrink to nothing.
    // A negative width counts as 0.
    bytes[slot].assign(present[slot] && !IsTriple(slot, s) && !IsValue(slot) ? w : 0, 0);
    triples[slot].assign(present[slot] && IsTriple(slot, s) ? 3 * w : 0, 0);
    values[slot].assign(present[slot] && IsValue(slot) ? w : 0, 0.0);
  }
}

void FillEfxRow(const EfxSettings& s, const EfxRowInputs& in, std::int32_t width, EfxChannels& out) {
  Filler(s, in, out).Run(width);
}

// Packs two pixels into one word: a brightness byte for each and two colour bytes they share. Two
// black pixels give 16 for each brightness and 128 for each colour byte, so 0x80108010.
std::uint32_t EfxColourWord(const std::uint8_t a[3], const std::uint8_t b[3]) {
  auto luma = [](const std::uint8_t t[3]) {
    return ((std::int32_t(t[0]) * 16829 + t[1] * 33039 + t[2] * 6416) >> 16) + 16;
  };
  auto u = [](const std::uint8_t t[3]) { return std::int32_t(t[0]) * 28772 - t[1] * 24092 - t[2] * 4860; };
  auto v = [](const std::uint8_t t[3]) { return std::int32_t(t[2]) * 28766 - t[0] * 9706 - t[1] * 19060; };
  // The sum covers two pixels, so it is divided by 2 * 65536, with half of that added for
  // rounding. The clamp keeps the result in a byte.
  auto chroma = [](std::int32_t sum) { return std::clamp((sum + 65536) / 131072 + 128, 0, 255); };
  const std::uint32_t y0 = static_cast<std::uint32_t>(luma(a)), y1 = static_cast<std::uint32_t>(luma(b));
  const auto k1 = static_cast<std::uint32_t>(chroma(u(a) + u(b)));
  const auto k2 = static_cast<std::uint32_t>(chroma(v(a) + v(b)));
  return y0 | k1 << 8 | y1 << 16 | k2 << 24;
}
