// The gather pass's filing of samples into the GI grid, the current pass's
// points at the front of their cells, the cell layer tests, the dense
// averaging and the indirect light of a shading sample.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/CellLayers.h"
#include "renderer/Source/GI/EvalPhasesGI.h"
#include "renderer/Source/GI/PointGI.h"
#include "renderer/Source/GI/SlabWindows.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/UMemory.h"
#include "gi_grid_arming.h"
#include "gi_screen_camera.h"
#include "renderer_fixture.h"

namespace {

// A frame of width x height pixels at oversampling o, sample area 1 x 1,
// its grid allocated whole.
class GIGatherTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    UseScreenCameraGI();
  }
  void TearDown() override {
    theBufferGI.Destroy();
    gRenderScene = RenderScene{};
    RendererTest::TearDown();
  }
  // slabLines > 0: a slab of that many grid lines, as the slab sizing
  // leaves when memory is short.
  void Arm(std::int32_t width, std::int32_t height, std::int32_t o, std::int32_t sampleArea = 0,
           std::int32_t slabLines = 0) {
    ArmGridGI(width, height, o, sampleArea, slabLines);
  }
  // A sample at subpixel (x, y) on the plane z = depth facing the eye.
  ShaderVarsRec Sample(std::int32_t x, std::int32_t y, Facet* facet, double depth = 10, float coverage = 1) {
    ShaderVarsRec v{};
    const double o = gRenderScene.SubsampleCount;
    const double width = gRenderScene.frameWindow.endColumn / o, height = gRenderScene.frameWindow.endRow / o;
    v.pixelX = x;
    v.pixelY = y;
    v.sampleX = float(x);
    v.sampleY = float(y);
    v.position[0] = ((x + 0.5) / o - width / 2) * depth / 320;
    v.position[1] = ((y + 0.5) / o - height / 2) * depth / 320;
    v.position[2] = depth;
    v.normal[2] = v.baseNormal[2] = -1;
    v.view[2] = -1;
    v.facet = facet;
    v.coverage = coverage;
    v.opacity = 1;
    return v;
  }
  // The cell of pixel (px, py).
  std::vector<CAPoint*> Cell(std::int32_t px, std::int32_t py) const {
    const CBufferGI& b = theBufferGI;
    std::vector<CAPoint*> out;
    const std::int32_t x = px + b.mColOffset, y = py + b.mRowOffset;
    for (CAPoint* a = b.mLines[std::uint32_t(y)][x]; IsPointLink(a); a = a->link) out.push_back(a);
    return out;
  }
  Facet Plane(GroupRec* group) {
    Facet f{};
    f.group = group;
    f.plane[2] = -1;
    return f;
  }

  GroupRec group_{}, backGroup_{};
};

TEST_F(GIGatherTest, APlaneOfTwoFacetsGivesOnePointPerPixelWithARecordWhereTheyMeet) {
  Arm(64, 64, 4);
  Facet left = Plane(&group_), right = Plane(&group_);
  for (std::int32_t y = 0; y < 256; ++y)
    for (std::int32_t x = 0; x < 256; ++x) {
      ShaderVarsRec v = Sample(x, y, x + y < 256 ? &left : &right);
      theBufferGI.Update(&v);
    }
  ASSERT_FALSE(UEAborted()) << ErrorId();
  std::int32_t records = 0;
  for (std::int32_t py = 0; py < 64; ++py)
    for (std::int32_t px = 0; px < 64; ++px) {
      const std::vector<CAPoint*> cell = Cell(px, py);
      ASSERT_FALSE(cell.empty()) << px << ", " << py;
      EXPECT_FALSE(cell[0]->flags & kPointRemoved);
      EXPECT_EQ(cell[0]->layers, 16u) << px << ", " << py;  // the sample count
      const bool meet = px + py == 63;  // the diagonal crosses these pixels
      ASSERT_EQ(cell.size(), meet ? 2u : 1u) << px << ", " << py;
      if (meet) {
        EXPECT_TRUE(cell[1]->flags & kPointRemoved);
        EXPECT_EQ(cell[1]->facet, &right);
        ++records;
      }
    }
  EXPECT_EQ(records, 64);
  EXPECT_EQ(theBufferGI.mMultiCells, 0);

  // A surface of another group behind: two points in every cell, each
  // cell counted once.
  Facet back = Plane(&backGroup_);
  for (std::int32_t y = 0; y < 256; ++y)
    for (std::int32_t x = 0; x < 256; ++x) {
      ShaderVarsRec v = Sample(x, y, &back, 20);
      theBufferGI.Update(&v);
    }
  EXPECT_EQ(theBufferGI.mMultiCells, 4096);
  const std::vector<CAPoint*> cell = Cell(10, 10);
  ASSERT_EQ(cell.size(), 2u);
  EXPECT_EQ(cell[0]->facet, &back);
  EXPECT_TRUE(cell[0]->flags & 0x1000);
  EXPECT_TRUE(cell[1]->flags & 0x1000);
}

