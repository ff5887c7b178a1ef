#include "animator/vectorart/art_translator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "animator/vectorart/art_parser.h"
#include "animator/vectorart/tests/art_reading_support.h"
#include "animator/vectorart/tests/side_reset.h"

namespace VUZ {
namespace {

using AType = ObjectType<AObject>;

class VectorArtTranslator : public ::testing::Test {
 protected:
  void SetUp() override { testing::emptySides(); }
  void TearDown() override { testing::emptySides(); }
  const Object<AObject>* translate(const std::string& script, TranslateOptions options = {}) {
    Parser parser(testing::writeArt("art.ai", testing::artFile(script)));
    result_ = Translator().translate(parser.parse(ParseOptions()), options);
    return result_.get();
  }
  static TranslateOptions anchorsOnly() {
    TranslateOptions options;
    options.sampleMethod = TranslateOptions::Anchors;
    return options;
  }
  static std::vector<Point> corners(const APolyHull& hull) {
    std::vector<Point> out;
    for (const PathPoint& p : hull.pathPoints()) out.push_back(p.point);
    return out;
  }
  static const Object<AObject>* child(const Object<AObject>* parent, unsigned i) { return testing::childAt(parent, i); }
  Id<AObject> result_;
};

TEST_F(VectorArtTranslator, ARootThatIsNoDocumentGivesNothing) {
  EXPECT_EQ(Translator().translate(Id<DObject>::NullId, {}), Id<AObject>::NullId);
  const Id<DObject> layer = Layer<DObject>::create(Id<DObject>::NullId);
  EXPECT_EQ(Translator().translate(layer, {}), Id<AObject>::NullId);
}

TEST_F(VectorArtTranslator, AFilledSquareInALayer) {
  TranslateOptions anchors;
  anchors.sampleMethod = TranslateOptions::Anchors;
  const auto* document = translate("1 1 1 1 0 0 3 10 20 30 Lb\n0 0 m\n10 0 L\n10 10 L\n0 10 L\n0 0 L\nB\nLB\n", anchors);
  const auto* layer = child(document, 0);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->type(), AType::kLayer);
  const auto* region = child(layer, 0);
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(region->getName(), "Path 1");
  // The stroke outline first, the surface last.
  const auto* stroke = dynamic_cast<const ADiscretizedPath*>(child(region, 0));
  const auto* surface = dynamic_cast<const ASurface*>(child(region, 1));
  ASSERT_NE(stroke, nullptr);
  ASSERT_NE(surface, nullptr);
  EXPECT_TRUE(stroke->isValid());
  EXPECT_TRUE(stroke->getClosePath());
  ASSERT_EQ(surface->numHulls(), 1u);
  std::vector<Point> corners;
  for (const PathPoint& p : surface->operator[](0).pathPoints()) corners.push_back(p.point);
  // The clipper drops the repeated first point; the outline keeps its start and direction.
  EXPECT_EQ(corners, (std::vector<Point>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  EXPECT_EQ(surface->getFillColor(), Color(1, 1, 1));
}

TEST_F(VectorArtTranslator, AnOpenStrokeAndAClosingEdge) {
  // Ends 10 apart, close-path set: 9 interior samples 1 apart close it.
  TranslateOptions anchors;
  anchors.sampleMethod = TranslateOptions::Anchors;
  const auto* document = translate("0 0 m\n0 5 L\n10 0 L\ns\n", anchors);
  const auto* stroke = dynamic_cast<const ADiscretizedPath*>(child(child(document, 0), 0));
  ASSERT_NE(stroke, nullptr);
  EXPECT_TRUE(stroke->getClosePath());
  ASSERT_EQ(stroke->numSegments(), 3u + 9u);
  EXPECT_NEAR(stroke->pathPoints()[3].point.x, 9, 1e-9);
  EXPECT_NEAR(stroke->pathPoints().back().point.x, 1, 1e-9);

  TranslateOptions straight = anchors;
  straight.keepLinesStraight = true;
  const auto* kept = translate("0 0 m\n0 5 L\n10 0 L\ns\n", straight);
  const auto* plain = dynamic_cast<const ADiscretizedPath*>(child(child(kept, 0), 0));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->numSegments(), 3u);

  const auto* open = translate("0 0 m\n10 0 l\nS\n");
  const auto* line = dynamic_cast<const ADiscretizedPath*>(child(child(open, 0), 0));
  ASSERT_NE(line, nullptr);
  EXPECT_FALSE(line->getClosePath());
  EXPECT_EQ(child(child(open, 0), 1), nullptr);  // no fill, no surface
}

TEST_F(VectorArtTranslator, ACompoundPathIsOneSurfaceWithAHole) {
  const auto* document = translate(
      "*u\n0 0 1 0 k\n0 0 m\n10 0 L\n10 10 L\n0 10 L\n0 0 L\nf\n3 3 m\n3 6 L\n6 6 L\n6 3 L\n3 3 L\nf\n*U\n");
  const auto* region = child(document, 0);
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(region->getName(), "Compound Path 1");
  const auto* surface = dynamic_cast<const ASurface*>(child(region, 0));
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->numHulls(), 2u);
  EXPECT_EQ(surface->getFillColor(), Color(1, 1, 0));
}

TEST_F(VectorArtTranslator, APolyHullAndAPathKeepTheirParameters) {
  Id<AObject> id = ADiscretizedPath::create(Id<AObject>::NullId);
  auto* path = deref_cast<ADiscretizedPath>(id);
  path->append(5, Point(0, 0));
  path->append(1, Point(1, 0));
  path->append(2, Point(1, 1));
  std::vector<double> got;
  for (const PathPoint& p : path->pathPoints()) got.push_back(p.parameter);
  EXPECT_EQ(got, (std::vector<double>{0, 1, 3}));
  APolyHull hull;
  hull.append(3, Point(0, 0));
  hull.append(3, Point(0, 1));
  hull.append({{0, {5, 5}}, {0.5, {6, 6}}, {1, {7, 7}}});
  ASSERT_EQ(hull.numSegments(), 4u);
  EXPECT_EQ(hull[2].parameter, 3.5);
  EXPECT_EQ(hull[3].parameter, 4);
  EXPECT_FALSE(ASurface(Id<AObject>::NullId, true).isValid());
}

// A closed filled square of side a at (x, y), attached to the parent;
// clockwise for a negative side.
Id<DObject> square(Id<DObject> parent, double x, double y, double a, const std::string& name) {
  auto line = [](double x0, double y0, double x1, double y1) {
    return DSegment(Point(x0, y0), Point(x1, y1), DSegment::Corner);
  };
  const double s = std::fabs(a);
  std::vector<Point> c{{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}};
  if (a < 0) std::reverse(c.begin(), c.end());
  Id<DObject> id = DPath::create(line(c[0].x, c[0].y, c[1].x, c[1].y), parent);
  auto* path = deref_cast<DPath>(id);
  for (int i = 1; i < 4; ++i) path->append(line(c[i].x, c[i].y, c[(i + 1) % 4].x, c[(i + 1) % 4].y));
  path->setFillPath(true);
  path->setFillColor(Color(0, 0, 1));
  path->setName(name);
  return id;
}

std::vector<std::string> surfaceNames(const Object<AObject>* object) {
  std::vector<std::string> out;
  if (!object) return out;
  if (object->type() == AType::kSurface) out.push_back(object->getName());
  if (const auto* group = dynamic_cast<const Group<AObject>*>(object))
    for (auto i = group->back(); i != group->infront(); ++i) {
      const auto inner = surfaceNames(i->get());
      out.insert(out.end(), inner.begin(), inner.end());
    }
  return out;
}

// A child of a kind the walk does not draw (a document put into a group by
// hand) is passed over; the paths after it still translate.
TEST_F(VectorArtTranslator, AChildOfUnknownKindIsSkipped) {
  Id<DObject> document = Document<DObject>::create();
  Id<DObject> group = Group<DObject>::create(document);
  square(group, 0, 0, 1, "Path A");
  Id<DObject> stray = (new Document<DObject>())->id();
  stray->reparent(group);
  square(group, 5, 0, 1, "Path B");
  result_ = Translator().translate(document, {});
  EXPECT_EQ(surfaceNames(result_.get()), (std::vector<std::string>{"Path A", "Path B"}));
}

// A compound path inside a compound path stands for its own paths: the outer
// square and the nested hole make one surface of two hulls.
TEST_F(VectorArtTranslator, ANestedCompoundPathGivesItsPaths) {
  Id<DObject> document = Document<DObject>::create();
  Id<DObject> outer = DCompoundPath::create(document);
  outer->setName("Outer");
  square(outer, 0, 0, 10, "Big");
  Id<DObject> inner = DCompoundPath::create(outer);
  square(inner, 3, 3, -3, "Small");  // the other way round: a hole
  result_ = Translator().translate(document, {});
  const auto* surface = dynamic_cast<const ASurface*>(child(child(result_.get(), 0), 0));
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->getName(), "Outer");
  EXPECT_EQ(surface->numHulls(), 2u);
}

