/*
 * Cleans up, combines and clips sampled outlines by moving them onto an integer grid, running
 * Boolean operations there and turning the regions back into samples. Each outline is first split
 * at its own crossings, then the pieces are merged under the fill rule, where 1 means even-odd and
 * any other value nonzero, and cut by the clips if there are some. Tags carry identity through the
 * engine: 0 and up is an input point's index, -1 a point the engine made, -2 and below the helper
 * side of an open line. The conversion back reads them to find where an outline began and which
 * part of a sliver was the drawn stroke.
 */
#include "animator/vectorart/path_clipper.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <boost/format.hpp>
#include <boost/polygon/polygon.hpp>

namespace VUZ {

namespace {

namespace bp = boost::polygon;
using BPoint = bp::point_data<std::int64_t>;
using BPolygon = bp::polygon_data<std::int64_t>;
using BPolygonWithHoles = bp::polygon_with_holes_data<std::int64_t>;
using BSet = bp::polygon_set_data<std::int64_t>;

// Grid steps per unit: 1.5 becomes 150000, and one step is 0.00001.
constexpr double kGridScale = 100000;
// Width in grid steps of the sliver an open line is turned into: 0.0001 in sample units.
constexpr double kSliverOffset = 10;

std::int64_t clampToGrid(long double v) {
  // NaN is the one value unequal to itself. It has to go before the cast, as must values out of
  // range, because converting either to an integer is undefined.
  if (!(v == v)) return 0;
  const long double limit = Clipper::kGridLimit;
  return static_cast<std::int64_t>(std::clamp(v, -limit, limit));
}

// The Boolean engine keeps no per-vertex data: an output vertex takes the tag
// of the input vertex at its position, -1 where none lies.
class TagLookup {
 public:
  void add(const GridPolygon& polygon) {
    // try_emplace keeps the first tag stored for a position, so where outlines share a point the
    // one added first wins, and the order of add() calls matters.
    for (const GridPoint& p : polygon) tags_.try_emplace(key(p.x, p.y), p.tag);
  }
  GridPolygon polygon(const BPolygon& in) const {
    GridPolygon out;
    out.reserve(in.size());
    for (const BPoint& p : in) {
      // Lookup is by exact position, which works because input vertices and engine output share
      // the same integer grid.
      const auto i = tags_.find(key(p.x(), p.y()));
      out.push_back({p.x(), p.y(), i == tags_.end() ? -1 : i->second});
    }
    // The engine closes its outlines by repeating the first point.
    if (out.size() > 1 && out.front() == out.back()) out.pop_back();
    return out;
  }

