/*
 * Turns small text files into glyph outlines, builds flat contours from point lists, and reads
 * finished parts back to check that they close into a solid. ReadOutline builds its segments with
 * the same Make functions the tests check, so degenerate input is lowered here too. CheckSolid
 * works on what ReadPart returns, welds the vertices of all given parts together and then compares
 * directed edges. The helpers keep no state between calls.
 */
#include "animator/text3d/tests/outline_fixture.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace Glyphar::testing {

// The first drawing line must be an M, because the other commands append to the last contour. The
// pen position at carries each segment's end over as the next one's start.
Fnt_GlyphOutline ReadOutline(const std::string& name) {
  std::ifstream in(std::string(TEST_DATA_DIR) + "/" + name);
  if (!in) throw std::runtime_error("no fixture " + name);
  Fnt_GlyphOutline glyph;
  Point start, at;
  bool open = false;
  // Adds the closing line only when the pen is away from the start. Clearing open matters because
  // Z leaves the pen where it was: the M after it calls close again and would otherwise add the
  // line twice.
  auto close = [&] {
    if (open && !(at == start)) glyph.back().push_back(MakeLine(at, start));
    open = false;
  };
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string op;
    // Skips blank lines, where no word can be read, and lines starting with #.
    if (!(s >> op) || op[0] == '#') continue;
    if (op == "M") {
      // Must run before start changes, or the old contour would be closed to the new one's first
      // point.
      close();
      s >> start.x >> start.y;
      at = start;
      glyph.emplace_back();
      open = true;
    } else if (op == "L") {
      Point e;
      s >> e.x >> e.y;
      glyph.back().push_back(MakeLine(at, e));
      at = e;
    } else if (op == "Q") {
      Point c, e;
      s >> c.x >> c.y >> e.x >> e.y;
      glyph.back().push_back(MakeQuadratic(at, c, e));
      at = e;
    } else if (op == "C") {
      Point c1, c2, e;
      s >> c1.x >> c1.y >> c2.x >> c2.y >> e.x >> e.y;
      glyph.back().push_back(MakeCubic(at, c1, c2, e));
      at = e;
    } else if (op == "Z") {
      close();
    }
  }
  close();
  return glyph;
}

// A fixture without any contour makes at(0) throw.
Fnt_FlatContour FlatFixture(const std::string& name) { return FlattenContour(ReadOutline(name).at(0), 100, 170); }

Fnt_FlatContour FlatLoop(const PointList& loop) {
  Fnt_FlatContour c;
  // The modulo joins the last point to the first, so a loop of four points gives four pieces.
  for (std::size_t i = 0; i < loop.size(); ++i) c.pieces.push_back({loop[i], loop[(i + 1) % loop.size()]});
  return c;
}

PartMesh ReadPart(const Mod_Part& part) {
  PartMesh mesh;
  for (std::int32_t i = 0; i < part.NumVertices(); ++i) {
    Bvl_Point p;
    part.GetVertex(i, p);
    mesh.vertices.push_back(p);
  }
  for (std::int32_t f = 0; f < part.NumFacets(); ++f) {
    IndexList facet;
    part.GetFacet(f, facet);
    mesh.facets.push_back(facet);
  }
  return mesh;
}

SolidCheck CheckSolid(const std::vector<const Mod_Part*>& parts) {
  // Positions within the tolerance are one vertex.
  std::vector<Bvl_Point> welded;
  // The first position found within the tolerance stands for all later ones. The list outlives the
  // single part, so a seam between two parts gets the same ids on both sides.
  auto weld = [&](const Bvl_Point& p) {
    for (std::size_t i = 0; i < welded.size(); ++i)
      if (std::fabs(welded[i].x - p.x) <= 1e-6 && std::fabs(welded[i].y - p.y) <= 1e-6 &&
          std::fabs(welded[i].z - p.z) <= 1e-6)
        return std::int32_t(i);
    welded.push_back(p);
    return std::int32_t(welded.size() - 1);
  };
  // Keyed by direction: (3, 7) and (7, 3) are separate entries.
  std::map<std::pair<std::int32_t, std::int32_t>, int> edges;
  SolidCheck check;
  for (const Mod_Part* part : parts) {
    const PartMesh mesh = ReadPart(*part);
    std::vector<std::int32_t> id;
    for (const Bvl_Point& v : mesh.vertices) id.push_back(weld(v));
    for (const IndexList& facet : mesh.facets) {
      std::vector<std::int32_t> ring;
      for (std::int32_t v : facet)
        if (ring.empty() || ring.back() != id[std::size_t(v)]) ring.push_back(id[std::size_t(v)]);
      // The loop above drops repeats next to each other, 5 5 6 7 to 5 6 7; this drops the one
      // across the wrap, 5 6 7 5 to 5 6 7.
      if (ring.size() > 1 && ring.back() == ring.front()) ring.pop_back();
      if (ring.size() < 3) continue;  // collapsed to an edge: no area
      for (std::size_t k = 0; k < ring.size(); ++k) ++edges[{ring[k], ring[(k + 1) % ring.size()]}];
      // Fan from the first corner: the volume of each triangle's cone to the origin.
      const Bvl_Point& a = welded[std::size_t(ring[0])];
      for (std::size_t k = 1; k + 1 < ring.size(); ++k) {
        const Bvl_Point &b = welded[std::size_t(ring[k])], &c = welded[std::size_t(ring[k + 1])];
        // A sixth of a · (b × c), positive when the corners run counter-clockwise seen from
        // outside. Over a closed surface the cones' surplus cancels, so the origin need not lie
        // inside.
        check.volume += (a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x)) / 6;
      }
    }
  }
  for (const auto& [edge, count] : edges) {
    const auto back = edges.find({edge.second, edge.first});
    // A count of 2 means two facets run the edge the same way, as when one is flipped; a missing
    // way back means a gap. The first such edge ends the check, with volume already summed over
    // all facets.
    if (count != 1 || back == edges.end() || back->second != 1) {
      std::ostringstream s;
      const Bvl_Point &a = welded[std::size_t(edge.first)], &b = welded[std::size_t(edge.second)];
      s << "edge (" << a.x << "," << a.y << "," << a.z << ")-(" << b.x << "," << b.y << "," << b.z << ") used " << count
        << " times, back " << (back == edges.end() ? 0 : back->second);
      check.problem = s.str();
      return check;
    }
  }
  // Without this condition no parts, or only collapsed facets, would pass as a closed solid.
  check.closed = !edges.empty();
  return check;
}

}  // namespace Glyphar::testing
