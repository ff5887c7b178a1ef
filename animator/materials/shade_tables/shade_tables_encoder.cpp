/*
 * Computes the preview ball's tables by sampling a sphere pixel by pixel, and offers them to the
 * resource compiler as encoders and decoders. ShadeTableBytes is the common source: for a pixel it
 * takes the coverage, then a normal, then the one value its type asks for. Encoding returns those
 * bytes, and decoding recomputes them and compares, so a table turns back into text only when it
 * is byte for byte the same.
 */
#include "animator/materials/shade_tables/shade_tables_encoder.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string>

namespace {

constexpr double kRadius = 28;
constexpr double kCentre = 31;

struct Normal {
  double x, y, z;
  bool on;
};

// The sphere's normal under a point of the picture (y grows downward).
Normal NormalAt(double px, double py) {
  const double u = px - kCentre, v = py - kCentre, rr = u * u + v * v;
  if (rr > kRadius * kRadius) return {0, 0, 0, false};
  const double z = std::sqrt(std::max(0.0, kRadius * kRadius - rr));
  return {u / kRadius, v / kRadius, z / kRadius, true};
}

// Here k counts entries, not bytes. The value must round into 0..65535; the callers stay within
// 16384 and 32766.
void Put16(std::vector<std::uint8_t>& out, std::size_t k, double v) {
  const auto w = std::uint16_t(std::lround(v));
  out[2 * k] = std::uint8_t(w >> 8);
  out[2 * k + 1] = std::uint8_t(w);
}

// Sixteen samples at offsets -0.375 to 0.375 around the pixel centre; 8 of them inside give 127.5,
// rounded to 128.
std::uint8_t Coverage(int x, int y) {
  int inside = 0;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) inside += NormalAt(x - 0.375 + 0.25 * i, y - 0.375 + 0.25 * j).on;
  return std::uint8_t(std::lround(inside * 255 / 16.0));
}

// The environment in the mirror direction: bright sky above, dark ground below.
std::uint8_t Mirror(const Normal& n) {
  // At the ball's centre ry is 0 and the result 128; a normal tilted 45 degrees upward has ry = -1
  // and gives 255.
  const double ry = 2 * n.z * n.y;  // the view (0, 0, 1) reflected about n, its y
  return std::uint8_t(std::clamp(std::lround(128 - 127 * ry), 0L, 255L));
}

double Highlight(const Normal& n) {
  // Half vector of the light (-1, -1, 1)/sqrt 3 and the view (0, 0, 1).
  const double lx = -1 / std::sqrt(3.0), ly = lx, lz = -lx;
  double hx = lx, hy = ly, hz = lz + 1;
  const double len = std::sqrt(hx * hx + hy * hy + hz * hz);
  hx /= len, hy /= len, hz /= len;
  return std::max(0.0, n.x * hx + n.y * hy + n.z * hz);
}

}  // namespace

std::vector<std::uint8_t> ShadeTableBytes(Atlas::FourCC type) {
  const bool wide = type == kShadeEdgeType || type == kShadeHighlightType;
  if (!wide && type != kShadeCoverageType && type != kShadeMirrorType) return {};
  std::vector<std::uint8_t> out(std::size_t(kShadeTableEntries) * (wide ? 2 : 1), 0);
  for (int x = 0; x < kShadeTableSide; ++x)
    for (int y = 0; y < kShadeTableSide; ++y) {
      const std::size_t k = std::size_t(x) * kShadeTableSide + std::size_t(y);
      const std::uint8_t covered = Coverage(x, y);
      // Edge pixels take the normal of the nearest point on the ball.
      Normal n = NormalAt(x, y);
      // The centre lies outside but some samples hit, so r exceeds 28 and the division is sound.
      if (!n.on && covered) {
        const double u = x - kCentre, v = y - kCentre, r = std::sqrt(u * u + v * v);
        n = {u / r, v / r, 0, true};
      }
      // Uncovered pixels keep the zeros the vector was filled with.
      if (!covered) continue;
      if (type == kShadeCoverageType) out[k] = covered;
      if (type == kShadeMirrorType) out[k] = Mirror(n);
      if (type == kShadeEdgeType) Put16(out, k, n.z * 16384);
      if (type == kShadeHighlightType) Put16(out, k, Highlight(n) * 32766);
    }
  return out;
}

void RegisterShadeTableEncoders(Atlas::ResourceEncoderRegistry& registry) {
  for (Atlas::FourCC type : {kShadeCoverageType, kShadeMirrorType, kShadeEdgeType, kShadeHighlightType}) {
    Atlas::ResourceEncoder encoder;
    encoder.type = type;
    encoder.encode = [type](Atlas::ResourceSourceCursor& body) {
      body.Expect("sphere");
      body.ExpectEnd();
      return ShadeTableBytes(type);
    };
    encoder.decode = [type](std::span<const std::uint8_t> bytes) -> std::optional<std::string> {
      if (std::vector<std::uint8_t>(bytes.begin(), bytes.end()) == ShadeTableBytes(type)) return "sphere\n";
      return std::nullopt;
    };
    registry.Register(encoder);
  }
}
