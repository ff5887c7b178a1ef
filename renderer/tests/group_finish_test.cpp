// Group finishing and the rebuild of model plug-in groups.
#include <cstring>
#include <vector>

#include "later_stage_doubles.h"
#include "override_fixture.h"
#include "renderer/Source/GroupFinish.h"
#include "renderer/Source/GroupSetup.h"
#include "renderer/bridge/HostRecord.h"

namespace {

int gPolls = 0;
void CountPoll() { ++gPolls; }

class GroupFinishTest : public OverrideTest {
 protected:
  void SetUp() override {
    OverrideTest::SetUp();
    gPolls = 0;
  }
  void TearDown() override {
    SetHostCallbacks(nullptr, nullptr);
    OverrideTest::TearDown();
  }
  static std::vector<GroupRec*> List() {
    std::vector<GroupRec*> out;
    for (GroupRec* g = gRenderScene.firstGroup; g; g = g->next) out.push_back(g);
    return out;
  }
  // A group set up as a reader sets it up, with a triangle at depth z.
  static GroupRec* Triangle(double z, std::uint32_t flags = kGroupPrepare) {
    GroupRec* g = InitGroup(-1, nullptr, false);
    g->flags |= flags;
    SetupGroup(g, false);
    AddCoord(g, -1, -1, z);
    AddCoord(g, 1, -1, z);
    AddCoord(g, 0, 1, z);
    AddFacet(g, {0, 1, 2});
    return g;
  }
};

TEST_F(GroupFinishTest, AGroupOfWhichNothingIsLeftIsRemovedAndCountsNoFacets) {
  GroupRec* hidden = Triangle(-5);  // wholly behind the camera
  FinishGroup(hidden);
  EXPECT_TRUE(List().empty());
  EXPECT_EQ(gRenderScene.counters.groupsRemoved, 1u);
  EXPECT_EQ(gRenderScene.counters.facetTotal, 0u);

  GroupRec* seen = Triangle(5);
  FinishGroup(seen);
  EXPECT_EQ(List(), std::vector<GroupRec*>{seen});
  EXPECT_EQ(gRenderScene.counters.facetTotal, 1u);
  EXPECT_EQ(gRenderScene.counters.coordsProjected, 3u);

  GroupRec* dropped = Triangle(5, 0);  // not to be prepared, though it has a facet
  FinishGroup(dropped);
  EXPECT_EQ(List(), std::vector<GroupRec*>{seen});
  EXPECT_EQ(gRenderScene.counters.groupsRemoved, 2u);
  EXPECT_EQ(ErrorId(), "none");
}

TEST_F(GroupFinishTest, AnEmptyPluginChildWaitsForItsRebuildAndGoesWithoutACopy) {
  GroupRec* child = InitGroup(-1, nullptr, true);
  child->flags |= kGroupPrepare;
  FinishGroup(child);
  EXPECT_EQ(List(), std::vector<GroupRec*>{child});
  const std::uint32_t created = gRenderScene.counters.groupsCreated;
  CopyGroup(child);
  EXPECT_TRUE(List().empty());
  EXPECT_EQ(gRenderScene.counters.groupsCreated, created);
  EXPECT_EQ(gRenderScene.counters.groupsRemoved, 0u);
}

TEST_F(GroupFinishTest, ARebuiltGroupKeepsItsRecordsAtTheOldSpacingAndTakesStreaksSafely) {
  gRenderScene.vertexBlur = true;
  // The plug-in's group as it was read: normals and blur positions stored,
  // though its flags now ask for no normals.
  GroupRec* g = InitGroup(-1, nullptr, false);
  g->flags |= kGroupPrepare | kGroupVertexBlur;
  SetupGroup(g, false);
  const std::uint32_t blurOffset = g->blurOffset;
  g->normalOffset = blurOffset;
  g->colorOffset = g->textureOffset[0] = g->textureOffset[1] = g->bumpOffset[0] = g->bumpOffset[1] = blurOffset + 12;
  g->blurOffset = blurOffset + 12;
  SetRecordSizes(g, g->facetSize, g->coordSize + 8);
  const std::uint32_t oldSize = g->coordSize;
  // A full chunk of points, each with a blur position.
  for (std::uint32_t i = 0; i < 256; ++i) {
    Coord* c = AddCoord(g, i, 0, 10);
    auto* blur = reinterpret_cast<float*>(reinterpret_cast<unsigned char*>(c) + g->blurOffset);
    blur[0] = float(i);
    blur[1] = 7;
    blur[2] = 10;
    Facet* f = AddFacet(g, {i});
    SetFacetHalfWidth(f, 2, 2);
    SetFacetHalfWidth(f, 3, 2);
  }
  gRenderScene.SubsampleCount = 4;

  CopyGroup(g);
  ASSERT_EQ(List().size(), 1u);
  GroupRec* c = List()[0];
  EXPECT_NE(c, g);
  EXPECT_EQ(ErrorId(), "none");
  EXPECT_EQ(c->coordSize, oldSize);
  EXPECT_EQ(c->coordChunkBytes, 256 * oldSize + 16);
  EXPECT_EQ(c->blurOffset, blurOffset);
  // The blur position moved down to the copy's place.
  const auto* first = reinterpret_cast<const unsigned char*>(GetCoordIndex(c, 5));
  float blur[3];
  std::memcpy(blur, first + c->blurOffset, sizeof blur);
  // and the plug-in vertex blur took it half the way from the vertex.
  EXPECT_EQ(blur[0], 5);
  EXPECT_EQ(blur[1], 3.5f);
  // Each point became a streak, which appended a coordinate.
  EXPECT_EQ(c->coordCount, 512u);
  std::uint32_t streaks = 0;
  for (std::uint32_t i = 0; i < c->facetCount; ++i) {
    const Facet* f = GetFacetIndex(c, i);
    if ((f->flags & kFacetStreak) && FacetVertexCount(f) == 2) ++streaks;
  }
  EXPECT_EQ(streaks, c->facetCount);
  EXPECT_GT(streaks, 0u);
}

TEST_F(GroupFinishTest, ACopyWithALargerLayoutIsAnErrorAndGetsNothing) {
  GroupRec* g = Triangle(5);
  SetRecordSizes(g, g->facetSize, g->coordSize);  // as read
  g->flags |= 0x20000000;                          // but its copy stores normals
  CopyGroup(g);
  EXPECT_EQ(ErrorId(), "GRPR 18");
  EXPECT_TRUE(List().empty());
}

TEST_F(GroupFinishTest, PackingPollsTheHostEveryThousandRecords) {
  SetHostCallbacks(CountPoll, nullptr);
  HostRecordSet32(kHRProgressTick, 1);
  GroupRec* s = InitGroup(-1, nullptr, false);
  SetRecordSizes(s, kFacetBaseSize, 40);
  s->normalOffset = s->colorOffset = 24;
  s->textureOffset[0] = s->textureOffset[1] = s->bumpOffset[0] = s->bumpOffset[1] = 24;
  s->blurOffset = 24;
  for (int i = 0; i < 2001; ++i) GetNewCoord(s);
  GroupRec* t = InitGroup(-1, nullptr, false);
  SetRecordSizes(t, kFacetBaseSize, 24);
  t->normalOffset = t->colorOffset = t->blurOffset = 24;
  t->textureOffset[0] = t->textureOffset[1] = t->bumpOffset[0] = t->bumpOffset[1] = 24;
  PackGroupCoordinates(s, t);
  EXPECT_EQ(gPolls, 3);  // after records 0, 1000 and 2000
}

TEST_F(GroupFinishTest, PackingMovesOnlySectionsBothLayoutsHave) {
  GroupRec* s = InitGroup(-1, nullptr, false);
  // Source: normal 24-36, colour 36-40, blur 40-52.
  SetRecordSizes(s, kFacetBaseSize, 56);
  s->normalOffset = 24;
  s->colorOffset = 36;
  s->textureOffset[0] = s->textureOffset[1] = s->bumpOffset[0] = s->bumpOffset[1] = s->blurOffset = 40;
  // Target: no normal, colour 24-28, blur 28-40.
  GroupRec* t = InitGroup(-1, nullptr, false);
  SetRecordSizes(t, kFacetBaseSize, 40);
  t->normalOffset = t->colorOffset = 24;
  t->textureOffset[0] = t->textureOffset[1] = t->bumpOffset[0] = t->bumpOffset[1] = t->blurOffset = 28;
  auto* record = reinterpret_cast<unsigned char*>(GetNewCoord(s));
  for (int i = 24; i < 56; ++i) record[i] = static_cast<unsigned char>(i);
  PackGroupCoordinates(s, t);
  EXPECT_EQ(record[24], 36);  // the colour moved to the target's place
  EXPECT_EQ(record[27], 39);
  EXPECT_EQ(record[28], 40);  // then the blur position
  EXPECT_EQ(record[39], 51);
}

}  // namespace