TEST_F(GIGatherTest, SamplesMergeIntoThePointOfTheirSurface) {
  Arm(8, 8, 2);
  Facet f = Plane(&group_);
  // Two samples of one facet: one point of count 2 with the mean normal.
  ShaderVarsRec a = Sample(4, 4, &f), b = Sample(5, 4, &f);
  a.normal[0] = 0.1f, a.normal[2] = -1;
  b.normal[0] = -0.1f, b.normal[2] = -1;
  theBufferGI.Update(&a);
  theBufferGI.Update(&b);
  std::vector<CAPoint*> cell = Cell(2, 2);
  ASSERT_EQ(cell.size(), 1u);
  EXPECT_EQ(cell[0]->layers, 2u);
  EXPECT_NEAR(cell[0]->normal[0], 0, 1e-6);
  EXPECT_NEAR(cell[0]->normal[2], -1, 1e-6);

  // Outside the grid nothing is stored; samples of a facet without a
  // group stay outside the GI.
  ShaderVarsRec far = Sample(-100, 4, &f);
  theBufferGI.Update(&far);
  Facet loose{};
  ShaderVarsRec none = Sample(6, 6, &loose);
  theBufferGI.Update(&none);
  EXPECT_TRUE(Cell(3, 3).empty());
  EXPECT_FALSE(UEAborted());
}

TEST_F(GIGatherTest, NearlyTransparentSamplesAreGoneBeforeTheirPointsAreComputed) {
  Arm(8, 8, 1);
  struct Case {
    float coverage;
    bool temporary;
  } cases[] = {{0.003921569f, true}, {0.004f, false}, {0.5f, false}};
  Facet f = Plane(&group_);
  std::int32_t x = 1;
  for (const Case& c : cases) {
    ShaderVarsRec v = Sample(x, 1, &f, 10, c.coverage);
    theBufferGI.Update(&v);
    const std::vector<CAPoint*> cell = Cell(x, 1);
    ASSERT_EQ(cell.size(), 1u) << c.coverage;
    EXPECT_EQ((cell[0]->flags & 0x80000) != 0, c.temporary) << c.coverage;
    x += 2;
  }
  EXPECT_EQ(theBufferGI.mNewPoints[0], 1u);
  EXPECT_NE(theBufferGI.mTempBlocks, nullptr);
  // A nearly transparent sample never merges into a point of an opaque one.
  ShaderVarsRec clear = Sample(3, 1, &f, 10, 0.001f);
  theBufferGI.Update(&clear);
  EXPECT_EQ(Cell(3, 1).size(), 2u);

  GILineBuffers lines{};
  ASSERT_TRUE(theBufferGI.EvalBuffer(&lines)) << ErrorId();
  EXPECT_TRUE(Cell(1, 1).empty());
  ASSERT_EQ(Cell(3, 1).size(), 1u);
  EXPECT_FALSE(Cell(3, 1)[0]->flags & 0x1000);
  EXPECT_EQ(Cell(5, 1).size(), 1u);
}

