// The object callbacks on a scene of a few elements: listing, names and
// world matrices.
#include "animator/plugin_host/object_callbacks.h"

#include <set>

#include "animator/plugin_host/host_callbacks.h"
#include "animator/scene/plugin_host_services.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/tests/scene_test_support.h"

namespace {

// Sends object requests to PlugInHostCallbackModel for a scene with a group, a light and an
// effector, and compares the results with what the element functions report directly. A helper
// clears the block, puts a marker in its flags word and sends it, so a test can tell a word the
// callback wrote from one it left alone. The change queue is drained at the end of SetUp because
// the rename test compares the exact codes queued after that point.
class ObjectCallbackTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    group_ = Add(kKindGroup);
    Element_SetName(group_, FWStr<31>("Cube"));
    light_ = Add(kKindLight);
    // This subtype is what the listing reports as SLTE; subtype 4 on the effector below comes back
    // as BONE.
    light_->kindData.subtype = 5;
    effector_ = Add(kKindEffector);
    effector_->kindData.subtype = 4;
    Element_SetName(effector_, FWStr<31>("Bone"));
    instance_ = PlugInInstanceNew(kPlugInKindModel, Atlas::FS_Locator("/p/cube.plm"), 0, PlugInHostCallbackModel,
                                  group_, kPlugInCreatorModel, nullptr, 0);
    PlugInListInsertAfter(nullptr, instance_);
    Drain();
  }
  void TearDown() override {
    PlugInFreeAll();
    SceneTest::TearDown();
  }
  // The size is passed apart from the block, whose memory is full length in either case, so a test
  // can announce the shorter layout.
  std::int32_t Objects(std::uint32_t code, std::int32_t selector, HostObjectBlock* b,
                       std::uint32_t size = sizeof(HostObjectBlock)) {
    std::memset(b, 0, sizeof *b);
    b->refcon = instance_;
    b->selector = selector;
    b->object.flags = 0xDEADBEEF;
    return PlugInHostCallbackModel(code, size, b);
  }
  // The first byte gives the length and the characters follow: 4, then B, o, n, e yields "Bone".
  static std::string Name(const std::uint8_t* counted) {
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
  }

  Element* group_ = nullptr;
  Element* light_ = nullptr;
  Element* effector_ = nullptr;
  PlugInInstance* instance_ = nullptr;
};

TEST_F(ObjectCallbackTest, EveryAnimatedElementIsListedOnceInSceneOrder) {
  HostObjectBlock b;
  // Selector -1 asks for the number of elements, which comes back in the index field. Selectors
  // from 1 up to that number then pick single elements.
  ASSERT_EQ(Objects(kHost_KOBJ, -1, &b), 0);
  const std::int32_t count = b.object.index;
  ASSERT_GE(count, 3);
  std::vector<std::int64_t> ids;
  for (std::int32_t n = 1; n <= count; ++n) {
    ASSERT_EQ(Objects(kHost_KOBJ, n, &b), 0) << n;
    EXPECT_EQ(b.object.index, n);
    EXPECT_EQ(b.object.id, Element_NthAnimated(n)->id);
    ids.push_back(b.object.id);
    if (b.object.id == light_->id) {
      EXPECT_EQ(b.object.kind, Atlas::MakeFourCC("SLTE"));
    }
    if (b.object.id == effector_->id) {
      EXPECT_EQ(b.object.kind, Atlas::MakeFourCC("BONE"));
      EXPECT_EQ(Name(b.object.name), "Bone");
    }
    if (b.object.id == group_->id) {
      EXPECT_EQ(b.object.kind, Atlas::MakeFourCC("GRUP"));
    }
  }
  // A set drops duplicates, so equal sizes mean no id came twice: ids 4, 7, 4 would leave two in
  // the set against three in the list.
  EXPECT_EQ(std::set<std::int64_t>(ids.begin(), ids.end()).size(), ids.size());
  EXPECT_EQ(Objects(kHost_KOBJ, count + 1, &b), kPlugInBadRecordErr);
  // The instance's own element.
  ASSERT_EQ(Objects(kHost_KOBJ, 0, &b), 0);
  EXPECT_EQ(b.object.id, group_->id);
  // The same group is GRUP in the listing above and PLUG here, so the kind reported depends on the
  // selector.
  EXPECT_EQ(b.object.kind, Atlas::MakeFourCC("PLUG"));
  EXPECT_EQ(Name(b.object.name), "Cube");
  EXPECT_EQ(b.object.flags, 0xDEADBEEF);
}

