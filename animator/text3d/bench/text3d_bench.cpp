// Building the part sets of a text (bevel 10, three steps, back bevel)
// against the face triangulation alone ("pz" on the same front regions):
// the whole build should take at most six times the triangulation.
#include <benchmark/benchmark.h>

#include <cmath>

#include "animator/text3d/character_parts.h"
#include "animator/vectorart/triangulation.h"

namespace {

using namespace Glyphar;

constexpr int kGlyphs = 100;
constexpr int kLoopPoints = 200;  // two loops: 400 points a glyph

// The radius swings by 3 to either side in seven waves per turn, and a negative angle step makes
// the loop run clockwise (y up).
Fnt_Contour WavyLoop(double radius, double phase, bool clockwise) {
  PointList points;
  for (int i = 0; i < kLoopPoints; ++i) {
    const double a = (clockwise ? -2 : 2) * M_PI * i / kLoopPoints;
    const double r = radius + 3 * std::sin(7 * a + phase);
    points.emplace_back(r * std::cos(a), r * std::sin(a));
  }
  Fnt_Contour contour;
  // The modulo closes the contour: the last line runs from point 199 back to point 0.
  for (int i = 0; i < kLoopPoints; ++i) contour.push_back(MakeLine(points[i], points[(i + 1) % kLoopPoints]));
  return contour;
}

Fnt_TextOutline Glyphs() {
  Fnt_TextOutline outline;
  // The outer loop stays between radius 97 and 103 and the inner between 57 and 63, so they never
  // cross and each glyph is one region with a hole. The phase g gives the glyphs different waves.
  for (int g = 0; g < kGlyphs; ++g) outline.push_back({WavyLoop(100, g, false), WavyLoop(60, -g, true)});
  return outline;
}

TextToolSettings BenchSettings() {
  TextToolSettings s;
  s.bevelSize = 10;
  s.bevelSteps = 3;
  s.backBevel = true;
  return s;
}

void BM_PartSets(benchmark::State& state) {
  // The shapes point into the contours held by this object, so it has to outlive the loop.
  const TextShapes text = BuildTextShapes(Glyphs(), 100, 170);
  const TextToolSettings s = BenchSettings();
  for (auto _ : state) {
    // The offsets are computed inside the timed loop because they count as part of the build. The
    // same lists then serve as front and back offsets, so both bevels use one ring.
    const BevelShapeLists front = BuildFrontOffsets(text.shapes, BevelInset(s));
    TextParts parts = BuildTextParts(text.shapes, &front, &front, s);
    benchmark::DoNotOptimize(parts);
  }
}
BENCHMARK(BM_PartSets)->Unit(benchmark::kMillisecond);

void BM_FaceTriangulationAlone(benchmark::State& state) {
  const TextShapes text = BuildTextShapes(Glyphs(), 100, 170);
  // The inputs are prepared outside the timed loop, which leaves only the triangulation to be
  // measured.
  std::vector<TriangulationInput> inputs;
  for (const auto& character : text.shapes)
    for (const Fnt_Shape& shape : character) {
      TriangulationInput in;
      for (const Point& p : ContourPoints(*shape.outer)) {
        // The index is taken before the point is added, so it names the point about to be stored.
        // Holes continue the same numbering: after 200 outer points the first hole index is 200.
        in.outer.push_back(std::int32_t(in.points.size()));
        in.points.push_back({p.x, p.y});
      }
      for (const Fnt_FlatContour* hole : shape.holes) {
        in.holes.emplace_back();
        for (const Point& p : ContourPoints(*hole)) {
          in.holes.back().push_back(std::int32_t(in.points.size()));
          in.points.push_back({p.x, p.y});
        }
      }
      inputs.push_back(std::move(in));
    }
  for (auto _ : state) {
    for (const TriangulationInput& in : inputs) {
      // A new output for every polygon keeps results from piling up across iterations.
      TriangulationOutput out;
      TriangulatePolygon(in, out, false);
      benchmark::DoNotOptimize(out);
    }
  }
}
BENCHMARK(BM_FaceTriangulationAlone)->Unit(benchmark::kMillisecond);

}  // namespace