// The mask's first child clips the rest: the large square comes out as the
// small one. A mask whose clipping path is gone keeps its content unclipped
// and says so in the translation's issues.
TEST_F(VectorArtTranslator, AClippingMaskCutsItsContent) {
  for (bool lost : {false, true}) {
    testing::emptySides();
    Id<DObject> document = Document<DObject>::create();
    Id<DObject> maskId = DClippingMask::create(document);
    maskId->setName("Mask");
    Id<DObject> clip = square(maskId, 0, 0, 10, "Clip");
    square(maskId, -50, -50, 100, "Large");
    auto* mask = deref_cast<DClippingMask>(maskId);
    mask->initMask();
    if (lost) Id<DObject>(mask->getClippingMask())->destroy();
    Translator translator;
    result_ = translator.translate(document, {});
    const auto* surface = dynamic_cast<const ASurface*>(child(child(result_.get(), 0), 0));
    ASSERT_NE(surface, nullptr) << lost;
    EXPECT_EQ(surface->getName(), "Mask");
    ASSERT_EQ(surface->numHulls(), 1u);
    double maxX = -1e9;
    for (const PathPoint& p : (*surface)[0].pathPoints()) maxX = std::max(maxX, p.point.x);
    EXPECT_NEAR(maxX, lost ? 50 : 10, 1e-9);
    EXPECT_EQ(translator.stats().issues(),
              lost ? std::vector<std::string>{"WARNING: Clipping mask without clipping path"} : std::vector<std::string>{});
    (void)clip;
  }
}

