// The geodesic sphere: the triangular grid of one face of an icosahedron,
// octahedron or tetrahedron in spherical angles, mapped onto every face in
// turn; triangles of their own vertices, and sticks and balls sent once
// however many faces share them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "plugins/shapes/source/shape_build.h"

namespace {

constexpr double kToRadians = 0.0174532925199433;
constexpr double kToDegrees = 57.2957795130824;
constexpr double kTiny = 1e-13;

double Sin(double d) { return std::sin(d * kToRadians); }
double Cos(double d) { return std::cos(d * kToRadians); }
double Positive(double v) { return v > -kTiny && v < 0 ? -v : v; }

double SphericalDistance(double a, double b, double c, double d) {
  return std::acos(std::clamp(Cos(a - b) * Sin(c) * Sin(d) + Cos(c) * Cos(d), -1.0, 1.0)) * kToDegrees;
}
double SphericalSine(double a, double b, double c, double d) {
  return std::asin(std::clamp(Sin(a - b) * Sin(c) / Sin(d), -1.0, 1.0)) * kToDegrees;
}
double EllipseAngle(double e, double phi) {
  if (phi == 90.0) return 90.0;
  if (phi == 270.0) return 270.0;
  const double d = Positive(std::atan(std::tan(phi * kToRadians) / std::pow(e, 0.5)) * kToDegrees);
  if (d >= 0) return std::fabs(d + 180 - phi) < std::fabs(d - phi) ? d + 180 : d;
  return std::fabs(d + 180 - phi) <= std::fabs(d + 360 - phi) ? d + 180 : d + 360;
}
double EllipseRadius(double e, double phi) {
  const double s = Sin(phi), c = Cos(phi);
  return std::pow(e * e / (e * e * s * s + c * c), 0.5);
}

struct Angles {
  double theta, phi, r;
};

struct Geodesic {
  int F, cls, poly;
  bool full, bucky, ellipse;
  double e;
  int N, P, T, C, B;
  std::vector<int> row, column;  // of point n, from 1
  std::vector<Angles> base, face;
  std::vector<std::pair<int, int>> chords, buckyChords;
  std::vector<std::array<int, 3>> triangles;