 private:
  struct Hash {
    std::size_t operator()(const std::pair<std::int64_t, std::int64_t>& k) const {
      // Multiplying one coordinate before the xor makes the order count, so that (1, 2) and (2, 1)
      // get different hashes.
      return std::hash<std::int64_t>()(k.first) * 1000003u ^ std::hash<std::int64_t>()(k.second);
    }
  };
  static std::pair<std::int64_t, std::int64_t> key(std::int64_t x, std::int64_t y) { return {x, y}; }
  std::unordered_map<std::pair<std::int64_t, std::int64_t>, std::int32_t, Hash> tags_;
};

BPolygon toBoost(const GridPolygon& polygon) {
  std::vector<BPoint> points;
  points.reserve(polygon.size());
  for (const GridPoint& p : polygon) points.emplace_back(p.x, p.y);
  BPolygon out;
  out.set(points.begin(), points.end());
  return out;
}

// With hole set the outline counts against the region instead of for it, which is how the callers
// below express the opposite winding.
BSet setOf(const GridPolygon& polygon, bool hole) {
  BSet set;
  set.insert(toBoost(polygon), hole);
  return set;
}

// Points inside an odd number of the sets, reduced pairwise.
BSet exclusiveOr(std::vector<BSet> sets) {
  using namespace bp::operators;
  if (sets.empty()) return BSet();
  // Each round halves the number of sets, an odd one passing through untouched: 5 sets become 3,
  // then 2, then 1. Operands stay small for longer than when folding all into one growing set.
  while (sets.size() > 1) {
    std::vector<BSet> next;
    for (std::size_t i = 0; i + 1 < sets.size(); i += 2) next.push_back(sets[i] ^ sets[i + 1]);
    if (sets.size() % 2) next.push_back(std::move(sets.back()));
    sets = std::move(next);
  }
  return std::move(sets.front());
}

// Points of odd winding number about one outline: the fan triangles from its
// first point add up to the winding number, so their exclusive-or is its parity.
BSet oddWinding(const GridPolygon& polygon) {
  // A quad p0 p1 p2 p3 yields the triangles (p0, p1, p2) and (p0, p2, p3). Where the outline is
  // concave they overlap outside it, and the exclusive-or cancels that overlap. Fewer than three
  // points give no triangle and an empty set.
  std::vector<BSet> triangles;
  for (std::size_t i = 1; i + 1 < polygon.size(); ++i) {
    const GridPolygon triangle{polygon[0], polygon[i], polygon[i + 1]};
    const long double cross = (long double)(triangle[1].x - triangle[0].x) * (triangle[2].y - triangle[0].y) -
                              (long double)(triangle[1].y - triangle[0].y) * (triangle[2].x - triangle[0].x);
    // A triangle without area covers nothing, so it is left out.
    if (cross != 0) triangles.push_back(setOf(triangle, false));
  }
  return exclusiveOr(std::move(triangles));
}


// Twice the signed area of the triangle (a, b, c), exactly.
__int128 cross(const GridPoint& a, const GridPoint& b, const GridPoint& c) {
  // One factor is widened before each multiplication, so the product is formed in 128 bits and
  // cannot overflow as a 64-bit one could. With y upwards the result is positive when c lies left
  // of the line from a to b.
  return __int128(b.x - a.x) * (c.y - a.y) - __int128(b.y - a.y) * (c.x - a.x);
}

// Tells whether p is on the segment only if p is already known to be on the line through a and b;
// the ends count as inside.
bool withinBox(const GridPoint& a, const GridPoint& b, const GridPoint& p) {
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}

// Whether the closed segments ab and cd share a point.
bool segmentsMeet(const GridPoint& a, const GridPoint& b, const GridPoint& c, const GridPoint& d) {
  const __int128 c1 = cross(a, b, c), c2 = cross(a, b, d), c3 = cross(c, d, a), c4 = cross(c, d, b);
  // A proper crossing: each segment has its ends strictly on opposite sides of the other.
  if (((c1 > 0 && c2 < 0) || (c1 < 0 && c2 > 0)) && ((c3 > 0 && c4 < 0) || (c3 < 0 && c4 > 0))) return true;
  // What remains is touching, where an end of one segment lies on the other. For (0,0)-(4,0) and
  // (2,0)-(2,3), c1 is 0 and (2,0) is within the first segment's box, so they meet.
  return (c1 == 0 && withinBox(a, b, c)) || (c2 == 0 && withinBox(a, b, d)) || (c3 == 0 && withinBox(c, d, a)) ||
         (c4 == 0 && withinBox(c, d, b));
}

// Whether b lies on the way from a to c.
bool straightThrough(const GridPoint& a, const GridPoint& b, const GridPoint& c) {
  // The dot product tells going on from turning back: (0,0), (2,0), (5,0) gives 6 and passes,
  // while (0,0), (5,0), (2,0) gives -15, so the tip of a spike is kept.
  return cross(a, b, c) == 0 && __int128(b.x - a.x) * (c.x - b.x) + __int128(b.y - a.y) * (c.y - b.y) > 0;
}

// The outline without its corners on straight runs (a filled outline's
// sampled edges carry many): the same region, with fewer points for the
// Boolean work and the triangulation after it.
GridPolygon withoutStraightCorners(const GridPolygon& polygon) {
  GridPolygon out;
  out.reserve(polygon.size());
  for (const GridPoint& p : polygon) {
    while (out.size() >= 2 && straightThrough(out[out.size() - 2], out.back(), p)) out.pop_back();
    out.push_back(p);
  }
  while (out.size() >= 3 && straightThrough(out[out.size() - 2], out.back(), out.front())) out.pop_back();
  // The scan above does not see across the seam between last and first point. If an outline starts
  // in the middle of an edge, as in (2,0), (4,0), (4,4), (0,4), (0,0), only this loop finds that
  // (2,0) is no corner. Points to drop are counted and erased together afterwards.
  std::size_t first = 0;
  while (out.size() - first >= 3 && straightThrough(out.back(), out[first], out[first + 1])) ++first;
  out.erase(out.begin(), out.begin() + std::ptrdiff_t(first));
  return out;
}

// Whether a small outline's edges meet only at their shared corners: no
// crossing, touching or folding back. Such an outline is its own region
// under either rule, as drawn, and needs no Boolean pass. Longer ones are
// left to the engine rather than checked pair by pair.
constexpr std::size_t kSimpleCheckLimit = 64;
bool isSimpleOutline(const GridPolygon& polygon) {
  const std::size_t n = polygon.size();
  if (n < 3 || n > kSimpleCheckLimit) return false;
  bool turns = false;
  for (std::size_t i = 0; i < n; ++i) {
    const GridPoint& a = polygon[(i + n - 1) % n];
    const GridPoint& b = polygon[i];
    const GridPoint& c = polygon[(i + 1) % n];
    if (cross(a, b, c) != 0) {
      turns = true;
      continue;
    }
    // On one line: going on is a corner on an edge, turning back a fold.
    const __int128 dot = __int128(b.x - a.x) * (c.x - b.x) + __int128(b.y - a.y) * (c.y - b.y);
    // Zero comes from a repeated point, which is refused as well.
    if (dot <= 0) return false;
  }
  if (!turns) return false;
  // Neighbouring edges always share a corner and would always count as meeting, so they are
  // skipped here; the loop above has already judged them. At the limit of 64 points this makes
  // 1952 pairs.
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;  // neighbours across the closing edge
      if (segmentsMeet(polygon[i], polygon[i + 1], polygon[j], polygon[(j + 1) % n])) return false;
    }
  return true;
}

}  // namespace

