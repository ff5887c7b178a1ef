/*
 * Computes gradient noise at a 3D point by adding the shares of the four corners of the
 * tetrahedron around it. Corners does the geometry and the hashing; the public functions scale its
 * shares by 32, either as one sum or as separate values. The shared table is filled on first use
 * through NoisePermutationInit, which Corners calls itself, so callers need no set-up call.
 * Nothing writes the table after that, so a result depends on the point alone.
 */
#include "animator/dynamics/forces/simplex_noise.h"

namespace {

constexpr int kReference[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180,
};

constexpr int kGradients[12][3] = {{1, 1, 0},  {-1, 1, 0},  {1, -1, 0}, {-1, -1, 0}, {1, 0, 1},  {-1, 0, 1},
                                   {1, 0, -1}, {-1, 0, -1}, {0, 1, 1},  {0, -1, 1},  {0, 1, -1}, {0, -1, -1}};

std::array<int, 512> table;
bool filled = false;

// The reference's floor: an exact integer, zero included, steps down one.
int FastFloor(double v) { return v > 0 ? int(v) : int(v) - 1; }

// The four corners' contributions.
std::array<double, 4> Corners(double x, double y, double z) {
  NoisePermutationInit();
  // Skewing by a third of the coordinate sum maps the simplex grid onto unit cubes, so that
  // flooring finds the cell; the 1/6 below undoes the skew. At (1, 0, 0), s is 1/3, the cell is
  // (1, 0, 0), t is 1/6 and x0, y0 and z0 are each 1/6.
  const double s = (x + y + z) * (1.0 / 3.0);
  const int i = FastFloor(x + s), j = FastFloor(y + s), k = FastFloor(z + s);
  const double t = (i + j + k) * (1.0 / 6.0);
  const double x0 = x - (i - t), y0 = y - (j - t), z0 = z - (k - t);
  int o1[3], o2[3];
  auto set = [](int* o, int a, int b, int c) { o[0] = a, o[1] = b, o[2] = c; };
  // The path from the first corner to the last steps along the largest offset first, then the
  // next. Offsets (0.3, 0.1, 0.2) give o1 = (1, 0, 0) and o2 = (1, 0, 1).
  if (x0 >= y0) {
    if (y0 >= z0) set(o1, 1, 0, 0), set(o2, 1, 1, 0);
    else if (x0 >= z0) set(o1, 1, 0, 0), set(o2, 1, 0, 1);
    else set(o1, 0, 0, 1), set(o2, 1, 0, 1);
  } else {
    if (y0 < z0) set(o1, 0, 0, 1), set(o2, 0, 1, 1);
    else if (x0 < z0) set(o1, 0, 1, 0), set(o2, 0, 1, 1);
    else set(o1, 0, 1, 0), set(o2, 1, 1, 0);
  }
  const int zero[3] = {0, 0, 0}, one[3] = {1, 1, 1};
  const int* offsets[4] = {zero, o1, o2, one};
  const double shifts[4] = {0, 1.0 / 6.0, 1.0 / 3.0, 0.5};
  // The mask wraps negative cells too: -1 becomes 255. The largest index below is then 255 + 1 +
  // 255 = 511, which the doubled table just holds without another wrap.
  const int ii = i & 255, jj = j & 255, kk = k & 255;
  std::array<double, 4> w{};
  for (int c = 0; c < 4; ++c) {
    const int* o = offsets[c];
    const double cx = x0 - o[0] + shifts[c], cy = y0 - o[1] + shifts[c], cz = z0 - o[2] + shifts[c];
    const int g = table[std::size_t(ii + o[0] + table[std::size_t(jj + o[1] + table[std::size_t(kk + o[2])])])] % 12;
    // The share falls with the squared distance from the corner; past 0.6 the corner keeps the
    // zero that w starts with.
    const double f = 0.6 - cx * cx - cy * cy - cz * cz;
    if (f >= 0)
      w[std::size_t(c)] = f * f * f * f * (kGradients[g][0] * cx + kGradients[g][1] * cy + kGradients[g][2] * cz);
  }
  return w;
}

}  // namespace

void NoisePermutationInit() {
  if (filled) return;
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = kReference[i % 256];
  filled = true;
}

const std::array<int, 512>& NoisePermutation() {
  NoisePermutationInit();
  return table;
}

double SimplexNoise3(double x, double y, double z) {
  const std::array<double, 4> w = Corners(x, y, z);
  return 32.0 * (w[0] + w[1] + w[2] + w[3]);
}

float SimplexNoise3f(float x, float y, float z) { return float(SimplexNoise3(x, y, z)); }

std::array<float, 3> SimplexNoiseVector(float x, float y, float z) {
  const std::array<double, 4> w = Corners(x, y, z);
  return {float(32.0 * w[0]), float(32.0 * w[1]), float(32.0 * w[2])};
}
