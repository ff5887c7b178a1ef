// Regions of sampled outlines on a 64-bit integer grid: self-crossings split
// by fill rule, compound paths combined into regions with holes, content cut
// to a clipping outline. Open outlines ride through the Boolean operations as
// thin closed slivers whose extra points are marked, and come back open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "animator/vectorart/value_types.h"

namespace VUZ {

// One outline.
struct TranslationSample {
  std::vector<PathPoint> points;
  bool closed = false;
};
// The outlines of one region: the outer one first, then its holes.
using TranslationSampleGroup = std::vector<TranslationSample>;

// A grid point; the tag is the sample index it came from, -1 for a point the
// Boolean engine made, -2 and below for the offset points of a sliver.
struct GridPoint {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int32_t tag = -1;
  bool operator==(const GridPoint& o) const { return x == o.x && y == o.y; }
};
using GridPolygon = std::vector<GridPoint>;
struct GridPolygonWithHoles {
  GridPolygon outer;
  std::vector<GridPolygon> holes;
};

class Clipper {
 public:
  static std::vector<TranslationSampleGroup> FilterSelfIntersections(int fillRule, const TranslationSample& sample);
  // False for a sample holding a coordinate the grid cannot carry (too large,
  // infinite or not a number): such a sample must not be clipped.
  static bool OnGrid(const TranslationSample& sample);

  // Grid coordinates stay within this bound, so that the Boolean engine's
  // products of coordinate differences cannot overflow.
  static constexpr std::int64_t kGridLimit = (std::int64_t(1) << 31) - 1;

 protected:
  static std::int64_t ToICoord(double x);
  static double ToPReal(std::int64_t i);
  static GridPoint ToIPoint(const PathPoint& p, std::int32_t tag);
  static PathPoint ToPathPoint(const GridPoint& p);
  static std::string ToStr(const GridPoint& p);
  static void NormalizedLineCoefficients(const GridPoint& p, const GridPoint& q, long double& A, long double& B,
                                         long double& C);
  static GridPoint PerpendicularOffset(const GridPoint& a, const GridPoint& b, bool useFirst, double d,
                                       std::int32_t tag);
  static GridPoint AngularBisectorOffset(const GridPoint& a, const GridPoint& b, const GridPoint& c, double d,
                                         std::int32_t tag);
  static long double SignedArea(const GridPolygon& polygon);
  static bool IsCCW(const GridPolygon& polygon) { return SignedArea(polygon) > 0; }
  static void AddSamplePoint(std::vector<PathPoint>& list, const PathPoint& p);
  static GridPolygon ComputeExpandedBBox(const GridPolygon& polygon, std::int64_t margin);
  static GridPolygon Reverse(const GridPolygon& polygon);
  static GridPolygon CloseOpenPath(const GridPolygon& polygon);
  static GridPolygon ToIPolygon(const TranslationSample& sample);
  static TranslationSample ToSample(const GridPolygon& polygon);
  static TranslationSampleGroup ToSampleGroup(const GridPolygon& polygon);
  static TranslationSampleGroup ToSampleGroup(const GridPolygonWithHoles& polygon);
  static std::vector<GridPolygon> InternalFilterSelfIntersections(int fillRule, const GridPolygon& polygon);
  // The region of the positives and negatives by the rule, with holes.
  static std::vector<GridPolygonWithHoles> Combine(int fillRule, const std::vector<GridPolygon>& positives,
                                                   const std::vector<GridPolygon>& negatives,
                                                   const std::vector<GridPolygon>* clips);
};

class DCompoundPathClipper : public Clipper {
 public:
  static std::vector<TranslationSampleGroup> Process(int fillRule, const TranslationSampleGroup& group);
};

class DClippingMaskClipper : public Clipper {
 public:
  static std::vector<TranslationSampleGroup> Process(const TranslationSample& clip, int fillRule,
                                                     const std::vector<TranslationSampleGroup>& groups);
  // Clipped to the union of several outlines (a compound clipping path).
  static std::vector<TranslationSampleGroup> Process(const TranslationSampleGroup& clips, int fillRule,
                                                     const std::vector<TranslationSampleGroup>& groups);
};

}  // namespace VUZ
