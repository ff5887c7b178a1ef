#pragma once
// The settings dialog's preview pictures: line drawings of the shapes,
// made from their own geometry at build time.
#include <cstdint>
#include <string>
#include <vector>

#include "plugins/shapes/tools/polyhedra/uniform_polyhedra.h"

namespace previews {

struct Segment {
  polyhedra::Vec a, b;
};

inline constexpr int kPictureSize = 96;

// The segments seen from a little above and to the side, fitted into the
// square picture: pixels blue, green, red, alpha, darker nearer the eye.
std::vector<std::uint8_t> Draw(const std::vector<Segment>& segments);

// The wireframe of a kind's picture, by picture number (128 none, 129 to
// 142 the kinds).
std::vector<Segment> KindWireframe(int picture);
std::vector<Segment> PolyhedronWireframe(const polyhedra::Polyhedron& p);

}  // namespace previews
