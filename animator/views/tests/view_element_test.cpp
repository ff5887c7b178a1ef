// The view element: what can be looked through, the notices of a change,
// and the camera window's title with and without one.
#include <gtest/gtest.h>

#include "animator/scene/change_queue.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/views/view_element.h"

namespace {

class ViewElementTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    ViewElement_Reset();
  }
  void TearDown() override {
    ViewElement_Reset();
    SceneTest::TearDown();
  }
  static std::vector<std::pair<int32_t, uint32_t>> Posts(const std::vector<ChangeMessage>& messages) {
    std::vector<std::pair<int32_t, uint32_t>> out;
    for (const auto& m : messages) {
      EXPECT_EQ(reinterpret_cast<intptr_t>(m.object), 4) << "code " << m.code;
      out.emplace_back(m.code, m.mask);
    }
    return out;
  }
};

TEST_F(ViewElementTest, AnElementThatCannotBeLookedThroughGivesWayToTheFirstCamera) {
  Element* group = Add(kKindGroup);
  Drain();
  SetViewElement(group);
  EXPECT_EQ(GetViewElement(), nullptr) << "no camera: null";
  EXPECT_TRUE(Drain().empty()) << "null to null posts nothing";
  Element* first = Add(kKindCamera);
  Element* second = Add(kKindCamera);
  Drain();
  SetViewElement(second);
  EXPECT_EQ(GetViewElement(), second);
  const std::vector<std::pair<int32_t, uint32_t>> expected = {
      {7, 0x7ffff000}, {10, 0x7ffff000}, {1, 0x7fffff00}, {46, 0x7fffffff}};
  EXPECT_EQ(Posts(Drain()), expected);
  SetViewElement(second);
  EXPECT_TRUE(Drain().empty()) << "the same element again posts nothing";
  SetViewElement(group);
  EXPECT_EQ(GetViewElement(), first);
  EXPECT_EQ(Posts(Drain()), expected);
}

TEST_F(ViewElementTest, OnlyTheViewElementLightIsSkipped) {
  Element* camera = Add(kKindCamera);
  SetViewElement(camera);
  EXPECT_TRUE(IsNotViewElement(kKindCamera, camera)) << "only lights are asked about";
  EXPECT_TRUE(IsNotViewElement(kKindLight, nullptr));
}

}  // namespace