// The gather statistics are the frame's: a second frame of the process counts
// only its own samples.
TEST_F(GIGatherTest, TheGatherStatisticsStartAgainWithEachFrame) {
  Facet f = Plane(&group_);
  for (const float coverage : {0.003f, 1.0f}) {
    Arm(8, 8, 1);
    ShaderVarsRec v = Sample(1, 1, &f, 10, coverage);
    theBufferGI.Update(&v);
  }
  EXPECT_EQ(theBufferGI.mNewPoints[0], 0u);
  EXPECT_EQ(theBufferGI.mNewPoints[1], 1u);
  EXPECT_EQ(theBufferGI.mCoverageClasses[0], 0u);
  EXPECT_EQ(theBufferGI.mCoverageClasses[10], 1u);
}

TEST_F(GIGatherTest, AnAllocationThatFailsStopsTheFrameWithItsReport) {
  Arm(8, 8, 1);
  Facet f = Plane(&group_);
  FailAllocationAfter(0);
  ShaderVarsRec v = Sample(1, 1, &f);
  theBufferGI.Update(&v);
  FailAllocationAfter(-1);
  EXPECT_EQ(ErrorId(), "GILL -2");
  EXPECT_TRUE(Cell(1, 1).empty());
}

// The cell lists of the pass ids given, in order.
std::vector<std::uint32_t> Passes(CRPoint* head) {
  std::vector<std::uint32_t> out;
  for (CAPoint* a = head; IsPointLink(a); a = a->link) out.push_back(a->flags & 0xFF);
  return out;
}

TEST_F(GIGatherTest, TheCurrentPassMovesItsFirstRunToTheFrontOfEachCell) {
  Arm(8, 8, 1);
  CBufferGI& b = theBufferGI;
  struct Case {
    std::vector<std::uint32_t> before, after;
  } cases[] = {{{2, 1, 1, 2}, {1, 1, 2, 2}}, {{2, 1, 2, 1}, {1, 2, 2, 1}}, {{1, 2}, {1, 2}}, {{2, 2}, {2, 2}}};
  std::deque<CRPoint> points;
  for (const Case& c : cases) {
    CAPoint* head = nullptr;
    CAPoint** at = &head;
    for (std::uint32_t id : c.before) {
      CRPoint& p = points.emplace_back();
      p.flags = id;
      *at = &p;
      at = &p.link;
    }
    b.mLines[0][0] = static_cast<CRPoint*>(head);
    // The first slab of a frame moves nothing unless every line is asked.
    b.SetActLayer(1, false);
    EXPECT_EQ(b.mPassId, 1);
    EXPECT_EQ(Passes(b.mLines[0][0]), c.before);
    b.SetActLayer(1, true);
    EXPECT_EQ(Passes(b.mLines[0][0]), c.after);
  }
  b.mLines[0][0] = nullptr;
}