bool Clipper::OnGrid(const TranslationSample& sample) {
  const double limit = double(kGridLimit - 1000) / kGridScale;  // room for a sliver's offset
  // Written as a negated <= so that NaN, for which every comparison is false, is reported as off
  // the grid.
  for (const PathPoint& p : sample.points)
    if (!(std::fabs(p.point.x) <= limit) || !(std::fabs(p.point.y) <= limit)) return false;
  return true;
}

// Truncates towards zero, so 0.000019 and -0.000019 become 1 and -1.
std::int64_t Clipper::ToICoord(double x) { return clampToGrid(std::trunc((long double)x * kGridScale)); }

double Clipper::ToPReal(std::int64_t i) { return double(i) / kGridScale; }

GridPoint Clipper::ToIPoint(const PathPoint& p, std::int32_t tag) {
  return {ToICoord(p.point.x), ToICoord(p.point.y), tag};
}

// The tag is not carried over; whoever needs it must read it before converting.
PathPoint Clipper::ToPathPoint(const GridPoint& p) { return PathPoint(0, Point(ToPReal(p.x), ToPReal(p.y))); }

std::string Clipper::ToStr(const GridPoint& p) {
  // Prints grid steps, not sample units: x = 150000, y = 0 with tag 3 reads
  // (150000.000000,0.000000 3).
  return (boost::format("(%f,%f %d)") % double(p.x) % double(p.y) % p.tag).str();
}

