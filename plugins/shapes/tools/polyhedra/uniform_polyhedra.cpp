#include "plugins/shapes/tools/polyhedra/uniform_polyhedra.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <set>

namespace polyhedra {

namespace {

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Length(Vec a) { return std::sqrt(Dot(a, a)); }
Vec Unit(Vec a) { return (1.0 / Length(a)) * a; }

constexpr double kSame = 1e-7;

double Angle(Fraction f) { return std::numbers::pi * f.d / f.n; }

// The three corners of the triangle with the angles of p, q and r, and the
// mirror opposite each, its normal turned towards the corner.
struct Triangle {
  Vec corner[3];
  Vec mirror[3];
};

Triangle MakeTriangle(const Fraction f[3]) {
  const double a = Angle(f[0]), b = Angle(f[1]), c = Angle(f[2]);
  // The sides opposite the angles (spherical law of cosines for angles).
  const double sideB = std::acos((std::cos(b) + std::cos(a) * std::cos(c)) / (std::sin(a) * std::sin(c)));
  const double sideC = std::acos((std::cos(c) + std::cos(a) * std::cos(b)) / (std::sin(a) * std::sin(b)));
  Triangle t;
  t.corner[0] = {0, 0, 1};
  t.corner[1] = {std::sin(sideC), 0, std::cos(sideC)};
  t.corner[2] = {std::sin(sideB) * std::cos(a), std::sin(sideB) * std::sin(a), std::cos(sideB)};
  for (int i = 0; i < 3; ++i) {
    Vec n = Unit(Cross(t.corner[(i + 1) % 3], t.corner[(i + 2) % 3]));
    if (Dot(n, t.corner[i]) < 0) n = -1.0 * n;
    t.mirror[i] = n;
  }
  return t;
}

Vec Reflect(Vec v, Vec n) { return v - (2 * Dot(v, n)) * n; }

// The rotations about the corners, each the product of the two mirrors
// through it, ordered so that their product is the identity.
Vec Rotate(const Triangle& t, int corner, Vec v) {
  const int a = (corner + 1) % 3, b = (corner + 2) % 3;
  return Reflect(Reflect(v, t.mirror[b]), t.mirror[a]);
}

class PointSet {
 public:
  int Find(Vec v) const {
    for (std::size_t i = 0; i < points.size(); ++i)
      if (Length(points[i] - v) < kSame) return int(i);
    return -1;
  }
  int Add(Vec v) {
    const int at = Find(v);
    if (at >= 0) return at;
    points.push_back(v);
    return int(points.size() - 1);
  }
  std::vector<Vec> points;
};

using Move = std::function<Vec(Vec)>;

// The group's generators: the three mirrors, or for a snub the three
// rotations.
std::vector<Move> Generators(const Triangle& t, bool snub) {
  std::vector<Move> moves;
  for (int i = 0; i < 3; ++i) {
    if (snub)
      moves.push_back([&t, i](Vec v) { return Rotate(t, i, v); });
    else
      moves.push_back([n = t.mirror[i]](Vec v) { return Reflect(v, n); });
  }
  return moves;
}

// The generating point of a snub: its three rotations move it by the same
// distance; Newton's method from many starts inside the triangle's cap,
// keeping the first point that lies on the near side of every corner.
bool SnubPoint(const Triangle& t, const Fraction f[3], Vec& out) {
  double k[3];
  for (int i = 0; i < 3; ++i) k[i] = 1 - std::cos(2 * Angle(f[i]));
  auto residual = [&](Vec g, double r[2]) {
    double m[3];
    for (int i = 0; i < 3; ++i) m[i] = k[i] * (1 - Dot(g, t.corner[i]) * Dot(g, t.corner[i]));
    r[0] = m[0] - m[1];
    r[1] = m[1] - m[2];
  };
  const Vec centre = Unit(t.corner[0] + t.corner[1] + t.corner[2]);
  for (int s = 0; s < 400; ++s) {
    // Starts spread over the sphere (a Fibonacci lattice).
    const double z = 1 - 2 * (s + 0.5) / 400, phi = s * std::numbers::pi * (3 - std::sqrt(5.0));
    Vec g = Unit(Vec{std::sqrt(1 - z * z) * std::cos(phi), std::sqrt(1 - z * z) * std::sin(phi), z} + 0.0 * centre);
    bool converged = false;
    for (int it = 0; it < 60; ++it) {
      double r[2];
      residual(g, r);
      if (std::abs(r[0]) + std::abs(r[1]) < 1e-15) {
        converged = true;
        break;
      }
      // Two tangent directions and the numeric Jacobian.
      const Vec u = Unit(Cross(g, std::abs(g.x) < 0.9 ? Vec{1, 0, 0} : Vec{0, 1, 0})), w = Cross(g, u);
      const double h = 1e-7;
      double ru[2], rw[2];
      residual(Unit(g + h * u), ru);
      residual(Unit(g + h * w), rw);
      const double j00 = (ru[0] - r[0]) / h, j10 = (ru[1] - r[1]) / h, j01 = (rw[0] - r[0]) / h, j11 = (rw[1] - r[1]) / h;
      const double det = j00 * j11 - j01 * j10;
      if (std::abs(det) < 1e-14) break;
      const double du = (-r[0] * j11 + r[1] * j01) / det, dw = (-j00 * r[1] + j10 * r[0]) / det;
      g = Unit(g + du * u + dw * w);
    }
    if (!converged) continue;
    bool near = true;
    for (int i = 0; i < 3; ++i) near = near && Dot(g, t.corner[i]) > 1e-6;
    const double edge = k[0] * (1 - Dot(g, t.corner[0]) * Dot(g, t.corner[0]));
    if (near && edge > 1e-6) {
      out = g;
      return true;
    }
  }
  return false;
}

Vec GeneratingPoint(const Triangle& t, Bar bar) {
  const Vec* c = t.corner;
  const Vec* m = t.mirror;
  switch (bar) {
    case Bar::AfterFirst: return c[0];
    case Bar::AfterSecond:
      // On the side PQ, as far from the mirror opposite P as from the one
      // opposite Q.
      return Unit(Dot(c[1], m[1]) * c[0] + Dot(c[0], m[0]) * c[1]);
    case Bar::AfterThird: {
      // As far from all three mirrors: solve n_i . g = 1.
      const Vec a = m[0], b = m[1], d = m[2];
      const Vec g = Cross(b, d) + Cross(d, a) + Cross(a, b);
      return Unit(g);
    }
    case Bar::Snub:
    case Bar::FourCorners: break;
  }
  return {};
}

std::vector<int> Key(std::vector<int> face) {
  std::sort(face.begin(), face.end());
  return face;
}

// The polygon around a corner.  A point on a mirror through the corner
// steps round by the corner's rotation (as a snub's does).  A point on
// neither goes to its neighbours across the two mirrors in turn: the k-th
// corner is the word a b a ... of k mirrors applied to the point, each
// letter crossing the edge the letters before it have moved there.
std::vector<Vec> CornerPolygon(const Triangle& t, int corner, Vec g, bool rotate) {
  std::vector<Vec> polygon{g};
  Vec current = g;
  for (int k = 1; k < 64; ++k) {
    Vec next;
    if (rotate) {
      next = Rotate(t, corner, current);
    } else {
      next = g;
      for (int j = k - 1; j >= 0; --j) next = Reflect(next, t.mirror[(corner + 1 + j % 2) % 3]);
    }
    if (Length(next - g) < kSame) break;
    polygon.push_back(next);
    current = next;
  }
  return polygon;
}

Vec Normal(const std::vector<Vec>& points, const std::vector<int>& face) {
  Vec n;
  for (std::size_t i = 0; i < face.size(); ++i) n = n + Cross(points[face[i]], points[face[(i + 1) % face.size()]]);
  return n;
}

Vec Centroid(const std::vector<Vec>& points, const std::vector<int>& face) {
  Vec c;
  for (int i : face) c = c + points[i];
  return (1.0 / double(face.size())) * c;
}

// Counter-clockwise seen from outside: the polygon's normal away from the
// centre, where the face does not pass through it; and the edges.
Polyhedron Finish(Polyhedron out) {
  for (std::vector<int>& face : out.faces)
    if (Dot(Normal(out.vertices, face), Centroid(out.vertices, face)) < -1e-9) std::reverse(face.begin(), face.end());
  std::set<std::pair<int, int>> edges;
  for (const std::vector<int>& face : out.faces)
    for (std::size_t i = 0; i < face.size(); ++i) {
      const int a = face[i], b = face[(i + 1) % face.size()];
      edges.insert({std::min(a, b), std::max(a, b)});
    }
  out.edges.assign(edges.begin(), edges.end());
  return out;
}

// The regular polygon whose corners run a, b, c, ... with the turn at b
// repeated, when it closes on points of the set within 12 corners.
std::vector<int> RegularPolygon(const PointSet& points, int a, int b, int c) {
  std::vector<int> polygon{a, b, c};
  const Vec first = points.points[b] - points.points[a], second = points.points[c] - points.points[b];
  const Vec axis = Unit(Cross(first, second));
  const double cs = Dot(first, second) / (Length(first) * Length(second));
  const double sn = std::sqrt(std::max(0.0, 1 - cs * cs));
  // Rodrigues: the edge turned about the polygon's normal by the turn at b.
  auto turn = [&](Vec e) { return cs * e + sn * Cross(axis, e) + ((1 - cs) * Dot(axis, e)) * axis; };
  while (polygon.size() <= 12) {
    const Vec p = points.points[polygon.back()], q = points.points[polygon[polygon.size() - 2]];
    const int next = points.Find(p + turn(p - q));
    if (next < 0) return {};
    if (next == a) return polygon;
    polygon.push_back(next);
  }
  return {};
}

// "| 3/2 5/3 3 5/2": its corners lie on the mirrors of the icosahedral
// group, each where eight of the chords from it to the others of its orbit
// are equal (the edges); the faces are the regular polygons those edges
// bound.  The point is found by a scan along one mirror and refined.
Polyhedron FourCorners(const char* name) {
  Polyhedron out;
  out.name = name;
  const Fraction f[3] = {{2, 1}, {3, 1}, {5, 1}};
  const Triangle t = MakeTriangle(f);
  const std::vector<Move> moves = Generators(t, false);
  const Vec c0 = t.corner[0], u = Unit(Cross(t.mirror[2], c0));
  auto orbit = [&](Vec g) {
    PointSet points;
    points.Add(g);
    for (std::size_t i = 0; i < points.points.size() && points.points.size() <= 120; ++i)
      for (const Move& move : moves) points.Add(move(points.points[i]));
    return points;
  };
  // The smallest spread of eight chords from the point, and their length.
  auto spread = [&](double angle, double& edge) {
    const Vec v = std::cos(angle) * c0 + std::sin(angle) * u;
    const PointSet points = orbit(v);
    if (points.points.size() != 60) return 1e9;
    std::vector<double> chords;
    for (std::size_t k = 1; k < points.points.size(); ++k) chords.push_back(Length(points.points[k] - v));
    std::sort(chords.begin(), chords.end());
    if (chords[0] < 0.1) return 1e9;  // next to a smaller orbit
    double best = 1e9;
    for (std::size_t w = 0; w + 8 <= chords.size(); ++w)
      if (chords[w + 7] - chords[w] < best) best = chords[w + 7] - chords[w], edge = chords[w];
    return best;
  };
  const int steps = 20000;
  for (int i = 1; i < steps; ++i) {
    double edge = 0;
    const double at = std::numbers::pi * i / steps, step = std::numbers::pi / steps;
    if (spread(at, edge) > 1e-3 || !(spread(at, edge) <= spread(at - step, edge) && spread(at, edge) <= spread(at + step, edge)))
      continue;
    // Golden-section refinement of the spread's minimum.
    double lo = at - step, hi = at + step;
    const double g = (std::sqrt(5.0) - 1) / 2;
    for (int it = 0; it < 100; ++it) {
      const double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
      double e1, e2;
      if (spread(x1, e1) < spread(x2, e2)) hi = x2; else lo = x1;
    }
    const double angle = (lo + hi) / 2;
    if (spread(angle, edge) > 1e-9) continue;
    const Vec v = std::cos(angle) * c0 + std::sin(angle) * u;
    const PointSet points = orbit(v);
    std::vector<int> near;
    for (std::size_t k = 1; k < points.points.size(); ++k)
      if (std::abs(Length(points.points[k] - v) - edge) < 1e-7) near.push_back(int(k));
    // A face's orbit: a polygon that no element of the group but the
    // identity keeps (its orbit as large as the group) is no face.
    std::set<std::vector<int>> seen;
    std::vector<std::vector<int>> faces;
    for (int a : near)
      for (int c : near) {
        const std::vector<int> seed = a == c ? std::vector<int>{} : RegularPolygon(points, a, 0, c);
        if (seed.empty() || seen.count(Key(seed))) continue;
        std::vector<std::vector<int>> orbitFaces{seed};
        std::set<std::vector<int>> orbitSeen{Key(seed)};
        for (std::size_t k = 0; k < orbitFaces.size(); ++k)
          for (const Move& move : moves) {
            std::vector<int> image;
            for (int p : orbitFaces[k]) image.push_back(points.Find(move(points.points[p])));
            if (orbitSeen.insert(Key(image)).second) orbitFaces.push_back(image);
          }
        if (orbitFaces.size() >= 120) continue;
        for (const auto& face : orbitFaces)
          if (seen.insert(Key(face)).second) faces.push_back(face);
      }
    // Every edge of a face must be an edge, and every edge in two faces.
    std::map<std::pair<int, int>, int> uses;
    bool ok = true;
    for (const auto& face : faces)
      for (std::size_t k = 0; k < face.size(); ++k) {
        const int a = face[k], b = face[(k + 1) % face.size()];
        ok = ok && std::abs(Length(points.points[a] - points.points[b]) - edge) < 1e-7;
        ++uses[{std::min(a, b), std::max(a, b)}];
      }
    for (const auto& [e, n] : uses) ok = ok && n == 2;
    if (!ok) continue;
    out.vertices = points.points;
    out.faces = faces;
    return out;
  }
  return out;
}

}  // namespace

Polyhedron Build(const Symbol& symbol) {
  Polyhedron out;
  out.name = symbol.name;
  const Fraction f[3] = {symbol.p, symbol.q, symbol.r};
  const Triangle t = MakeTriangle(f);
  if (symbol.bar == Bar::FourCorners) return Finish(FourCorners(symbol.name));
  const bool snub = symbol.bar == Bar::Snub;
  Vec g;
  if (snub) {
    if (!SnubPoint(t, f, g)) return out;
  } else {
    g = GeneratingPoint(t, symbol.bar);
  }
  const std::vector<Move> moves = Generators(t, snub);
  PointSet points;
  points.Add(g);
  // No finite group has more than 120 elements: more points mean a symbol
  // whose triangle tiles no sphere.
  for (std::size_t i = 0; i < points.points.size() && points.points.size() <= 120; ++i)
    for (const Move& move : moves) points.Add(move(points.points[i]));
  if (points.points.size() > 120) return out;

  // The faces around the corners, then their orbit.
  std::vector<std::vector<int>> faces;
  std::set<std::vector<int>> seen;
  auto addFace = [&](const std::vector<int>& face) {
    if (face.size() < 3 || !seen.insert(Key(face)).second) return;
    faces.push_back(face);
  };
  auto indices = [&](const std::vector<Vec>& polygon) {
    std::vector<int> face;
    for (const Vec& v : polygon) face.push_back(points.Find(v));
    return face;
  };
  for (int corner = 0; corner < 3; ++corner) {
    const bool onMirror = Length(Reflect(g, t.mirror[(corner + 1) % 3]) - g) < kSame ||
                          Length(Reflect(g, t.mirror[(corner + 2) % 3]) - g) < kSame;
    // A polygon of 2n / d sides with d even is two polygons over each other:
    // no face of the solid.
    if (!snub && !onMirror && f[corner].d % 2 == 0) continue;
    addFace(indices(CornerPolygon(t, corner, g, snub || onMirror)));
  }
  if (snub) addFace(indices({g, Rotate(t, 0, g), Rotate(t, 0, Rotate(t, 1, g))}));
  for (std::size_t i = 0; i < faces.size(); ++i) {
    for (const Move& move : moves) {
      std::vector<int> image;
      for (int v : faces[i]) image.push_back(points.Find(move(points.points[v])));
      addFace(image);
    }
  }
  out.vertices = points.points;
  out.faces = faces;
  return Finish(std::move(out));
}

bool FanFromFirstCorner(const Polyhedron& p, const std::vector<int>& face) {
  const Vec c = Centroid(p.vertices, face);
  const Vec n = Normal(p.vertices, face);
  if (Length(c) < 1e-6) return false;  // through the centre
  // Every turn the same way, and once round.
  double turning = 0;
  for (std::size_t i = 0; i < face.size(); ++i) {
    const Vec a = p.vertices[face[i]], b = p.vertices[face[(i + 1) % face.size()]],
              d = p.vertices[face[(i + 2) % face.size()]];
    const Vec e1 = b - a, e2 = d - b;
    const double s = Dot(Cross(e1, e2), Unit(n)), cs = Dot(e1, e2);
    if (s <= 0) return false;
    turning += std::atan2(s, cs);
  }
  return std::abs(turning - 2 * std::numbers::pi) < 1e-6;
}

std::vector<std::array<Vec, 3>> Triangles(const Polyhedron& p) {
  std::vector<std::array<Vec, 3>> out;
  for (const std::vector<int>& face : p.faces) {
    const std::size_t n = face.size();
    if (FanFromFirstCorner(p, face)) {
      for (std::size_t i = 1; i + 1 < n; ++i) out.push_back({p.vertices[face[0]], p.vertices[face[i]], p.vertices[face[i + 1]]});
    } else {
      const Vec c = Centroid(p.vertices, face);
      for (std::size_t i = 0; i < n; ++i) out.push_back({c, p.vertices[face[i]], p.vertices[face[(i + 1) % n]]});
    }
  }
  return out;
}

const std::vector<Symbol>& Symbols() {
  using B = Bar;
  static const std::vector<Symbol> kSymbols = {
      {"tetrahedron", {3, 1}, {2, 1}, {3, 1}, B::AfterFirst},
      {"truncated tetrahedron", {2, 1}, {3, 1}, {3, 1}, B::AfterSecond},
      {"octahemioctahedron", {3, 2}, {3, 1}, {3, 1}, B::AfterSecond},
      {"tetrahemihexahedron", {3, 2}, {3, 1}, {2, 1}, B::AfterSecond},
      {"octahedron", {4, 1}, {2, 1}, {3, 1}, B::AfterFirst},
      {"cube", {3, 1}, {2, 1}, {4, 1}, B::AfterFirst},
      {"cuboctahedron", {2, 1}, {3, 1}, {4, 1}, B::AfterFirst},
      {"truncated octahedron", {2, 1}, {4, 1}, {3, 1}, B::AfterSecond},
      {"truncated cube", {2, 1}, {3, 1}, {4, 1}, B::AfterSecond},
      {"rhombicuboctahedron", {3, 1}, {4, 1}, {2, 1}, B::AfterSecond},
      {"truncated cuboctahedron", {2, 1}, {3, 1}, {4, 1}, B::AfterThird},
      {"snub cube", {2, 1}, {3, 1}, {4, 1}, B::Snub},
      {"small cubicuboctahedron", {3, 2}, {4, 1}, {4, 1}, B::AfterSecond},
      {"great cubicuboctahedron", {3, 1}, {4, 1}, {4, 3}, B::AfterSecond},
      {"cubohemioctahedron", {4, 3}, {4, 1}, {3, 1}, B::AfterSecond},
      {"cubitruncated cuboctahedron", {4, 3}, {3, 1}, {4, 1}, B::AfterThird},
      {"great rhombicuboctahedron", {3, 2}, {4, 1}, {2, 1}, B::AfterSecond},
      {"small rhombihexahedron", {3, 2}, {2, 1}, {4, 1}, B::AfterThird},
      {"stellated truncated hexahedron", {2, 1}, {3, 1}, {4, 3}, B::AfterSecond},
      {"great truncated cuboctahedron", {4, 3}, {2, 1}, {3, 1}, B::AfterThird},
      {"great rhombihexahedron", {4, 3}, {3, 2}, {2, 1}, B::AfterThird},
      {"icosahedron", {5, 1}, {2, 1}, {3, 1}, B::AfterFirst},
      {"dodecahedron", {3, 1}, {2, 1}, {5, 1}, B::AfterFirst},
      {"icosidodecahedron", {2, 1}, {3, 1}, {5, 1}, B::AfterFirst},
      {"truncated icosahedron", {2, 1}, {5, 1}, {3, 1}, B::AfterSecond},
      {"truncated dodecahedron", {2, 1}, {3, 1}, {5, 1}, B::AfterSecond},
      {"rhombicosidodecahedron", {3, 1}, {5, 1}, {2, 1}, B::AfterSecond},
      {"truncated icosidodecahedron", {2, 1}, {3, 1}, {5, 1}, B::AfterThird},
      {"snub dodecahedron", {2, 1}, {3, 1}, {5, 1}, B::Snub},
      {"small ditrigonal icosidodecahedron", {3, 1}, {5, 2}, {3, 1}, B::AfterFirst},
      {"small icosicosidodecahedron", {5, 2}, {3, 1}, {3, 1}, B::AfterSecond},
      {"small snub icosicosidodecahedron", {5, 2}, {3, 1}, {3, 1}, B::Snub},
      {"small dodecicosidodecahedron", {3, 2}, {5, 1}, {5, 1}, B::AfterSecond},
      {"small stellated dodecahedron", {5, 1}, {2, 1}, {5, 2}, B::AfterFirst},
      {"great dodecahedron", {5, 2}, {2, 1}, {5, 1}, B::AfterFirst},
      {"dodecadodecahedron", {2, 1}, {5, 2}, {5, 1}, B::AfterFirst},
      {"truncated great dodecahedron", {2, 1}, {5, 2}, {5, 1}, B::AfterSecond},
      {"rhombidodecadodecahedron", {5, 2}, {5, 1}, {2, 1}, B::AfterSecond},
      {"small rhombidodecahedron", {2, 1}, {5, 2}, {5, 1}, B::AfterThird},
      {"snub dodecadodecahedron", {2, 1}, {5, 2}, {5, 1}, B::Snub},
      {"ditrigonal dodecadodecahedron", {3, 1}, {5, 3}, {5, 1}, B::AfterFirst},
      {"great ditrigonal dodecicosidodecahedron", {3, 1}, {5, 1}, {5, 3}, B::AfterSecond},
      {"small ditrigonal dodecicosidodecahedron", {5, 3}, {3, 1}, {5, 1}, B::AfterSecond},
      {"icosidodecadodecahedron", {5, 3}, {5, 1}, {3, 1}, B::AfterSecond},
      {"icositruncated dodecadodecahedron", {5, 3}, {3, 1}, {5, 1}, B::AfterThird},
      {"snub icosidodecadodecahedron", {5, 3}, {3, 1}, {5, 1}, B::Snub},
      {"great ditrigonal icosidodecahedron", {3, 2}, {3, 1}, {5, 1}, B::AfterFirst},
      {"great icosicosidodecahedron", {3, 2}, {5, 1}, {3, 1}, B::AfterSecond},
      {"small icosihemidodecahedron", {3, 2}, {3, 1}, {5, 1}, B::AfterSecond},
      {"small dodecicosahedron", {3, 2}, {3, 1}, {5, 1}, B::AfterThird},
      {"small dodecahemidodecahedron", {5, 4}, {5, 1}, {5, 1}, B::AfterSecond},
      {"great stellated dodecahedron", {3, 1}, {2, 1}, {5, 2}, B::AfterFirst},
      {"great icosahedron", {5, 2}, {2, 1}, {3, 1}, B::AfterFirst},
      {"great icosidodecahedron", {2, 1}, {5, 2}, {3, 1}, B::AfterFirst},
      {"great truncated icosahedron", {2, 1}, {5, 2}, {3, 1}, B::AfterSecond},
      {"rhombicosahedron", {2, 1}, {5, 2}, {3, 1}, B::AfterThird},
      {"great snub icosidodecahedron", {2, 1}, {5, 2}, {3, 1}, B::Snub},
      {"small stellated truncated dodecahedron", {2, 1}, {5, 1}, {5, 3}, B::AfterSecond},
      {"truncated dodecadodecahedron", {5, 3}, {2, 1}, {5, 1}, B::AfterThird},
      {"inverted snub dodecadodecahedron", {5, 3}, {2, 1}, {5, 1}, B::Snub},
      {"great dodecicosidodecahedron", {5, 2}, {3, 1}, {5, 3}, B::AfterSecond},
      {"small dodecahemicosahedron", {5, 3}, {5, 2}, {3, 1}, B::AfterSecond},
      {"great dodecicosahedron", {5, 3}, {5, 2}, {3, 1}, B::AfterThird},
      {"great snub dodecicosidodecahedron", {5, 3}, {5, 2}, {3, 1}, B::Snub},
      {"great dodecahemicosahedron", {5, 4}, {5, 1}, {3, 1}, B::AfterSecond},
      {"great stellated truncated dodecahedron", {2, 1}, {3, 1}, {5, 3}, B::AfterSecond},
      {"great rhombicosidodecahedron", {5, 3}, {3, 1}, {2, 1}, B::AfterSecond},
      {"great truncated icosidodecahedron", {5, 3}, {2, 1}, {3, 1}, B::AfterThird},
      {"great inverted snub icosidodecahedron", {5, 3}, {2, 1}, {3, 1}, B::Snub},
      {"great dodecahemidodecahedron", {5, 3}, {5, 2}, {5, 3}, B::AfterSecond},
      {"great icosihemidodecahedron", {3, 2}, {3, 1}, {5, 3}, B::AfterSecond},
      {"small retrosnub icosicosidodecahedron", {3, 2}, {3, 2}, {5, 2}, B::Snub},
      {"great rhombidodecahedron", {3, 2}, {5, 3}, {2, 1}, B::AfterThird},
      {"great retrosnub icosidodecahedron", {3, 2}, {5, 3}, {2, 1}, B::Snub},
      {"great dirhombicosidodecahedron", {3, 2}, {5, 3}, {3, 1}, B::FourCorners},
      {"pentagonal prism", {2, 1}, {5, 1}, {2, 1}, B::AfterSecond},
  };
  return kSymbols;
}

}  // namespace polyhedra