TEST(GICellLayersTest, SlotsFaceTheCellTheyAreAskedAbout) {
  CAPoint p{};
  GICellTest t;
  // The left edge, strictly between the corners: slots 1 and 2, read from 2.
  t.Init(4, 5, 4, 4, 2);
  ASSERT_TRUE(t.SetLayer(&p, 3));
  EXPECT_EQ(GetLayer(&p, 1), 3);
  EXPECT_EQ(GetLayer(&p, 2), 3);
  EXPECT_EQ(GetLayer(&p, 0), 0);
  EXPECT_EQ(t.GetLayer(&p), 3);
  // Corners take one slot each.
  struct Corner {
    std::int32_t x, y, slot;
  } corners[] = {{4, 4, 2}, {4, 6, 1}, {6, 4, 3}, {6, 6, 0}};
  for (const Corner& c : corners) {
    CAPoint q{};
    t.Init(c.x, c.y, 4, 4, 2);
    ASSERT_TRUE(t.SetLayer(&q, 9));
    for (std::int32_t s = 0; s < 4; ++s) EXPECT_EQ(GetLayer(&q, s), s == c.slot ? 9 : 0) << c.x << ", " << c.y;
  }
  // Outside: nothing is stored, and only layer 0 matches.
  CAPoint r{};
  t.Init(9, 9, 4, 4, 2);
  EXPECT_TRUE(t.SetLayer(&r, 5));
  EXPECT_EQ(r.layers, 0u);
  EXPECT_TRUE(t.Matches(&r));
  t.layer = 1;
  EXPECT_FALSE(t.Matches(&r));

  // Edges within one cell: same layer, another, none, or spanning cells.
  CAPoint a{}, b{}, c{};
  a.layers = 0x01010101;
  b.layers = 0x01010101;
  c.layers = 0x02020202;
  EXPECT_EQ(SameLayerInCell(nullptr, &a, 0, 0, &b, 3, 0, 10, 10, 2), 0);
  EXPECT_EQ(SameLayerInCell(nullptr, &a, 0, 0, &b, 2, 1, 10, 10, 2), 1);
  EXPECT_EQ(SameLayerInCell(nullptr, &a, 0, 0, &c, 2, 1, 10, 10, 2), -1);
  CAPoint unset{};
  EXPECT_EQ(SameLayerInCell(nullptr, &unset, 0, 0, &b, 2, 1, 10, 10, 2), -1);
  // A vertical edge on a cell border with the third position on it looks
  // at the cell on the smaller side.
  EXPECT_EQ(SameLayerInCell(nullptr, &a, 4, 0, &b, 4, 1, 4, 10, 2), 1);
}

TEST_F(GIGatherTest, OnlyTheNewLinesOfASlabLoseTheirLayers) {
  Arm(8, 8, 1, 1);
  CBufferGI& b = theBufferGI;
  std::deque<CRPoint> points;
  for (std::int32_t y = 0; y < b.mNumLines; ++y) {
    CRPoint& p = points.emplace_back();
    p.layers = 0x05050505;
    b.mLines[std::uint32_t(y)][1] = &p;
  }
  ClearNewLineLayers(&b);
  for (const CRPoint& p : points) EXPECT_EQ(p.layers, 0u);
  for (CRPoint& p : points) p.layers = 0x05050505;
  b.mFirstLine = b.mQuadSize;
  ClearNewLineLayers(&b);
  for (std::int32_t y = 0; y < b.mNumLines; ++y)
    EXPECT_EQ(points[std::size_t(y)].layers, y <= b.mQuadSize ? 0x05050505u : 0u) << y;
  for (std::int32_t y = 0; y < b.mNumLines; ++y) b.mLines[std::uint32_t(y)][1] = nullptr;
}

class GIDenseTest : public GIGatherTest {
 protected:
  CRPoint* Put(std::int32_t x, std::int32_t y, Facet* f, float light, double dz = 0) {
    CRPoint& p = points_.emplace_back();
    p.flags = kPointComputed;
    p.facet = f;
    p.position[0] = (x + 0.5) * 10.0 / 320;
    p.position[1] = (y + 0.5) * 10.0 / 320;
    p.position[2] = 10 + dz;
    p.normal[2] = -1;
    p.radius = 0.1f;
    p.irradiance[0] = p.irradiance[1] = p.irradiance[2] = light;
    p.link = theBufferGI.mLines[std::uint32_t(y)][x];
    theBufferGI.mLines[std::uint32_t(y)][x] = &p;
    return &p;
  }
  void TearDown() override {
    for (std::uint32_t y = 0; y < theBufferGI.mLines.Count(); ++y)
      for (std::int32_t x = 0; x < theBufferGI.mNumCols; ++x) theBufferGI.mLines[y][x] = nullptr;
    GIGatherTest::TearDown();
  }
  std::deque<CRPoint> points_;
};