// Gives A, B, C with A² + B² = 1, so that A·x + B·y + C is the signed distance of (x, y) from the
// line, positive to the left of p towards q with y upwards. For (0,0) to (3,4) that is -0.8, 0.6,
// 0, which puts (0,5) at distance 3. Two equal points have no line and give three zeros.
void Clipper::NormalizedLineCoefficients(const GridPoint& p, const GridPoint& q, long double& A, long double& B,
                                         long double& C) {
  if (p == q) {
    A = B = C = 0;
  } else if (p.y == q.y) {
    // Axis-parallel lines get exact coefficients, without a square root or rounding.
    A = 0;
    B = q.x > p.x ? 1 : -1;
    C = q.x > p.x ? -(long double)p.y : (long double)p.y;
  } else if (p.x == q.x) {
    B = 0;
    A = q.y > p.y ? -1 : 1;
    C = q.y > p.y ? (long double)p.x : -(long double)p.x;
  } else {
    const long double dx = (long double)q.x - p.x, dy = (long double)q.y - p.y;
    const long double h = std::sqrt(dx * dx + dy * dy);
    A = ((long double)p.y - q.y) / h;
    B = dx / h;
    C = -A * p.x - B * p.y;
  }
}

// Moves one end of ab by d to the right of its direction, with y upwards: for (0,0) to (100,0) and
// d = 10 the first end goes to (0,-10). A segment without length has no direction and returns the
// base point unmoved.
GridPoint Clipper::PerpendicularOffset(const GridPoint& a, const GridPoint& b, bool useFirst, double d,
                                       std::int32_t tag) {
  const GridPoint& base = useFirst ? a : b;
  const long double dx = (long double)b.x - a.x, dy = (long double)b.y - a.y;
  const long double length = std::sqrt(dx * dx + dy * dy);
  if (!(length > 0)) return {base.x, base.y, tag};
  return {clampToGrid(std::trunc(base.x + d * dy / length)), clampToGrid(std::trunc(base.y - d * dx / length)), tag};
}

// Finds the point where the lines ab and bc, both shifted d to the right, intersect. For (0,0),
// (100,0), (100,100) and d = 10 the shifted lines are y = -10 and x = 110, so the corner goes to
// (110,-10).
GridPoint Clipper::AngularBisectorOffset(const GridPoint& a, const GridPoint& b, const GridPoint& c, double d,
                                         std::int32_t tag) {
  long double A1, B1, C1, A2, B2, C2;
  NormalizedLineCoefficients(a, b, A1, B1, C1);
  NormalizedLineCoefficients(b, c, A2, B2, C2);
  const long double g = A2 * B1 - B2 * A1;
  // g is the sine of the angle between the two directions. Near zero the lines are almost parallel
  // and dividing by it would blow up; repeated points end here too, since their coefficients are
  // zero.
  if (std::fabs(g) <= 0.00001L) return PerpendicularOffset(a, b, false, d, tag);
  const long double r = -C2 - d;
  // No miter limit: a sharp corner's point lies far out, held to the grid.
  return {clampToGrid(std::trunc((B1 * r + B2 * C1 + B2 * d) / g)),
          clampToGrid(std::trunc(-(r * A1 + A2 * C1 + A2 * d) / g)), tag};
}

// Positive for an outline that runs clockwise with y upwards, the opposite sign to cross(): the
// square (0,0), (2,0), (2,2), (0,2) gives -4. The callers use the sign to tell positive from
// negative outlines.
long double Clipper::SignedArea(const GridPolygon& polygon) {
  long double sum = 0;
  for (std::size_t i = 0, n = polygon.size(); i < n; ++i) {
    const GridPoint& p = polygon[i];
    const GridPoint& q = polygon[(i + n - 1) % n];
    sum += ((long double)p.x - q.x) * ((long double)p.y + q.y) / 2;
  }
  return sum;
}

void Clipper::AddSamplePoint(std::vector<PathPoint>& list, const PathPoint& p) {
  if (!list.empty()) {
    const double dx = p.point.x - list.back().point.x, dy = p.point.y - list.back().point.y;
    // A squared distance, so points within 0.0001 of the last kept one are dropped. That is ten
    // grid steps.
    if (dx * dx + dy * dy <= 1e-8) return;
  }
  list.push_back(p);
}

