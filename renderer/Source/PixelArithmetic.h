#pragma once
// The sample arithmetic the reductions and the pixel filters share.  A
// sample is 4 bytes in memory order alpha, red, green, blue.
#include <cstdint>
#include <cstring>

namespace pixel {

inline const unsigned char* At(const unsigned char* row, std::int32_t i) { return row + 4 * i; }

inline void Put(unsigned char* out, std::int32_t a, std::int32_t r, std::int32_t g, std::int32_t b) {
  out[0] = static_cast<unsigned char>(a);
  out[1] = static_cast<unsigned char>(r);
  out[2] = static_cast<unsigned char>(g);
  out[3] = static_cast<unsigned char>(b);
}

inline void PutEmpty(unsigned char* out) { std::memset(out, 0, 4); }

// The linear-light average of n samples through the expansion table `lin`
// and the reduction table `gam` (12-bit values), with the dither value d
// (0 to 15) already drawn: opaque samples average their colours; otherwise
// the alpha comes from the linear alpha sum (empty below one step) and the
// colours are weighted by linear alpha.
template <int n>
void GammaAverage(const unsigned char* const* s, unsigned char* out, const std::int32_t* lin, const std::int32_t* gam,
                  std::int32_t d) {
  std::int32_t byteAlpha = 0;
  for (int k = 0; k < n; ++k) byteAlpha += s[k][0];
  std::int64_t c[3] = {0, 0, 0};
  if (byteAlpha == 255 * n) {
    for (int k = 0; k < n; ++k)
      for (int ch = 0; ch < 3; ++ch) c[ch] += lin[s[k][1 + ch]];
    Put(out, 255, (d + gam[c[0] / n]) / 16, (d + gam[c[1] / n]) / 16, (d + gam[c[2] / n]) / 16);
    return;
  }
  std::int64_t L = 0;
  for (int k = 0; k < n; ++k) L += lin[s[k][0]];
  const std::int32_t g = d + gam[L / n];
  if (g < 16) {
    PutEmpty(out);
    return;
  }
  for (int k = 0; k < n; ++k) {
    const std::int64_t a = lin[s[k][0]];
    for (int ch = 0; ch < 3; ++ch) c[ch] += std::int64_t(lin[s[k][1 + ch]]) * a;
  }
  Put(out, g / 16, (d + gam[c[0] / L]) / 16, (d + gam[c[1] / L]) / 16, (d + gam[c[2] / L]) / 16);
}

}  // namespace pixel
