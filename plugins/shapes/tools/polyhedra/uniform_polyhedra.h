#pragma once
// The uniform polyhedra computed from their Wythoff symbols: the fundamental
// spherical triangle of the symbol, the generating point it places in it,
// the orbit of that point under the reflection group (the rotation group
// for snubs) and the orbits of the faces around the triangle's corners.
#include <array>
#include <string>
#include <vector>

namespace polyhedra {

struct Vec {
  double x = 0, y = 0, z = 0;
};

// A corner of the Schwarz triangle: the angle there is pi * d / n.
struct Fraction {
  int n = 2, d = 1;
};

// Where the bar stands: "| p q r" (snub), "p | q r", "p q | r", "p q r |",
// and the one solid of four corners, "| 3/2 5/3 3 5/2".
enum class Bar { Snub, AfterFirst, AfterSecond, AfterThird, FourCorners };

struct Symbol {
  const char* name;
  Fraction p, q, r;
  Bar bar;
};

struct Polyhedron {
  std::string name;
  std::vector<Vec> vertices;             // on the unit sphere
  std::vector<std::vector<int>> faces;   // counter-clockwise seen from outside where outside is defined
  std::vector<std::pair<int, int>> edges;
};

// The polyhedra of the resource file, in their order: U1 to U75 less the
// prisms and antiprisms, then the pentagonal prism.
const std::vector<Symbol>& Symbols();

// The polyhedron of the symbol; empty when the symbol gives no solution.
Polyhedron Build(const Symbol& symbol);

// True when the face's polygon is convex and does not pass through the
// centre: it is cut into a fan from its first corner, else from its centroid.
bool FanFromFirstCorner(const Polyhedron& p, const std::vector<int>& face);

// The triangles of the faces, as the resource text lists them.
std::vector<std::array<Vec, 3>> Triangles(const Polyhedron& p);

}  // namespace polyhedra