GridPolygon Clipper::ComputeExpandedBBox(const GridPolygon& polygon, std::int64_t margin) {
  if (polygon.empty()) return {};
  std::int64_t minX = polygon[0].x, maxX = minX, minY = polygon[0].y, maxY = minY;
  for (const GridPoint& p : polygon) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  // The margin is applied in long double and clamped, so a box near the edge of the grid cannot
  // overflow.
  minX = clampToGrid((long double)minX - margin), minY = clampToGrid((long double)minY - margin);
  maxX = clampToGrid((long double)maxX + margin), maxY = clampToGrid((long double)maxY + margin);
  return {{minX, minY, -1}, {maxX, minY, -1}, {maxX, maxY, -1}, {minX, maxY, -1}};
}

GridPolygon Clipper::Reverse(const GridPolygon& polygon) { return GridPolygon(polygon.rbegin(), polygon.rend()); }

// Turns an open line into a thin closed outline the engine can work on: the drawn points forwards,
// then their offset copies backwards. For (0,0), (100,0), (100,100) the copies are (0,-10),
// (110,-10), (110,100), tagged -2, -3, -4 and appended in reverse. Counting down from -2 keeps
// them apart from -1, the tag of points the engine makes.
GridPolygon Clipper::CloseOpenPath(const GridPolygon& p) {
  const std::size_t n = p.size();
  if (n < 2) return {};  // nothing to stroke: no region
  std::vector<GridPoint> offsets;
  offsets.reserve(n);
  std::int32_t tag = -2;
  offsets.push_back(PerpendicularOffset(p[0], p[1], true, kSliverOffset, tag--));
  for (std::size_t i = 1; i + 1 < n; ++i)
    offsets.push_back(AngularBisectorOffset(p[i - 1], p[i], p[i + 1], kSliverOffset, tag--));
  offsets.push_back(PerpendicularOffset(p[n - 2], p[n - 1], false, kSliverOffset, tag--));
  GridPolygon out(p);
  out.insert(out.end(), offsets.rbegin(), offsets.rend());
  return out;
}

GridPolygon Clipper::ToIPolygon(const TranslationSample& sample) {
  GridPolygon out;
  out.reserve(sample.points.size());
  for (std::size_t i = 0; i < sample.points.size(); ++i) {
    // The tag is the index in the sample, skipped points included, so tags rise along the outline
    // but may have gaps.
    const GridPoint g = ToIPoint(sample.points[i], static_cast<std::int32_t>(i));
    if (out.empty() || !(out.back() == g)) out.push_back(g);
  }
  if (out.size() >= 2 && out.front() == out.back()) out.pop_back();
  if (!sample.closed) return CloseOpenPath(out);
  return out;
}

TranslationSample Clipper::ToSample(const GridPolygon& polygon) {
  TranslationSample sample;
  bool open = false;
  int firstTag = -1, lastTag = -1;
  for (const GridPoint& p : polygon) {
    // One helper point is enough to show that the polygon came from an open line.
    if (p.tag <= -2) open = true;
    if (p.tag >= 0) {
      if (firstTag < 0) firstTag = p.tag;
      lastTag = p.tag;
    }
  }
  if (!open) {
    // From the input's first point on, where it survived, so the outline
    // starts and ends where it was drawn (a closing edge lies where it did).
    std::size_t start = 0;
    // For tags -1, 5, 2, -1 the output starts at the point tagged 2. If no input point survived,
    // start stays 0.
    for (std::size_t i = 0; i < polygon.size(); ++i)
      if (polygon[i].tag >= 0 && (polygon[start].tag < 0 || polygon[i].tag < polygon[start].tag)) start = i;
    for (std::size_t k = 0; k < polygon.size(); ++k)
      AddSamplePoint(sample.points, ToPathPoint(polygon[(start + k) % polygon.size()]));
    sample.closed = true;
    return sample;
  }
  GridPolygon points = firstTag >= lastTag ? Reverse(polygon) : polygon;
  const std::size_t n = points.size();
  std::size_t start = n;
  for (std::size_t i = 0; i < n; ++i)
    if (points[i].tag >= 0 && (start == n || points[i].tag < points[start].tag)) start = i;
  if (start == n) return sample;  // only offset and crossing points: no stroke left
  const GridPoint& before = points[(start + n - 1) % n];
  // A -1 next to the drawn run is where the sliver was cut, and so the stroke's new end. Tags -1,
  // 1, 2, -1, -3, -2 give the crossing, points 1 and 2, and the second crossing.
  if (before.tag == -1) AddSamplePoint(sample.points, ToPathPoint(before));
  std::size_t i = start, walked = 0;
  // Follows the drawn side only; the first negative tag ends it, and the helper side never reaches
  // the sample.
  while (walked < n && points[i].tag >= 0) {
    AddSamplePoint(sample.points, ToPathPoint(points[i]));
    i = (i + 1) % n;
    ++walked;
  }
  if (walked < n && points[i].tag == -1) AddSamplePoint(sample.points, ToPathPoint(points[i]));
  sample.closed = false;
  return sample;
}