TEST_F(GIDenseTest, EveryPointTakesTheMeanOfItselfAndItsLikeNeighbours) {
  Arm(8, 8, 1);
  Facet f = Plane(&group_), g = Plane(&backGroup_);
  // A 3 x 3 block of one surface, 1 in the middle and 0 around; a lone
  // point of another group beside it.
  std::vector<CRPoint*> block;
  for (std::int32_t y = 2; y <= 4; ++y)
    for (std::int32_t x = 2; x <= 4; ++x) block.push_back(Put(x, y, &f, x == 3 && y == 3 ? 1.0f : 0.0f));
  CRPoint* lone = Put(5, 3, &g, 0.25f);
  ASSERT_TRUE(AverageDense(&theBufferGI));
  const float centre = block[4]->irradiance[0];
  EXPECT_GT(centre, 0.1f);
  EXPECT_LT(centre, 0.5f);
  // The corners read the centre's value from before the averaging.
  const float corner = block[0]->irradiance[0];
  EXPECT_GT(corner, 0.0f);
  EXPECT_FLOAT_EQ(block[2]->irradiance[0], corner);
  EXPECT_FLOAT_EQ(block[6]->irradiance[0], corner);
  EXPECT_FLOAT_EQ(lone->irradiance[0], 0.25f);

  // Lines carried from the last slab are no neighbours.
  for (CRPoint* p : block) p->irradiance[0] = p->irradiance[1] = p->irradiance[2] = 0;
  block[4]->irradiance[0] = 1;
  theBufferGI.mFirstLine = 3;
  ASSERT_TRUE(AverageDense(&theBufferGI));
  EXPECT_EQ(block[0]->irradiance[0], 0.0f);  // line 2: not averaged
  EXPECT_GT(block[7]->irradiance[0], 0.0f);  // line 4 reads line 3
  EXPECT_EQ(block[1]->irradiance[0], 0.0f);
}

TEST_F(GIDenseTest, TheSamplesLightComesFromTheComputedPointOfItsCell) {
  Arm(8, 8, 1);
  Facet f = Plane(&group_);
  // The pixel (3, 3) lies in cell (3 + offset); its point has light 0.6.
  const std::int32_t x = 3 + theBufferGI.mColOffset, y = 3 + theBufferGI.mRowOffset;
  CRPoint* p = Put(x, y, &f, 0.6f);
  ShaderVarsRec v = Sample(3, 3, &f);
  std::copy(p->position, p->position + 3, v.position);
  float colour[3];
  bool found = true;
  theBufferGI.EvalAtShadingPoint(colour, &v, &found, false, nullptr);
  EXPECT_FALSE(found);
  EXPECT_FLOAT_EQ(colour[0], 0.6f);
  // A sample that lets nearly all light through gets none.
  v.opacity = 0.003921569f;
  theBufferGI.EvalAtShadingPoint(colour, &v, &found, false, nullptr);
  EXPECT_EQ(colour[0], 0.0f);
  // Show samples: the samples colour over a computed point, blue where no
  // point stands for the sample.
  v.opacity = 1;
  theBufferGI.settings.showSamples = 1;
  theBufferGI.mSamplesColor[0] = 1;
  theBufferGI.EvalAtShadingPoint(colour, &v, &found, false, nullptr);
  EXPECT_TRUE(found);
  EXPECT_EQ(colour[0], 1.0f);
  // The light goes to the indirect sum through the ambient colour; a
  // channel of 0 there counts as 1/256.
  theBufferGI.settings.showSamples = 0;
  GroupAttributes attributes{};
  attributes.word[3] = 0;
  attributes.word[4] = attributes.word[5] = 0.5f;
  v.attributes = &attributes;
  v.groupFlags = 0x1;
  ASSERT_TRUE(AddAmbientGI(&v));
  EXPECT_FLOAT_EQ(v.indirect[0], 0.6f * 256);
  EXPECT_FLOAT_EQ(v.indirect[1], 1.2f);
  v.indirect[0] = v.indirect[1] = v.indirect[2] = 0;
  v.groupFlags = 0;
  ASSERT_TRUE(AddAmbientGI(&v));
  EXPECT_FLOAT_EQ(v.indirect[0], 0.6f);
  theBufferGI.settings.showSamples = 1;
  ShaderVarsRec elsewhere = Sample(6, 6, &f);
  theBufferGI.EvalAtShadingPoint(colour, &elsewhere, &found, false, nullptr);
  EXPECT_TRUE(found);
  EXPECT_EQ(colour[2], 1.0f);
  EXPECT_EQ(colour[0], 0.0f);
}