  int Point(int i, int j) const { return i * (i + 1) / 2 + j + 1; }
  bool Removed(int n) const { return (row[n] + column[n]) % 3 == 0; }
};

// The edges leaving point n that the chord rules give, in their order.
template <class F>
void CandidateEdges(const Geodesic& g, int n, F&& add) {
  const int i = g.row[n], j = g.column[n], N = g.N;
  const int r = j < i ? g.Point(i, j + 1) : 0;
  const int d1 = i < N ? g.Point(i + 1, j) : 0, d2 = i < N ? g.Point(i + 1, j + 1) : 0;
  if (i == N) {
    if (r) add(r);
  } else if (i == j) {
    add(d1), add(d2);
  } else {
    add(r), add(d1), add(d2);
  }
}

void Init(Geodesic& g, int F, int cls, int poly, bool full, bool bucky, double e) {
  g.F = F, g.cls = cls, g.poly = poly, g.full = full, g.bucky = bucky;
  g.ellipse = e != 1.0;
  g.e = e;
  g.N = cls == 1 ? F : F / 2;
  const int N = g.N;
  g.P = N >= 1 ? (N + 1) * (N + 2) / 2 : 0;
  g.T = N * N;
  g.C = g.P + N * N - 1;
  g.B = 0;
  for (int i = 0; i <= F; i += 3) g.B += 2 * i;
  for (int i = 3; i <= F; i += 3) g.B += F - i;
  if (g.P == 0) return;  // class 2 below two divisions has no grid
  g.row.assign(std::size_t(g.P) + 1, 0);
  g.column.assign(std::size_t(g.P) + 1, 0);
  g.base.assign(std::size_t(g.P) + 1, Angles{0, 0, 1});
  g.face = g.base;
  const double s72 = Sin(72), c72 = Cos(72), c36 = Cos(36), root3 = std::pow(3.0, 0.5), root2 = std::pow(2.0, 0.5);
  for (int i = 0; i <= N; ++i)
    for (int j = 0; j <= i; ++j) {
      const int n = g.Point(i, j);
      g.row[n] = i, g.column[n] = j;
      const double a = j, b = i - j, c = F - i;
      double x, y, z;
      if (poly == 1) {
        x = s72 * a, y = c72 * a + b, z = c / (2 * c36) + F / 2.0;
      } else if (poly == 2) {
        x = a, y = b, z = c;
      } else {
        x = root3 * a, y = 2 * b - a, z = (3 * c - a - b) / root2;
      }
      double theta;
      if (y == 0) {
        theta = x == 0 ? 0 : 90;
      } else {
        theta = std::atan(x / y) * kToDegrees;
        if (theta < 0) theta += 180;
      }
      double phi;
      if (z == 0) {
        phi = 90;
      } else {
        const double planar = std::pow(x * x + y * y, 0.5);
        double q = planar / z;
        if (cls == 2) {
          if (poly == 2) q = std::pow(2 * (x * x + y * y), 0.5) / z;
          if (poly == 1) q = planar / (c36 * z);
          if (poly == 3) q = 2 * planar / z;
        }
        phi = std::atan(q) * kToDegrees;
        if (phi < 0) phi += 180;
      }
      g.base[n] = {theta, phi, 1};
    }
  for (int n = 1; n < g.P; ++n) {
    CandidateEdges(g, n, [&](int m) { g.chords.push_back({n, m}); });
    if (!g.Removed(n))
      CandidateEdges(g, n, [&](int m) {
        if (!g.Removed(m)) g.buckyChords.push_back({n, m});
      });
  }
  if (int(g.buckyChords.size()) > g.B) g.buckyChords.resize(std::size_t(g.B));
  for (int n = 1; n <= g.P; ++n) {
    const int i = g.row[n], j = g.column[n];
    if (i >= N) break;
    g.triangles.push_back({n, g.Point(i + 1, j), g.Point(i + 1, j + 1)});
    if (i != j) g.triangles.push_back({n, g.Point(i + 1, j + 1), g.Point(i, j + 1)});
  }
}

void MapFace(Geodesic& g, int f) {
  const double A = std::atan(2.0) * kToDegrees, Tt = std::acos(-1.0 / 3.0) * kToDegrees;
  for (int n = 1; n <= g.P; ++n) {
    if (g.bucky && g.Removed(n)) continue;
    const double th = g.base[n].theta, ph = g.base[n].phi;
    double t = th, p = ph;
    bool mapped = true;
    auto band = [&](double J, double K, double c, double turn, bool south) {
      p = SphericalDistance(J, K, c, ph);
      if (south) p = 180 - p;
      t = SphericalSine(J, K, ph, p) + turn;
    };
    if (g.poly == 1 && g.cls == 1) {
      if (f <= 4) {
        t = th + 72 * f;
      } else if (f <= 9) {
        band(36, th, 180 - A, 36 + 72 * (f - 5), false);
      } else if (f <= 14) {
        band(36, th, 180 - A, 72 + 72 * (f - 10), true);
      } else if (f <= 19) {
        p = 180 - ph, t = th + 36 + 72 * (f - 15);
      } else {
        mapped = false;
      }
    } else if (g.poly == 1) {
      if (f <= 4) {
        t = th + 72 * f;
      } else if (f <= 29 || (f >= 35 && f <= 59)) {
        const int q = f <= 29 ? f - 5 : f - 35, u = q / 5, k = q % 5;
        band(72 * u + 36, 72 * k + th, A, (f <= 29 ? 36 : 72) + 72 * k, f >= 35);
      } else if (f <= 34) {
        p = 180 - ph, t = th + 36 + 72 * (f - 30);
      } else {
        mapped = false;
      }
    } else if (g.poly == 2 && g.cls == 1) {
      if (f <= 3) {
        t = th + 90 * f;
      } else if (f <= 7) {
        t = th + 90 * (f - 4), p = 180 - ph;
      } else {
        mapped = false;
      }
    } else if (g.poly == 2) {
      if (f <= 3) {
        t = th + 90 * f;
      } else if (f <= 19 || (f >= 24 && f <= 39)) {
        const int q = f <= 19 ? f - 4 : f - 24, u = q / 4, k = q % 4;
        band(90 * u + 45, 90 * k + th, 90, 45 + 90 * k, f >= 24);
      } else if (f <= 23) {
        p = 180 - ph, t = th + 90 * (f - 20);
      } else {
        mapped = false;
      }
    } else if (g.cls == 1) {
      if (f <= 2) {
        t = th + 120 * f;
      } else if (f == 3) {
        band(240, th, Tt, 0, false);
        // The sine leaves the angle at the new pole between t and 180 - t;
        // the cosine rule tells them apart point by point.  (A split by
        // rows, found where the sine's value turns, is a row late at some
        // frequencies, 7 among them, and tears the face.)
        const double c = (Cos(ph) - Cos(Tt) * Cos(p)) / (Sin(Tt) * Sin(p));
        if (c < 0) t = 180 - t;
        if (t < 0) t += 360;
      } else {
        mapped = false;
      }
    } else {
      if (f <= 2) {
        t = th + 120 * f;
      } else if (f <= 5) {
        band(60, th, Tt, 60 + 120 * (f - 3), false);
      } else if (f <= 8) {
        band(60, th, Tt, 120 * (f - 6), false);
        p = 180 - p;
      } else if (f <= 11) {
        t = th + 120 * f + 60, p = 180 - ph;
      } else {
        mapped = false;
      }
    }
    if (!mapped) return;  // a face outside the solid changes nothing
    double r = 1;
    if (g.ellipse) {
      p = EllipseAngle(g.e, p);
      r = EllipseRadius(g.e, p);
    }
    g.face[n] = {t, p, r};
  }
}

P3 GeodesicPoint(const Geodesic& g, int n) {
  const Angles& a = g.face[n];
  const double R = Params().geodesicRadius;
  return (R * a.r) * P3{Positive(Sin(a.phi) * Cos(a.theta)), Positive(Sin(a.phi) * Sin(a.theta)), Positive(Cos(a.phi))};
}

bool Near(P3 a, P3 b) {
  return std::fabs(a.x - b.x) < 1e-5 && std::fabs(a.y - b.y) < 1e-5 && std::fabs(a.z - b.z) < 1e-5;
}

int LastFace(const Geodesic& g) {
  if (!g.full) return 0;
  static constexpr int kLast[2][3] = {{19, 7, 3}, {59, 23, 11}};  // octahedron class 2: 24 to 39 repeat 4 to 19
  return kLast[g.cls - 1][g.poly - 1];
}

// The mapped points of the current face, each computed once.
void FacePoints(const Geodesic& g, std::vector<P3>& points) {
  points.resize(std::size_t(g.P) + 1);
  for (int n = 1; n <= g.P; ++n) points[std::size_t(n)] = GeodesicPoint(g, n);
}

// What a section has sent, with a grid over the points so that a new one is
// compared only with those near it: the same answers as comparing it with
// every point sent, without the quadratic cost. Cells are four tolerances
// wide, so two points within the tolerance lie in the same or neighbouring
// cells whatever the rounding of their cell numbers. The points, the chain of
// each slot and the cells' heads share one host block.
class SeenGrid {
 public:
  // Room for `slots` points; false (nothing more to send) when the host
  // refused the block.
  bool Allocate(std::int64_t slots) {
    slots = std::max<std::int64_t>(slots, 1);
    buckets_ = 1;
    while (buckets_ < 2 * slots) buckets_ <<= 1;
    const std::int64_t bytes = slots * std::int64_t(sizeof(P3) + sizeof(std::int32_t)) +
                               buckets_ * std::int64_t(sizeof(std::int32_t));
    block_ = ShapeAlloc(bytes);
    if (!block_) return false;
    points_ = static_cast<P3*>(block_);
    next_ = reinterpret_cast<std::int32_t*>(points_ + slots);
    heads_ = next_ + slots;
    std::fill(heads_, heads_ + buckets_, -1);
    return true;
  }
  void Release() {
    if (block_) ShapeFree(block_);
    block_ = nullptr;
  }
  const P3& operator[](std::int32_t slot) const { return points_[slot]; }
  void Store(std::int32_t slot, P3 p) {
    points_[slot] = p;
    std::int32_t& head = heads_[Bucket(Cell(p.x), Cell(p.y), Cell(p.z))];
    next_[slot] = head;
    head = slot;
  }
  // Calls `match` with every slot whose point may be near p, until it
  // answers true; true then.
  template <class F>
  bool AnyNear(P3 p, F&& match) const {
    const std::int64_t cx = Cell(p.x), cy = Cell(p.y), cz = Cell(p.z);
    for (std::int64_t dx = -1; dx <= 1; ++dx)
      for (std::int64_t dy = -1; dy <= 1; ++dy)
        for (std::int64_t dz = -1; dz <= 1; ++dz)
          for (std::int32_t s = heads_[Bucket(cx + dx, cy + dy, cz + dz)]; s >= 0; s = next_[s])
            if (match(s)) return true;
    return false;
  }
  // A point with a coordinate not finite is near nothing, not even itself.
  static bool Finite(P3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

 private:
  static std::int64_t Cell(double v) {
    // From 2^47 on the doubles are 1/32 apart, further than the tolerance:
    // only an equal one is near, so the value's own bits name its cell.
    // (One shared cell for them all would make every search a scan.)
    if (std::fabs(v) < 0x1p47) return std::int64_t(std::floor(v * 25000.0));
    std::int64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
  }
  std::size_t Bucket(std::int64_t x, std::int64_t y, std::int64_t z) const {
    std::uint64_t h = std::uint64_t(x) * 0x9E3779B97F4A7C15ull;
    h ^= std::uint64_t(y) * 0xC2B2AE3D27D4EB4Full + (h >> 29);
    h ^= std::uint64_t(z) * 0x165667B19E3779F9ull + (h >> 31);
    return std::size_t((h ^ (h >> 32)) & std::uint64_t(buckets_ - 1));
  }
  void* block_ = nullptr;
  P3* points_ = nullptr;
  std::int32_t *next_ = nullptr, *heads_ = nullptr;
  std::int64_t buckets_ = 0;
};

// Each stick is kept under both its ends, so one sent the other way round
// is found from either.
void Sticks(Geodesic& g, const std::vector<std::pair<int, int>>& chords) {
  const int last = LastFace(g);
  SeenGrid seen;
  if (!seen.Allocate(std::int64_t(last + 1) * std::int64_t(chords.size()) * 2)) return;  // nowhere to keep what was sent
  std::int32_t stored = 0;
  std::vector<P3> points;
  for (int f = 0; f <= last; ++f) {
    MapFace(g, f);
    FacePoints(g, points);
    for (const auto& [a, b] : chords) {
      const P3 pa = points[std::size_t(a)], pb = points[std::size_t(b)];
      if (!SeenGrid::Finite(pa) || !SeenGrid::Finite(pb)) {
        EmitStick(pa, pb);
        continue;
      }
      const bool sent = seen.AnyNear(pa, [&](std::int32_t slot) {
        const std::int32_t s = slot & ~1;
        return (Near(pa, seen[s]) && Near(pb, seen[s + 1])) || (Near(pa, seen[s + 1]) && Near(pb, seen[s]));
      });
      if (sent) continue;
      EmitStick(pa, pb);
      seen.Store(2 * stored, pa), seen.Store(2 * stored + 1, pb);
      ++stored;
    }
  }
  seen.Release();
}

void Balls(Geodesic& g) {
  const int last = LastFace(g);
  SeenGrid seen;
  if (!seen.Allocate(std::int64_t(last + 1) * g.P)) return;
  std::int32_t stored = 0;
  const double R = Params().geodesicRadius;
  std::vector<P3> points;
  for (int f = 0; f <= last; ++f) {
    MapFace(g, f);
    FacePoints(g, points);
    for (int n = 1; n <= g.P; ++n) {
      if (g.bucky && g.Removed(n)) continue;
      const P3 p = points[std::size_t(n)];
      if (SeenGrid::Finite(p)) {
        if (seen.AnyNear(p, [&](std::int32_t s) { return Near(p, seen[s]); })) continue;
        seen.Store(stored++, p);
      }
      EmitBall(p, (1.0 / R) * p);
    }
  }
  seen.Release();
}

void Triangles(Geodesic& g) {
  static constexpr int kFlip[2][3] = {{10, 4, 1 << 30}, {30, 20, 6}};
  const int flip = kFlip[g.cls - 1][g.poly - 1], last = LastFace(g);
  const std::uint32_t colour = FaceColour();
  for (int f = 0; f <= last; ++f) {
    MapFace(g, f);
    for (const auto& t : g.triangles) {
      std::int32_t ids[3];
      for (int c = 0; c < 3; ++c) {
        const P3 p = GeodesicPoint(g, t[c]);
        const double length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        ids[c] = Vertex(colour, p, length > 0 ? (1.0 / length) * p : p);
      }
      if (f < flip) {
        ShapeAddFace(colour, 3, ids[0], ids[1], ids[2], 0);
      } else {
        ShapeAddFace(colour, 3, ids[2], ids[1], ids[0], 0);
      }
    }
  }
}

}  // namespace

void BuildGeodesic(int frequency, int cls, int polyhedron, bool fullSphere, bool buckyball, double eccentricity) {
  Geodesic g;
  Init(g, frequency, cls, polyhedron, fullSphere, buckyball, eccentricity);
  if (g.P == 0) return;
  const ShapeParams& p = Params();
  if (buckyball) {
    if (p.stickMode != 0 && cls == 1) Sticks(g, g.buckyChords);
  } else {
    if (p.emitFaces) Triangles(g);
    if (p.stickMode != 0) Sticks(g, g.chords);
  }
  if (p.ballMode != 0) Balls(g);
}