TranslationSampleGroup Clipper::ToSampleGroup(const GridPolygon& polygon) { return {ToSample(polygon)}; }

TranslationSampleGroup Clipper::ToSampleGroup(const GridPolygonWithHoles& polygon) {
  // The outer outline comes first and its holes after it.
  TranslationSampleGroup group{ToSample(polygon.outer)};
  for (const GridPolygon& hole : polygon.holes) group.push_back(ToSample(hole));
  return group;
}

std::vector<GridPolygon> Clipper::InternalFilterSelfIntersections(int fillRule, const GridPolygon& polygon) {
  using namespace bp::operators;
  if (polygon.size() < 3) return {};
  // Taken from the outline as drawn, since its sign decides below which way the pieces run.
  const long double area = SignedArea(polygon);
  if (isSimpleOutline(polygon)) return {polygon};
  BSet kept;
  if (fillRule == 1) {
    kept = oddWinding(polygon);
  } else {
    // Wound either way: the polygon as drawn, and as a hole.
    kept = setOf(polygon, false) | setOf(polygon, true);
  }
  std::vector<BPolygon> pieces;
  kept.get(pieces);
  TagLookup tags;
  tags.add(polygon);
  std::vector<GridPolygon> out;
  for (const BPolygon& piece : pieces) {
    GridPolygon g = tags.polygon(piece);
    // The engine's outlines have a direction of their own. Giving each piece the sign of the drawn
    // outline lets callers still sort it among positives or negatives; an area of exactly 0 counts
    // as negative.
    if ((SignedArea(g) > 0) != (area > 0)) g = Reverse(g);
    out.push_back(std::move(g));
  }
  return out;
}

// Expects outlines already free of self-crossings, as InternalFilterSelfIntersections returns
// them. A null clips means no clipping, whereas an empty list clips everything away.
std::vector<GridPolygonWithHoles> Clipper::Combine(int fillRule, const std::vector<GridPolygon>& positives,
                                                   const std::vector<GridPolygon>& negatives,
                                                   const std::vector<GridPolygon>* clips) {
  using namespace bp::operators;
  TagLookup tags;
  BSet combined;
  if (fillRule == 1) {
    std::vector<BSet> sets;
    // Under even-odd the direction is irrelevant, so both lists go in alike.
    for (const auto* list : {&positives, &negatives})
      for (const GridPolygon& p : *list) sets.push_back(setOf(p, false));
    combined = exclusiveOr(std::move(sets));
  } else {
    BSet a, b;
    // One set counts positives up and negatives down, the other the reverse, and each keeps what
    // is above zero; their union is thus every point with a nonzero total. A negative outline
    // inside a positive one sums to 0 in both and becomes a hole, while a positive one inside a
    // positive sums to 2 and stays filled.
    for (const GridPolygon& p : positives) a.insert(toBoost(p), false), b.insert(toBoost(p), true);
    for (const GridPolygon& p : negatives) a.insert(toBoost(p), true), b.insert(toBoost(p), false);
    combined = a | b;
  }
  // Drawn outlines are entered before the clips, so a point they share keeps its drawn tag.
  for (const auto* list : {&positives, &negatives})
    for (const GridPolygon& p : *list) tags.add(p);
  if (clips) {
    BSet clipSet;
    // The clips add up to one area: being inside any of them is enough.
    for (const GridPolygon& clip : *clips) tags.add(clip), clipSet.insert(toBoost(clip), false);
    combined = clipSet & combined;
  }
  std::vector<BPolygonWithHoles> regions;
  combined.get(regions);
  std::vector<GridPolygonWithHoles> out;
  for (const BPolygonWithHoles& region : regions) {
    GridPolygonWithHoles g;
    g.outer = tags.polygon(BPolygon(region.begin(), region.end()));
    for (auto h = region.begin_holes(); h != region.end_holes(); ++h) g.holes.push_back(tags.polygon(*h));
    out.push_back(std::move(g));
  }
  return out;
}

