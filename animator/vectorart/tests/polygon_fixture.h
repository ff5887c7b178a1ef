// Polygons of the triangulation tests, read from small text files:
// "p x y" lines for the points, "outer i ..." and "hole i ..." for the loops.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "animator/vectorart/triangulation.h"

namespace VUZ::testing {

inline TriangulationInput readPolygon(const std::string& name) {
  TriangulationInput input;
  std::ifstream in(std::string(TEST_DATA_DIR) + "/" + name);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string tag;
    fields >> tag;
    if (tag == "p") {
      TriangulationPoint p;
      fields >> p.x >> p.y;
      input.points.push_back(p);
    } else if (tag == "outer" || tag == "hole") {
      std::vector<std::int32_t> loop;
      for (std::int32_t i; fields >> i;) loop.push_back(i);
      if (tag == "outer") input.outer = loop;
      else input.holes.push_back(loop);
    }
  }
  return input;
}

}  // namespace VUZ::testing