TEST_F(ObjectCallbackTest, OnlyTheLongBlockGetsTheFlagsWord) {
  HostObjectBlock b;
  // Both requests use the same code and selector, so the announced size alone decides whether the
  // flags word is written.
  ASSERT_EQ(Objects(kHost_UOBJ, 1, &b, kObjectBlockShortSize), 0);
  EXPECT_EQ(b.object.flags, 0xDEADBEEF);
  ASSERT_EQ(Objects(kHost_UOBJ, 1, &b), 0);
  Element* first = Element_FirstFull();
  // The middle term is inverted: a clear flag bit 2 adds 2. An element with bits 29 and 2 set that
  // is also selected gives 1 + 0 + 4 = 5.
  std::uint32_t expected = (Element_FlagBit29(first) ? 1u : 0u) | (Element_FlagBit2(first) ? 0u : 2u) |
                           (Element_IsSelected(first) ? 4u : 0u);
  EXPECT_EQ(b.object.flags, expected);
}

TEST_F(ObjectCallbackTest, RenamingToTheSameNamePostsNothing) {
  HostObjectNameBlock b{};
  b.refcon = instance_;
  b.object = effector_->id;
  ASSERT_EQ(PlugInHostCallbackModel(kHost_GNAM, sizeof b, &b), 0);
  EXPECT_EQ(Name(b.name), "Bone");
  // The rename notice goes out once, for the change of name only.
  EXPECT_CALL(host_, PluginHost_NotifyElement(effector_, nullptr, kEventElementRenamed)).Times(1);
  // The block still holds the name that the get request wrote, so it goes back unchanged.
  ASSERT_EQ(PlugInHostCallbackModel(kHost_SNAM, sizeof b, &b), 0);
  EXPECT_TRUE(Drain().empty());
  b.name[0] = 4;
  std::memcpy(b.name + 1, "Hand", 4);
  ASSERT_EQ(PlugInHostCallbackModel(kHost_SNAM, sizeof b, &b), 0);
  EXPECT_EQ(Element_NameString(effector_), "Hand");
  EXPECT_EQ(Codes(Drain()), (std::vector<std::int32_t>{33, 17}));
  b.object = 999999;
  EXPECT_EQ(PlugInHostCallbackModel(kHost_GNAM, sizeof b, &b), kPlugInBadRecordErr);
  // Adding 2^32 keeps the low 32 bits equal to a valid id. Cutting the id to 32 bits before the
  // lookup would find the effector, so the error shows that the upper half counts.
  b.object = std::int64_t(effector_->id) + (std::int64_t(1) << 32);
  EXPECT_EQ(PlugInHostCallbackModel(kHost_GNAM, sizeof b, &b), kPlugInBadRecordErr);
}

TEST_F(ObjectCallbackTest, TheWorldMatrixOfAnObject) {
  Atlas::Matrix4 world;
  // Both values lie in row 3 off the diagonal; a transposed copy would put them in column 3 and
  // fail the comparison.
  world.m[3][0] = 4;
  world.m[3][2] = -2;
  effector_->transform.m[kWorldMatrixIndex] = world;
  HostObjectMatrixBlock b{};
  b.refcon = instance_;
  b.object = effector_->id;
  ASSERT_EQ(PlugInHostCallbackModel(kHost_TOBJ, sizeof b, &b), 0);
  Atlas::Matrix4 expected;
  Element_GetWorldMatrix(effector_, &expected);
  EXPECT_EQ(std::vector<double>(b.matrix, b.matrix + 16), std::vector<double>(&expected.m[0][0], &expected.m[0][0] + 16));
}

}  // namespace