// A 480-row frame in slabs of 25 grid lines, walked as the render loop
// walks them.
TEST_F(GIGatherTest, SlabsShareTheirBorderLinesAndCoverEveryRowOnce) {
  const std::int32_t lines = 25;
  Arm(64, 480, 1, 0, lines);
  CBufferGI& b = theBufferGI;
  const std::int32_t q = b.mQuadSize;
  LRect window{}, band{};
  GISlabWindows w{};
  w.window = &window;
  w.band = &band;
  SetLRect(&w.frame, 0, 0, 64, 480);
  SetLRect(&w.image, 0, 0, 64, 480);
  w.oversampling = 1;
  w.setLineWindow = [&](const LRect& r) { window = r; };
  Facet f = Plane(&group_);

  std::vector<int> shaded(480, 0);
  std::int32_t previousBottom = 0, slabs = 0, rowOffset = b.mRowOffset;
  for (std::int32_t top = 0; top < 480; ++slabs) {
    ASSERT_LT(slabs, 100);
    band.top = top;
    CRPoint* carried = nullptr;
    if (slabs > 0) {
      // A point of the first line the next slab keeps.
      carried = static_cast<CRPoint*>(b.mLineStore.Alloc(gPointSizes.point, lines - q - 1));
      ASSERT_NE(carried, nullptr);
      *carried = CRPoint{};
      carried->facet = &f;
      b.mLines[std::uint32_t(lines - q - 1)][3] = carried;
    }
    b.InitFirstP(&w);
    top = band.bottom;
    if (carried) {
      EXPECT_EQ(b.mLines[0][3], carried);
      EXPECT_EQ(b.mFirstLine, q);
      EXPECT_EQ(b.mRowOffset, rowOffset - (lines - q - 1));
      rowOffset = b.mRowOffset;
      for (std::int32_t y = q + 1; y < lines; ++y) EXPECT_EQ(b.mLines[std::uint32_t(y)][3], nullptr);
      b.mLines[0][3] = nullptr;
    }
    b.InitSecondP(&w, true);
    if (slabs > 0) {
      EXPECT_EQ(window.top, previousBottom);
    }
    EXPECT_LE(window.bottom, gGIWindow.bottom);
    b.InitSecondP(&w, false);
    EXPECT_EQ(window.left, 0);
    EXPECT_EQ(window.width, 64);
    // The final pass shades the band's rows.
    EXPECT_EQ(window.top, band.top);
    EXPECT_EQ(window.bottom, band.bottom);
    for (std::int32_t r = window.top; r < window.bottom; ++r)
      if (r >= 0 && r < 480) ++shaded[std::size_t(r)];
    previousBottom = b.mWindow.bottom;
  }
  EXPECT_GT(slabs, 20);
  for (std::size_t r = 0; r < shaded.size(); ++r) EXPECT_EQ(shaded[r], 1) << r;
  EXPECT_GE(gLineShift, std::int64_t(slabs - 1) * (lines - q - 1));
}

}  // namespace
