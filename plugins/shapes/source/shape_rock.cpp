// The rock: an icosahedron on the unit sphere split recursively, each new
// edge midpoint pushed in or out at random by less at every level.  A
// midpoint two triangles share is drawn once and kept in an open-addressed
// table under its angles, so the mesh stays closed.
#include <cmath>
#include <cstring>
#include <numeric>

#include "plugins/shapes/source/shape_build.h"

namespace {

// The degree factor in single precision, widened, so that a rock is the
// same in every build.
constexpr double kRockDegrees = 57.295780181884766;

struct RockVertex {
  double lon, lat, radius;  // degrees, radius 1 on the base sphere
};

struct RockEntry {
  double lon, lat, radius;  // the key angles; lon -1 and lat 0: empty
};

struct RockTable {
  RockEntry* entries = nullptr;
  std::uint32_t capacity = 0, step = 0, stored = 0;
  int levels = 0;
};

// Angles as keys: single precision, shifted into [0, 360), so -216 and 144
// or -180 and 180 name one point.
double KeyAngle(double degrees) {
  const float shifted = static_cast<float>(degrees) + 360.0f;
  return static_cast<double>(std::fmod(shifted, 360.0f));
}

std::uint32_t FloatBits(double key) {
  const float f = static_cast<float>(key);
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// A key is exactly a pair of floats: their bits, mixed, pick the home slot
// (the widened doubles' low words are nearly all zero and would pile every
// key on a handful of slots).
std::uint32_t HomeSlot(const RockTable& t, double lon, double lat) {
  std::uint32_t h = FloatBits(lat) * 0x9E3779B1u ^ FloatBits(lon);
  h ^= h >> 15;
  h *= 0x85EBCA77u;
  h ^= h >> 13;
  return h % t.capacity;
}

// The entry holding the key, or the empty entry where it would go.  The
// table always has empty entries (its capacity exceeds every midpoint a
// rock stores) and the step is coprime to it, so the probe ends.
RockEntry& Probe(RockTable& t, double lon, double lat) {
  std::uint32_t slot = HomeSlot(t, lon, lat);
  for (;;) {
    RockEntry& e = t.entries[slot];
    if ((e.lon == lon && e.lat == lat) || (e.lon == -1.0 && e.lat == 0.0)) return e;
    slot = static_cast<std::uint32_t>((std::uint64_t(slot) + t.step) % t.capacity);
  }
}

std::uint32_t CoprimeGoldenStep(std::uint32_t c) {
  // The golden section of the capacity, rounded; never the section itself.
  const auto base = static_cast<std::int64_t>(static_cast<double>(static_cast<float>(c) * 0.618034f) + 0.5);
  for (std::int64_t k = 1;; ++k) {
    if (std::gcd<std::int64_t, std::int64_t>(c, base + k) == 1) return static_cast<std::uint32_t>(base + k);
    if (base - k > 0 && std::gcd<std::int64_t, std::int64_t>(c, base - k) == 1) return static_cast<std::uint32_t>(base - k);
  }
}

double RockDisplacement(const RockTable& t, int level) {
  const std::uint32_t r1 = ShapeRandom();
  const std::uint32_t r2 = ShapeRandom();
  const double spread = (r1 >> 16) * 1.5259022e-5 - (r2 >> 16) * 1.5259022e-5;
  return spread / std::exp((t.levels - level + 1) * Params().rockSmoothness);
}

P3 Direction(const RockVertex& v) {
  const double lat = v.lat / kRockDegrees, lon = v.lon / kRockDegrees;
  return {std::sin(lat) * std::cos(lon), std::cos(lat), std::sin(lat) * std::sin(lon)};
}

void RockEmitTriangle(const RockVertex& a, const RockVertex& b, const RockVertex& c) {
  const std::uint32_t colour = FaceColour();
  const double scale = Params().rockRadius;
  std::int32_t ids[3];
  const RockVertex* corners[3] = {&a, &b, &c};
  for (int i = 0; i < 3; ++i) {
    const P3 n = Direction(*corners[i]);
    ids[i] = Vertex(colour, (scale * corners[i]->radius) * n, n);
  }
  ShapeAddFace(colour, 3, ids[0], ids[1], ids[2], 0);
}

// The radius of the midpoint between the two ends: the stored one, or a
// new draw recorded for the neighbour that reaches it later.
double MidpointRadius(RockTable& t, const RockVertex& mid, const RockVertex& p, const RockVertex& q, int level) {
  const double lon = KeyAngle(mid.lon), lat = KeyAngle(mid.lat);
  if (t.stored != 0) {
    const RockEntry& e = Probe(t, lon, lat);
    if (e.lon == lon && e.lat == lat) return e.radius;
  }
  const double radius = RockDisplacement(t, level) + (p.radius + q.radius) / 2.0;
  RockEntry& e = Probe(t, lon, lat);
  e = {lon, lat, radius};
  ++t.stored;
  return radius;
}

void RockSubdivide(RockTable& t, RockVertex a, RockVertex b, RockVertex c, int level, bool pole) {
  if (gShape.LastCallbackResult != 0) return;  // nothing more would reach the host
  if (level == 0) {
    RockEmitTriangle(a, b, c);
    return;
  }
  // A pole's longitude means nothing: its edges' midpoints take the other end's.
  RockVertex ab{pole ? b.lon : (a.lon + b.lon) / 2.0, (a.lat + b.lat) / 2.0, 0.0};
  RockVertex ac{pole ? c.lon : (a.lon + c.lon) / 2.0, (a.lat + c.lat) / 2.0, 0.0};
  RockVertex bc{(b.lon + c.lon) / 2.0, (b.lat + c.lat) / 2.0, 0.0};
  ab.radius = MidpointRadius(t, ab, a, b, level);
  ac.radius = MidpointRadius(t, ac, a, c, level);
  bc.radius = MidpointRadius(t, bc, b, c, level);
  RockSubdivide(t, a, ab, ac, level - 1, pole);
  RockSubdivide(t, bc, ac, ab, level - 1, false);
  RockSubdivide(t, ab, b, bc, level - 1, false);
  RockSubdivide(t, ac, bc, c, level - 1, false);
}

// The twenty base triangles as (lon, lat) of A, B and C; the first five and
// the last five start at a pole.
constexpr double kBase[20][6] = {
    {0, 0, 36, 60, -36, 60},          {72, 0, 108, 60, 36, 60},         {144, 0, 180, 60, 108, 60},
    {-72, 0, -36, 60, -108, 60},      {-144, 0, -108, 60, -180, 60},    {0, 120, -36, 60, 36, 60},
    {72, 120, 36, 60, 108, 60},       {144, 120, 108, 60, 180, 60},     {-72, 120, -108, 60, -36, 60},
    {-144, 120, -180, 60, -108, 60},  {36, 60, 72, 120, 0, 120},        {108, 60, 144, 120, 72, 120},
    {-180, 60, -144, 120, -216, 120}, {-36, 60, 0, 120, -72, 120},      {-108, 60, -72, 120, -144, 120},
    {36, 180, 0, 120, 72, 120},       {108, 180, 72, 120, 144, 120},    {-180, 180, -216, 120, -144, 120},
    {-36, 180, -72, 120, 0, 120},     {-108, 180, -144, 120, -72, 120},
};

}  // namespace

std::uint32_t RockTableCapacity(int levels) {
  const std::uint32_t side = IntPower(2, std::uint32_t(levels));
  return 13u * side * (side + 1u);
}

void BuildRock() {
  const ShapeParams& p = Params();
  ShapeRandomSeed(static_cast<std::uint32_t>(p.rockSeed));
  RockTable t;
  t.levels = p.rockDetail;
  t.capacity = RockTableCapacity(t.levels);
  t.step = CoprimeGoldenStep(t.capacity);
  t.entries = static_cast<RockEntry*>(ShapeAlloc(std::int64_t(t.capacity) * std::int64_t(sizeof(RockEntry))));
  if (!t.entries) return;
  for (std::uint32_t i = 0; i < t.capacity; ++i) t.entries[i] = {-1.0, 0.0, 0.0};
  for (int i = 0; i < 20; ++i) {
    const double* r = kBase[i];
    RockSubdivide(t, {r[0], r[1], 1.0}, {r[2], r[3], 1.0}, {r[4], r[5], 1.0}, t.levels, i < 5 || i >= 15);
  }
  ShapeFree(t.entries);
}
