// libpng's sums: each filtered byte v counts as v below 128, 256 - v above.
#include "renderer/Source/PNG/PngFilters.h"

#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The mask takes a difference modulo 256, so negative values are fine: 3 - 5 = -2 becomes 254 and
// weighs 2.
inline std::size_t Weight(int v) {
  const unsigned b = unsigned(v) & 0xff;
  return b < 128 ? b : 256 - b;
}

// The distances of a + b - c from a, b and c, simplified; ties go to a, then b. For a 10, b 20, c
// 12 they are 8, 2 and 6, so b is taken.
inline int Paeth(int a, int b, int c) {
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

}  // namespace

std::uint8_t ChoosePngFilter(const unsigned char* row, const unsigned char* previous, std::size_t bytes,
                             std::size_t pixel) {
  std::size_t none = 0, sub = 0, up = 0, average = 0, paeth = 0;
  // The first pixel has no left neighbour (zero).
  const std::size_t head = pixel < bytes ? pixel : bytes;
  // With a and c zero, Paeth always predicts b, so its sum grows like that of up, and average
  // halves b alone.
  for (std::size_t i = 0; i < head; ++i) {
    const int x = row[i], b = previous[i];
    none += Weight(x);
    sub += Weight(x);
    up += Weight(x - b);
    average += Weight(x - (b >> 1));
    paeth += Weight(x - b);
  }
  std::size_t i = head;
#if defined(__SSE2__)
  // Sixteen bytes a step, each sum exact: a byte's weight is the lesser of it
  // and its negation, and Paeth's distances are taken on 16-bit lanes.
  const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi8(1);
  __m128i lanes[5] = {zero, zero, zero, zero, zero};
  // Unsigned, the smaller of d and -d is the weight: 254 and 2 give 2. The sum of absolute
  // differences against zero then adds each eight weights into one 64-bit half, which cannot
  // overflow here.
  auto add = [&](__m128i& sum, __m128i x, __m128i predictor) {
    const __m128i d = _mm_sub_epi8(x, predictor);
    sum = _mm_add_epi64(sum, _mm_sad_epu8(_mm_min_epu8(d, _mm_sub_epi8(zero, d)), zero));
  };
  // The distances reach 510, too much for a byte, hence the widening to 16 bits.
  auto predictPaeth = [&](__m128i a, __m128i b, __m128i c) {
    auto abs16 = [](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); };
    __m128i half[2];
    for (int h = 0; h < 2; ++h) {
      const __m128i a16 = h ? _mm_unpackhi_epi8(a, zero) : _mm_unpacklo_epi8(a, zero);
      const __m128i b16 = h ? _mm_unpackhi_epi8(b, zero) : _mm_unpacklo_epi8(b, zero);
      const __m128i c16 = h ? _mm_unpackhi_epi8(c, zero) : _mm_unpacklo_epi8(c, zero);
      const __m128i pa = abs16(_mm_sub_epi16(b16, c16)), pb = abs16(_mm_sub_epi16(a16, c16));
      const __m128i pc = abs16(_mm_sub_epi16(_mm_add_epi16(a16, b16), _mm_add_epi16(c16, c16)));
      // SSE2 has only a signed greater-than for these lanes, so "less or equal" is its inverse;
      // this keeps ties on a, as in the scalar version.
      const __m128i takeA = _mm_andnot_si128(_mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc)),
                                             _mm_set1_epi16(-1));
      const __m128i takeB = _mm_andnot_si128(_mm_cmpgt_epi16(pb, pc), _mm_set1_epi16(-1));
      const __m128i bOrC = _mm_or_si128(_mm_and_si128(takeB, b16), _mm_andnot_si128(takeB, c16));
      half[h] = _mm_or_si128(_mm_and_si128(takeA, a16), _mm_andnot_si128(takeA, bOrC));
    }
    return _mm_packus_epi16(half[0], half[1]);
  };
  auto load = [](const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  // Starting at `head` keeps i - pixel inside the row. Neighbours are unfiltered bytes, so no step
  // depends on an earlier one.
  for (; i + 16 <= bytes; i += 16) {
    const __m128i x = load(row + i), b = load(previous + i), a = load(row + i - pixel), c = load(previous + i - pixel);
    add(lanes[0], x, zero);
    add(lanes[1], x, a);
    add(lanes[2], x, b);
    // The instruction rounds the average up, PNG rounds it down; the low bit of a ^ b is the
    // excess. For 3 and 4 it gives 4, less 1 is 3.
    add(lanes[3], x, _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one)));
    add(lanes[4], x, predictPaeth(a, b, c));
  }
  // Added to the sums the first pixel already left; the order matches `lanes`.
  std::size_t* totals[5] = {&none, &sub, &up, &average, &paeth};
  for (int f = 0; f < 5; ++f) {
    std::uint64_t halves[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(halves), lanes[f]);
    *totals[f] += std::size_t(halves[0] + halves[1]);
  }
#endif
  // Takes the last bytes, fewer than sixteen, or without SSE2 everything after the first pixel.
  for (; i < bytes; ++i) {
    const int x = row[i], b = previous[i], a = row[i - pixel], c = previous[i - pixel];
    none += Weight(x);
    sub += Weight(x - a);
    up += Weight(x - b);
    average += Weight(x - ((a + b) >> 1));
    paeth += Weight(x - Paeth(a, b, c));
  }
  const std::size_t sums[5] = {none, sub, up, average, paeth};
  // The strict comparison keeps the lower number on a tie: sums 90, 70, 70, 80, 75 give 1.
  std::uint8_t best = 0;
  for (std::uint8_t f = 1; f < 5; ++f)
    if (sums[f] < sums[best]) best = f;
  return best;
}