std::vector<TranslationSampleGroup> Clipper::FilterSelfIntersections(int fillRule, const TranslationSample& sample) {
  std::vector<TranslationSampleGroup> out;
  // Each piece becomes a group of its own, without holes.
  for (const GridPolygon& piece : InternalFilterSelfIntersections(fillRule, ToIPolygon(sample)))
    out.push_back(ToSampleGroup(piece));
  return out;
}

std::vector<TranslationSampleGroup> DCompoundPathClipper::Process(int fillRule, const TranslationSampleGroup& group) {
  std::vector<GridPolygon> positives, negatives;
  TranslationSampleGroup open;
  for (const TranslationSample& s : group) {
    if (!s.closed) {
      // Open lines have no inside to combine, so they bypass the engine and come out unchanged,
      // together in one group ahead of the regions.
      open.push_back(s);
      continue;
    }
    // The rule is applied to each outline here and to all of them together in Combine. Under
    // even-odd the two steps agree with one pass, because the parity of a sum is the exclusive-or
    // of the parities.
    for (GridPolygon& p : InternalFilterSelfIntersections(fillRule, withoutStraightCorners(ToIPolygon(s))))
      (SignedArea(p) > 0 ? positives : negatives).push_back(std::move(p));
  }
  std::vector<TranslationSampleGroup> out;
  if (!open.empty()) out.push_back(std::move(open));
  for (const GridPolygonWithHoles& region : Combine(fillRule, positives, negatives, nullptr))
    out.push_back(ToSampleGroup(region));
  return out;
}

std::vector<TranslationSampleGroup> DClippingMaskClipper::Process(const TranslationSample& clip, int fillRule,
                                                                  const std::vector<TranslationSampleGroup>& groups) {
  return Process(TranslationSampleGroup{clip}, fillRule, groups);
}

std::vector<TranslationSampleGroup> DClippingMaskClipper::Process(const TranslationSampleGroup& clips, int fillRule,
                                                                  const std::vector<TranslationSampleGroup>& groups) {
  std::vector<GridPolygon> clipPolygons;
  // Converted once and used for every group. An open clip becomes a sliver like any open line.
  for (const TranslationSample& clip : clips) clipPolygons.push_back(ToIPolygon(clip));
  std::vector<TranslationSampleGroup> out;
  // Groups are combined one at a time, so they never cut holes into each other. One that lies
  // wholly outside the clips adds nothing to the result.
  for (const TranslationSampleGroup& group : groups) {
    std::vector<GridPolygon> positives, negatives;
    // Open lines go through the engine here, since they must be cut too. Their slivers count as
    // positive whatever their area says, so that a stroke is never taken for a hole under the
    // nonzero rule.
    for (const TranslationSample& s : group)
      for (GridPolygon& p : InternalFilterSelfIntersections(fillRule, ToIPolygon(s)))
        (!s.closed || SignedArea(p) > 0 ? positives : negatives).push_back(std::move(p));
    for (const GridPolygonWithHoles& region : Combine(fillRule, positives, negatives, &clipPolygons))
      out.push_back(ToSampleGroup(region));
  }
  return out;
}

}  // namespace VUZ