// With anchors only, a triangle of straight segments gives a hull of its three
// corners: the repeats where segments meet are gone.
TEST_F(VectorArtTranslator, AnchorsGiveTheCorners) {
  const auto* region = child(translate("0 0 m\n4 0 L\n0 3 L\n0 0 L\nf\n", anchorsOnly()), 0);
  const auto* surface = dynamic_cast<const ASurface*>(child(region, 0));
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(surface->numHulls(), 1u);
  EXPECT_EQ(corners((*surface)[0]), (std::vector<Point>{{0, 0}, {4, 0}, {0, 3}}));
}

// A hook that asks to stop at once leaves the first path alone translated;
// the layer above asks it again once its walk has ended.
TEST_F(VectorArtTranslator, AStoppingHookEndsTheWalk) {
  std::vector<std::uint32_t> calls;
  progressCallback = [&](std::int32_t stage, std::uint32_t value) {
    EXPECT_EQ(stage, 1);
    calls.push_back(value);
    return true;
  };
  Id<DObject> document = Document<DObject>::create();
  Id<DObject> layer = Layer<DObject>::create(document);
  square(layer, 0, 0, 1, "First");
  square(layer, 5, 0, 1, "Second");
  result_ = Translator().translate(document, {});
  progressCallback = nullptr;
  EXPECT_EQ(surfaceNames(result_.get()), (std::vector<std::string>{"First"}));
  EXPECT_EQ(calls, (std::vector<std::uint32_t>{1, 3}));
}

// A compound clipping path clips with the union of its paths: the large
// square shows through both small ones.
TEST_F(VectorArtTranslator, ACompoundClipClipsWithItsUnion) {
  Id<DObject> document = Document<DObject>::create();
  Id<DObject> maskId = DClippingMask::create(document);
  Id<DObject> clip = DCompoundPath::create(maskId);
  square(clip, 0, 0, 10, "Left");
  square(clip, 20, 0, 10, "Right");
  square(maskId, -50, -50, 100, "Large");
  deref_cast<DClippingMask>(maskId)->initMask();
  Translator translator;
  result_ = translator.translate(document, {});
  EXPECT_EQ(surfaceNames(result_.get()).size(), 2u);
  EXPECT_TRUE(translator.stats().issues().empty());
}

// A point the grid cannot carry drops its path with one warning; the others import.
TEST_F(VectorArtTranslator, APathBeyondTheGridIsLeftOutWithAWarning) {
  Id<DObject> document = Document<DObject>::create();
  square(document, 0, 0, 1, "Near");
  square(document, 0, 0, 1e20, "Far");
  square(document, 5, 0, 1, "Also near");
  ::testing::internal::CaptureStderr();
  result_ = Translator().translate(document, {});
  const std::string warnings = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(surfaceNames(result_.get()), (std::vector<std::string>{"Near", "Also near"}));
  EXPECT_EQ(warnings, "WARNING: \"Far\" has a coordinate too large to import; it is left out\n");
}

}  // namespace
}  // namespace VUZ
