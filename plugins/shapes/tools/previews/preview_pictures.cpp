/*
 * Turns a picture number or a polyhedron into a list of 3D line segments, and a list of segments
 * into a square image with four bytes per pixel. The small helpers append curves, grids and boxes
 * to a shared output vector, so a shape is built up by calling several of them in turn. The two
 * steps meet only in that segment list: the shapes need no common size, because the drawing scales
 * whatever it gets to fit the picture. An empty list is valid and gives a blank picture.
 */
#include "plugins/shapes/tools/previews/preview_pictures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "plugins/shapes/source/shape_teapot.h"

namespace previews {

namespace {

using polyhedra::Vec;
constexpr double kPi = std::numbers::pi;

Vec At(double x, double y, double z) { return {x, y, z}; }

// A closed curve of n segments through f(0) .. f(n - 1).
template <class F>
void Loop(std::vector<Segment>& out, int n, F&& f) {
  // Each point is computed twice, as the end of one segment and the start of the next, so f must
  // return the same point for the same i or the curve breaks.
  for (int i = 0; i < n; ++i) out.push_back({f(i), f((i + 1) % n)});
}
template <class F>
void Path(std::vector<Segment>& out, int n, F&& f) {
  // Open curve: n counts points, not segments, so 25 points give 24 segments.
  for (int i = 0; i + 1 < n; ++i) out.push_back({f(i), f(i + 1)});
}
void Circle(std::vector<Segment>& out, double radius, double y, int n = 24) {
  Loop(out, n, [&](int i) { return At(radius * std::cos(2 * kPi * i / n), y, radius * std::sin(2 * kPi * i / n)); });
}
// w and d are half-widths, and nx cells need nx + 1 lines: 4 cells with w = 1 put lines at x = -1,
// -0.5, 0, 0.5 and 1.
void Grid(std::vector<Segment>& out, int nx, int nz, double w, double d) {
  for (int i = 0; i <= nx; ++i) out.push_back({At(-w + 2 * w * i / nx, 0, -d), At(-w + 2 * w * i / nx, 0, d)});
  for (int k = 0; k <= nz; ++k) out.push_back({At(-w, 0, -d + 2 * d * k / nz), At(w, 0, -d + 2 * d * k / nz)});
}
// x, y and z are half-sizes. Each of the four sign pairs adds one edge along each axis, 12 in all.
void Box(std::vector<Segment>& out, double x, double y, double z) {
  for (int s = -1; s <= 1; s += 2)
    for (int t = -1; t <= 1; t += 2) {
      out.push_back({At(-x, s * y, t * z), At(x, s * y, t * z)});
      out.push_back({At(s * x, -y, t * z), At(s * x, y, t * z)});
      out.push_back({At(s * x, t * y, -z), At(s * x, t * y, z)});
    }
}
// Latitude and longitude lines of a surface of revolution r(v), y(v), v in [0, 1].
template <class R, class Y>
void Revolution(std::vector<Segment>& out, int rings, int meridians, R&& r, Y&& y) {
  // The end circles at v = 0 and v = 1 are left out, since they may shrink to a point; callers
  // with open or flat ends add them. Three rings draw circles at v = 1/3 and 2/3.
  for (int k = 1; k < rings; ++k) Circle(out, r(double(k) / rings), y(double(k) / rings));
  for (int m = 0; m < meridians; ++m) {
    const double a = 2 * kPi * m / meridians;
    Path(out, 25, [&](int i) {
      const double v = i / 24.0;
      return At(r(v) * std::cos(a), y(v), r(v) * std::sin(a));
    });
  }
}
// pow of a negative base with a fractional exponent is NaN, so the power is taken of the size and
// the sign put back: -0.25 to the 0.5 gives -0.5.
double SignedPower(double x, double p) { return std::copysign(std::pow(std::abs(x), p), x); }

std::vector<Segment> Teapot() {
  std::vector<Segment> out;
  // A cubic Bezier point by its Bernstein weights; t = 0 gives c[0] and t = 1 gives c[3], so
  // curves sharing a corner point meet there.
  auto bezier = [](const Vec c[4], double t) {
    const double s = 1 - t, b[4] = {s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t};
    Vec p;
    for (int i = 0; i < 4; ++i) p = {p.x + b[i] * c[i].x, p.y + b[i] * c[i].y, p.z + b[i] * c[i].z};
    return p;
  };
  for (const auto& patch : kTeapotPatches) {
    Vec c[16];
    // The table stands on z; the pictures stand on y.
    for (int i = 0; i < 16; ++i) {
      const float* q = kTeapotPoints[patch[i]];
      c[i] = At(q[0], q[2] - 1.5, q[1]);
    }
    // Only the patch's four border curves are drawn: rows 0 and 3 here, columns 0 and 3 below,
    // each as 8 chords.
    for (int row = 0; row < 4; row += 3) Path(out, 9, [&](int i) { return bezier(c + 4 * row, i / 8.0); });
    for (int col = 0; col < 4; col += 3) {
      const Vec column[4] = {c[col], c[4 + col], c[8 + col], c[12 + col]};
      Path(out, 9, [&](int i) { return bezier(column, i / 8.0); });
    }
  }
  return out;
}

}  // namespace

std::vector<Segment> PolyhedronWireframe(const polyhedra::Polyhedron& p) {
  std::vector<Segment> out;
  for (const auto& [a, b] : p.edges) out.push_back({p.vertices[a], p.vertices[b]});
  return out;
}

std::vector<Segment> KindWireframe(int picture) {
  std::vector<Segment> out;
  switch (picture) {
    case 129: Grid(out, 4, 4, 1, 1); break;
    case 130: Box(out, 1, 1, 1); break;
    case 131: Revolution(out, 3, 8, [](double) { return 0.6; }, [](double v) { return 2 * v - 1; });
              Circle(out, 0.6, -1), Circle(out, 0.6, 1); break;
    // Only the base gets an end circle; at v = 1 the radius is 0.
    case 132: Revolution(out, 3, 8, [](double v) { return 0.8 * (1 - v); }, [](double v) { return 2 * v - 1; });
              Circle(out, 0.8, -1); break;
    case 133: Revolution(out, 8, 8, [](double v) { return std::sin(kPi * v); }, [](double v) { return -std::cos(kPi * v); }); break;
    case 134:
      for (int k = 0; k < 12; ++k) {
        const double a = 2 * kPi * k / 12;
        Loop(out, 16, [&](int i) {
          const double b = 2 * kPi * i / 16, r = 1 + 0.35 * std::cos(b);
          return At(r * std::cos(a), 0.35 * std::sin(b), r * std::sin(a));
        });
      }
      // The outer and inner equators, 1 + 0.35 and 1 - 0.35.
      Circle(out, 1.35, 0), Circle(out, 0.65, 0);
      break;
    case 135:
      for (double r : {0.8, 0.6}) Revolution(out, 2, 8, [r](double) { return r; }, [](double v) { return 2 * v - 1; });
      for (double y : {-1.0, 1.0}) Circle(out, 0.8, y), Circle(out, 0.6, y);
      break;
    case 136: {  // an icosahedron with its corners pushed in and out
      polyhedra::Polyhedron p = polyhedra::Build(polyhedra::Symbols()[21]);
      // The fixed seed makes each run give the same picture. The top 24 bits of the state scale a
      // corner by 0.8 up to just under 1.2; edges hold indices, so they stay joined to the moved
      // corners.
      std::uint32_t seed = 1234567;
      for (Vec& v : p.vertices) {
        seed = seed * 1664525u + 1013904223u;
        const double k = 0.8 + 0.4 * (seed >> 8) / double(1 << 24);
        v = {k * v.x, k * v.y, k * v.z};
      }
      out = PolyhedronWireframe(p);
      break;
    }
    case 137: {  // the icosahedron's edges halved and put back on the sphere
      const polyhedra::Polyhedron p = polyhedra::Build(polyhedra::Symbols()[21]);
      auto onSphere = [](Vec v) {
        const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        return At(v.x / l, v.y / l, v.z / l);
      };
      for (const auto& f : p.faces) {
        Vec m[3];
        for (int i = 0; i < 3; ++i) {
          const Vec a = p.vertices[f[i]], b = p.vertices[f[(i + 1) % 3]];
          m[i] = onSphere({(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2});
          // Only the first half of each edge is added. The neighbouring face runs along the edge
          // the other way and adds the other half, which relies on all faces being wound alike.
          out.push_back({p.vertices[f[i]], m[i]});
        }
        Loop(out, 3, [&](int i) { return m[i]; });
      }
      break;
    }
    case 138: out = Teapot(); break;
    case 139: {
      // Half circles of radius 0.5 close a straight middle. The pieces meet at v = 0.25 (r = 0.5,
      // y = -0.5) and at v = 0.75 (y = 0.5), and both r and y must keep the same limits.
      auto r = [](double v) { return v < 0.25 ? 0.5 * std::sin(2 * kPi * v) : v > 0.75 ? 0.5 * std::sin(2 * kPi * (1 - v)) : 0.5; };
      auto y = [](double v) { return v < 0.25 ? -0.5 - 0.5 * std::cos(2 * kPi * v) : v > 0.75 ? 0.5 + 0.5 * std::cos(2 * kPi * (1 - v)) : 2 * v - 1; };
      Revolution(out, 8, 8, r, y);
      break;
    }
    case 140:  // powers 1.5 and 0.5
      // k = 0 and k = 8 are the poles, where the loop would shrink to a point. Power 0.5 squares
      // the loops: at w = 45 degrees, 0.707 becomes 0.841.
      for (int k = 1; k < 8; ++k) {
        const double u = -kPi / 2 + kPi * k / 8;
        Loop(out, 32, [&](int i) {
          const double w = -kPi + 2 * kPi * i / 32, c = SignedPower(std::cos(u), 1.5);
          return At(c * SignedPower(std::cos(w), 0.5), SignedPower(std::sin(u), 1.5), c * SignedPower(std::sin(w), 0.5));
        });
      }
      for (int m = 0; m < 8; ++m) {
        const double w = -kPi + 2 * kPi * m / 8;
        Path(out, 25, [&](int i) {
          const double u = -kPi / 2 + kPi * i / 24, c = SignedPower(std::cos(u), 1.5);
          return At(c * SignedPower(std::cos(w), 0.5), SignedPower(std::sin(u), 1.5), c * SignedPower(std::sin(w), 0.5));
        });
      }
      break;
    case 141: Grid(out, 6, 2, 1.2, 0.6); break;
    case 142:
      Box(out, 1.2, 0.5, 0.8);
      // Two lines across the top at x = -0.4 and 0.4 split it into three equal strips.
      for (int i = 1; i < 3; ++i) out.push_back({At(-1.2 + 0.8 * i, 0.5, -0.8), At(-1.2 + 0.8 * i, 0.5, 0.8)});
      break;
    default: break;  // 128: no shape
  }
  return out;
}

std::vector<std::uint8_t> Draw(const std::vector<Segment>& segments) {
  const int n = kPictureSize;
  std::vector<std::uint8_t> pixels(std::size_t(4 * n * n), 255);
  if (segments.empty()) return pixels;
  // Turned 30 degrees about y, then tipped 20 degrees towards the eye.
  const double cy = std::cos(kPi / 6), sy = std::sin(kPi / 6), cx = std::cos(kPi / 9), sx = std::sin(kPi / 9);
  auto view = [&](Vec v) {
    const double x = cy * v.x + sy * v.z, z = -sy * v.x + cy * v.z;
    return Vec{x, cx * v.y - sx * z, sx * v.y + cx * z};
  };
  // The tiny start value keeps the scale finite when every point projects onto the centre.
  double extent = 1e-9;
  for (const Segment& s : segments)
    for (Vec v : {view(s.a), view(s.b)}) extent = std::max({extent, std::abs(v.x), std::abs(v.y)});
  // The farthest point lands 0.44 * 96 = 42.24 pixels from the centre at 48, which leaves a margin
  // of about 6 pixels.
  const double scale = 0.44 * n / extent;
  double nearest = -1e9, farthest = 1e9;
  for (const Segment& s : segments)
    for (Vec v : {view(s.a), view(s.b)}) nearest = std::max(nearest, -v.z), farthest = std::min(farthest, -v.z);
  for (const Segment& s : segments) {
    const Vec a = view(s.a), b = view(s.b);
    // One step more than the length in pixels keeps samples less than a pixel apart, so lines have
    // no gaps, and a segment seen end-on still has a step to divide by.
    const int steps = int(std::ceil(scale * std::hypot(b.x - a.x, b.y - a.y))) + 1;
    for (int i = 0; i <= steps; ++i) {
      const double t = double(i) / steps;
      const int x = int(std::lround(n / 2.0 + scale * (a.x + t * (b.x - a.x))));
      const int y = int(std::lround(n / 2.0 - scale * (a.y + t * (b.y - a.y))));
      if (x < 0 || y < 0 || x >= n || y >= n) continue;
      // Runs from 0 at the farthest to 1 at the nearest, giving greys 200 to 20. When all points
      // share one depth the division would be by zero, so 1 is used.
      const double depth = nearest > farthest ? (-(a.z + t * (b.z - a.z)) - farthest) / (nearest - farthest) : 1;
      const auto grey = std::uint8_t(std::lround(200 - 180 * depth));
      std::uint8_t* p = &pixels[std::size_t(4 * (y * n + x))];
      // The darker value wins, so nearer lines cover farther ones whatever the order of the
      // segments. Alpha stays at the initial 255.
      if (p[0] > grey) p[0] = p[1] = grey, p[2] = std::uint8_t(grey / 2);  // blue-black lines
    }
  }
  return pixels;
}

}  // namespace previews
