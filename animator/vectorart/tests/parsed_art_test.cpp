/*
 * Checks parsed paths, clipping masks and compound paths against small figures that can be worked
 * out by hand. A path is a chain of joined segments, and the whole part of a path parameter picks
 * the segment while the fraction gives the place along it. The position, ray and intersection
 * tests all rest on that numbering. The fixture empties the DObject side around each test, because
 * the tree keeps objects whose ids have gone out of scope.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "animator/vectorart/parsed_art.h"
#include "animator/vectorart/tests/side_reset.h"

namespace VUZ {
namespace {

using DId = Id<DObject>;

class VectorArtParsedArt : public ::testing::Test {
 protected:
  void SetUp() override { testing::emptySide<DObject>(); }
  void TearDown() override { testing::emptySide<DObject>(); }
  // Needs the id of a live path, as the cast pointer is dereferenced unchecked.
  static DPath& path(const DId& id) { return *deref_cast<DPath>(id); }
  static DSegment line(double x0, double y0, double x1, double y1) {
    return DSegment(Point(x0, y0), Point(x1, y1), DSegment::Corner);
  }
};

TEST_F(VectorArtParsedArt, NewPathCarriesTheUnsetMarkers) {
  const DPath& p = path(DPath::create(DId::NullId));
  // The markers are stored, not calculated, so they are compared exactly and without a tolerance.
  EXPECT_EQ(p.getStrokeColor(), Color(12.3, 45.6, 78.9));
  EXPECT_EQ(p.getFillColor(), Color(12.3, 45.6, 78.9));
  EXPECT_EQ(p.getStrokeWidth(), 1.2345);
  EXPECT_FALSE(p.getFillPath());
  EXPECT_FALSE(p.getClosePath());
  EXPECT_EQ(p.getMiterLimit(), 0);
  EXPECT_EQ(p.getFillRule(), DPath::NonZero);
  EXPECT_EQ(p.numSegments(), 0u);
  EXPECT_EQ(p.type(), ObjectType<DObject>::kPath);
  EXPECT_FALSE(p.isContainer());
}

TEST_F(VectorArtParsedArt, AppendSnapsRoundingAndRefusesGaps) {
  DPath& p = path(DPath::create(line(0, 0, 1, 1), DId::NullId));
  ::testing::internal::CaptureStderr();
  // A gap of 1e-12 counts as rounding: the segment joins without a warning and its start is moved.
  p.append(line(1 + 1e-12, 1, 2, 0));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(p.numSegments(), 2u);
  EXPECT_EQ(p[1].startPoint(), Point(1, 1));  // snapped exactly onto the end
  ::testing::internal::CaptureStderr();
  // The path ends at (2, 0), so a start at (3, 0) leaves a gap of 1: the segment is dropped with
  // one line of warning.
  p.append(line(3, 0, 4, 0));
  const std::string warning = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(p.numSegments(), 2u);
  EXPECT_EQ(warning.rfind("WARNING: ", 0), 0u) << warning;
  EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1);
  ::testing::internal::CaptureStderr();
  // The first prepend is off by 1e-13 and snaps. The second ends at (-4, 0) while the path now
  // starts at (-1, 0), so only that one warns.
  p.prepend(line(-1, 0, 1e-13, 0));
  p.prepend(line(-5, 0, -4, 0));
  const std::string prependWarning = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(prependWarning.begin(), prependWarning.end(), '\n'), 1);
  ASSERT_EQ(p.numSegments(), 3u);
  EXPECT_EQ(p[0].endPoint(), Point(0, 0));
  // The point forms join without a test.
  p.append(Point(9, 9), Vector(), Vector(), DSegment::Smooth);
  // The new segment starts at the old end, (2, 0), however far away its own end point (9, 9) is.
  EXPECT_EQ(p.last()->startPoint(), Point(2, 0));
}

TEST_F(VectorArtParsedArt, RemovalKeepsTheLastSegment) {
  DPath& p = path(DPath::create(line(0, 0, 1, 1), DId::NullId));
  // The path has a single segment, so both removals do nothing.
  p.removeFirst();
  p.removeLast();
  EXPECT_EQ(p.numSegments(), 1u);
}

TEST_F(VectorArtParsedArt, ClosedByGeometryAndPathParameters) {
  DPath& p = path(DPath::create(DId::NullId));
  EXPECT_FALSE(p.isClosed());
  EXPECT_EQ(p.pointAtParam(1), Point());
  p.append(line(0, 0, 2, 0));
  p.append(line(2, 0, 2, 2));
  p.append(line(2, 2, 0, 0));
  // The last end meets the first start at (0, 0), which is enough; the closePath flag stays false
  // and plays no part.
  EXPECT_TRUE(p.isClosed());
  EXPECT_FALSE(p.getClosePath());
  // Three segments give parameters 0 to 3. Values outside are held at the ends, which coincide
  // here, and NaN gives that point too. 1.5 is halfway from (2, 0) to (2, 2), so (2, 1).
  EXPECT_EQ(p.pointAtParam(-1), Point(0, 0));
  EXPECT_EQ(p.pointAtParam(3), Point(0, 0));
  EXPECT_EQ(p.pointAtParam(7), Point(0, 0));
  EXPECT_EQ(p.pointAtParam(1.5), Point(2, 1));
  EXPECT_EQ(p.pointAtParam(NAN), Point(0, 0));
  p.removeLast();
  EXPECT_FALSE(p.isClosed());
}

TEST_F(VectorArtParsedArt, BoundingBoxLeavesTheOriginOut) {
  DPath& p = path(DPath::create(line(10, 5, 20, 6), DId::NullId));
  // A box grown from an initial (0, 0) would report minima of 0 instead of 10 and 5.
  const BBox box = p.boundingBox();
  EXPECT_EQ(box.minX, 10);
  EXPECT_EQ(box.minY, 5);
  EXPECT_EQ(box.maxX, 20);
  EXPECT_EQ(box.maxY, 6);
}

TEST_F(VectorArtParsedArt, Rays) {
  const DPath& slope = path(DPath::create(line(0, 1, 2, 0), DId::NullId));
  // At y = 0.5 the slope from (0, 1) to (2, 0) has reached x = 1, which is 0.5 along the ray.
  const std::vector<IntPoint> one = slope.rayIntersections(Point(0.5, 0.5), Vector(1, 0));
  ASSERT_EQ(one.size(), 1u);
  EXPECT_NEAR(one[0].point.x, 1, 1e-12);
  EXPECT_NEAR(one[0].first, 0.5, 1e-12);

  DPath& square = path(DPath::create(line(1, 0, 2, 0), DId::NullId));
  square.append(line(2, 0, 2, 1));
  square.append(line(2, 1, 1, 1));
  square.append(line(1, 1, 1, 0));
  const std::vector<IntPoint> hits = square.rayIntersections(Point(1.5, 0.5), Vector(1, 0));
  // The left edge lies behind the ray's start, so only the right one is hit. first is the distance
  // along the ray, 2 - 1.5 = 0.5; second is the path parameter, halfway along segment 1.
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_NEAR(hits[0].first, 0.5, 1e-12);
  EXPECT_NEAR(hits[0].second, 1.5, 1e-12);
  // Horizontal edges cross a vertical line.
  const std::vector<IntPoint> axis = square.axisIntersectionsX(1.25);
  ASSERT_EQ(axis.size(), 2u);
  // Here first is the path parameter: x = 1.25 is a quarter along segment 0, while segment 2 runs
  // back from x = 2 to 1, giving 2.75.
  EXPECT_NEAR(axis[0].first, 0.25, 1e-12);
  EXPECT_NEAR(axis[1].first, 2.75, 1e-12);
}

TEST_F(VectorArtParsedArt, PathIntersections) {
  DPath& a = path(DPath::create(line(0, 0, 10, 0), DId::NullId));
  a.append(line(10, 0, 10, 10));
  DPath& b = path(DPath::create(line(5, -5, 5, 5), DId::NullId));
  b.append(line(5, 5, 15, 5));
  EXPECT_TRUE(a.intersections(path(DPath::create(DId::NullId))).empty());
  // The crossings are (5, 0) and (10, 5), halfway along the first and then the second segment of
  // both paths.
  const std::vector<IntPoint> hits = a.intersections(b);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_NEAR(hits[0].first, 0.5, 1e-12);
  EXPECT_NEAR(hits[0].second, 0.5, 1e-12);
  EXPECT_NEAR(hits[1].first, 1.5, 1e-12);
  EXPECT_NEAR(hits[1].second, 1.5, 1e-12);
}

TEST_F(VectorArtParsedArt, ClippingMaskTakesTheFirstChild) {
  const DId clip = DClippingMask::create(DId::NullId);
  const DId a = DPath::create(DId::NullId), b = DPath::create(DId::NullId), c = DPath::create(DId::NullId);
  DClippingMask& mask = *deref_cast<DClippingMask>(clip);
  // Takes the first child out of the list but leaves its parent link alone, so the paths must
  // already be in the group when this runs.
  mask.initMask();
  EXPECT_TRUE(mask.getClippingMask() == a);
  ASSERT_EQ(mask.numberOfChildren(), 2u);
  EXPECT_TRUE(*mask.back() == b);
  EXPECT_TRUE(*mask.front() == c);
  EXPECT_TRUE(a->parent() == clip);
  c->destroy();  // positions still right after the mask left
  EXPECT_EQ(mask.numberOfChildren(), 1u);
  EXPECT_TRUE(*mask.back() == b);

  DId parent;
  // The mask is copied too although it is no child: the copy gets one of its own, with the copy as
  // its parent.
  const DId copy = clip->duplicate(parent);
  const DClippingMask& copied = *deref_cast<DClippingMask>(copy);
  EXPECT_EQ(copied.numberOfChildren(), 1u);
  ASSERT_TRUE(copied.getClippingMask().isValid());
  EXPECT_FALSE(copied.getClippingMask() == a);
  EXPECT_TRUE(copied.getClippingMask()->parent() == copy);
  clip->destroy();
  EXPECT_TRUE(a.isValid());  // the mask is no child, so it stays live
  purge<DObject>();
  EXPECT_TRUE(a.isValid());
}

TEST_F(VectorArtParsedArt, CompoundPathIsAContainer) {
  const DId compound = DCompoundPath::create(DId::NullId);
  // Being the current container is what puts the next path inside the compound.
  EXPECT_TRUE(getContainer<DObject>() == compound);
  DPath::create(DId::NullId);
  EXPECT_EQ(deref_cast<DCompoundPath>(compound)->numberOfChildren(), 1u);
  EXPECT_STREQ(ObjectType<DObject>::typeToName(compound->type()), "Compound Path");
}

}  // namespace
}  // namespace VUZ
