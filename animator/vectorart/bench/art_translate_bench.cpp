// Translating and triangulating a drawing of many filled paths with holes,
// against Boost.Polygon's own union of the same grid polygons (the Boolean
// work alone). Goal: the whole translation within three times the union.
#include <benchmark/benchmark.h>

#include <boost/polygon/polygon.hpp>

#include <vector>

#include "animator/vectorart/art_translator.h"
#include "animator/vectorart/triangulation.h"

namespace {

using namespace VUZ;

DSegment line(const Point& a, const Point& b) { return DSegment(a, b, DSegment::Corner); }

// A closed filled square outline, clockwise when asked.
void square(Id<DObject> parent, double x, double y, double a, bool clockwise) {
  std::vector<Point> c{{x, y}, {x + a, y}, {x + a, y + a}, {x, y + a}};
  // Reversing the corners flips the winding, which lets the inner square count against the outer
  // one.
  if (clockwise) std::reverse(c.begin(), c.end());
  auto* path = deref_cast<DPath>(DPath::create(line(c[0], c[1]), parent));
  // The index wraps, so the fourth edge runs from c[3] back to c[0] and the outline ends where it
  // began.
  for (int i = 1; i < 4; ++i) path->append(line(c[i], c[(i + 1) % 4]));
  path->setFillPath(true);
  path->setFillColor(Color(0, 0, 1));
}

// Compound paths on a grid: a 10-unit square with a 4-unit hole each.
Id<DObject> drawing(int count) {
  Id<DObject> document = Document<DObject>::create();
  for (int i = 0; i < count; ++i) {
    // There are 200 compounds to a row, 12 units apart: number 201 sits at (12, 12). The 10-unit
    // squares leave gaps of 2, so neighbours never touch.
    const double x = 12.0 * (i % 200), y = 12.0 * (i / 200);
    Id<DObject> compound = DCompoundPath::create(document);
    square(compound, x, y, 10, false);
    // The hole spans 3 to 7 in both directions, well inside the outer square.
    square(compound, x + 3, y + 3, 4, true);
  }
  return document;
}

void release() {
  purge<DObject>();
  purge<AObject>();
  resetContainer<DObject>();
  resetContainer<AObject>();
}

// Descends through groups and sums the triangles of every surface; any other object counts as
// zero.
int triangulateAll(const Object<AObject>* object) {
  int triangles = 0;
  if (const auto* surface = dynamic_cast<const ASurface*>(object)) {
    TriangulationInput in;
    for (unsigned h = 0; h < surface->numHulls(); ++h) {
      std::vector<std::int32_t> loop;
      for (const PathPoint& p : (*surface)[h].pathPoints()) {
        // Loops hold indices into one point list shared by all hulls of the surface.
        loop.push_back(static_cast<std::int32_t>(in.points.size()));
        in.points.push_back({p.point.x, p.point.y});
      }
      // The first hull is taken as the outer boundary and the rest as its holes.
      if (h == 0) in.outer = loop;
      else in.holes.push_back(loop);
    }
    TriangulationOutput out;
    TriangulatePolygon(in, out, true);
    return static_cast<int>(out.triangles.size());
  }
  if (const auto* group = dynamic_cast<const Group<AObject>*>(object))
    for (auto i = group->back(); i != group->infront(); ++i) triangles += triangulateAll(i->get());
  return triangles;
}

void TranslateAndTriangulate(benchmark::State& state) {
  // The drawing is built once, outside the timing, and serves every iteration.
  const Id<DObject> document = drawing(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Id<AObject> result = Translator().translate(document, {});
    benchmark::DoNotOptimize(triangulateAll(result.get()));
    state.PauseTiming();
    // Clean-up is untimed. Only the translated side is emptied, since the parsed document is
    // needed again in the next round.
    result->destroy();
    purge<AObject>();
    resetContainer<AObject>();
    state.ResumeTiming();
  }
  document->destroy();
  release();
}

// The baseline unites the same squares on an integer grid of 100000 steps per unit, where 3 units
// become 300000. The polygons are prepared before the loop, so conversion is not timed.
void BareUnion(benchmark::State& state) {
  namespace bp = boost::polygon;
  using namespace bp::operators;
  using Polygon = bp::polygon_data<std::int64_t>;
  std::vector<std::pair<Polygon, Polygon>> shapes;
  auto grid = [](double x, double y, double a, bool clockwise) {
    std::vector<bp::point_data<std::int64_t>> c{{std::int64_t(x * 1e5), std::int64_t(y * 1e5)},
                                                {std::int64_t((x + a) * 1e5), std::int64_t(y * 1e5)},
                                                {std::int64_t((x + a) * 1e5), std::int64_t((y + a) * 1e5)},
                                                {std::int64_t(x * 1e5), std::int64_t((y + a) * 1e5)}};
    if (clockwise) std::reverse(c.begin(), c.end());
    Polygon p;
    p.set(c.begin(), c.end());
    return p;
  };
  for (int i = 0; i < state.range(0); ++i) {
    const double x = 12.0 * (i % 200), y = 12.0 * (i / 200);
    shapes.emplace_back(grid(x, y, 10, false), grid(x + 3, y + 3, 4, true));
  }
  for (auto _ : state) {
    std::size_t regions = 0;
    for (const auto& [outer, hole] : shapes) {
      bp::polygon_set_data<std::int64_t> a, b;
      // Both sets receive the same two squares, with the hole flags swapped between them.
      a.insert(outer, false), a.insert(hole, true);
      b.insert(outer, true), b.insert(hole, false);
      std::vector<bp::polygon_with_holes_data<std::int64_t>> out;
      bp::polygon_set_data<std::int64_t> both = a | b;
      // Extracting the polygons with their holes is timed as part of the union.
      both.get(out);
      regions += out.size();
    }
    benchmark::DoNotOptimize(regions);
  }
}

}  // namespace

// Both benchmarks must get the same count for their times to compare; 20000 compounds fill 100
// rows.
BENCHMARK(TranslateAndTriangulate)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BareUnion)->Arg(20000)->Unit(benchmark::kMillisecond);
