// The fixture's own promise: one test's frame is gone before the next starts.
#include <gtest/gtest.h>

#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RenderScene.h"
#include "renderer_fixture.h"

namespace {

// Two tests of one process in turn, each with the fixture's set-up and end.
class OneCase : public RendererTest {
 public:
  using RendererTest::SetUp;
  using RendererTest::TearDown;

 private:
  void TestBody() override {}
};

TEST(RendererFixture, AGroupMadeByOneTestIsNotInTheNextTestsScene) {
  {
    OneCase first;
    first.SetUp();
    ASSERT_NE(InitGroup(-1, nullptr, false), nullptr);
    first.TearDown();
  }
  OneCase second;
  second.SetUp();
  // The first group's block is freed: the scene must not link to it.
  ASSERT_EQ(gRenderScene.firstGroup, nullptr);
  ASSERT_EQ(gRenderScene.lastGroup, nullptr);
  GroupRec* g = InitGroup(-1, nullptr, false);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(gRenderScene.firstGroup, g);
  EXPECT_EQ(g->previous, nullptr);
  second.TearDown();
}

}  // namespace
