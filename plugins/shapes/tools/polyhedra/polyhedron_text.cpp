/*
 * Writes a polyhedron as scene text, one object per line: SceneText lists edges, corners and face
 * triangles in that order, with coordinates from Point.
 */
#include "plugins/shapes/tools/polyhedra/polyhedron_text.h"

#include <cstdio>

namespace polyhedra {

namespace {

// Ends with the closing bracket; the caller writes the opening one.
std::string Point(const Vec& v) {
  char text[96];
  // Eight decimals, and no negative zero.
  auto tidy = [](double x) { return x == 0 || (x < 5e-9 && x > -5e-9) ? 0.0 : x; };
  // Without tidy, -3e-9 would print as -0.00000000.
  std::snprintf(text, sizeof text, "%.8f, %.8f, %.8f>", tidy(v.x), tidy(v.y), tidy(v.z));
  return text;
}

}  // namespace

std::string SceneText(const Polyhedron& p) {
  const char cr = 13;
  std::string name = p.name.substr(0, 22);
  // Cut above and padded here, the name fills exactly 22 characters.
  name.resize(22, ' ');
  std::string text = name + cr;
  for (const auto& [a, b] : p.edges) text += "cylinder{<" + Point(p.vertices[a]) + ",<" + Point(p.vertices[b]) + ", r}" + cr;
  text += std::string("}") + cr;
  text += std::string("#declare BALLS = union{") + cr;
  for (const Vec& v : p.vertices) text += "sphere{<" + Point(v) + ", r}" + cr;
  text += std::string("}") + cr;
  text += std::string("#declare FACES = union{") + cr;
  for (const auto& t : Triangles(p))
    text += "triangle{<" + Point(t[0]) + ",<" + Point(t[1]) + ",<" + Point(t[2]) + "}" + cr;
  text += std::string("}") + cr;
  return text;
}

}  // namespace polyhedra
